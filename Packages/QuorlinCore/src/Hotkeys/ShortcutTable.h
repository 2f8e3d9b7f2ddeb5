#pragma once

#include <QList>

#include <cstddef>
#include <optional>

// Lookups over a fixed shortcut table: an array with one row per case, in case order, each row
// holding its case as `shortcut` and its virtual key code as `keyCode`.
template <typename Row> using ShortcutOf = decltype(Row::shortcut);

// Every case of the table, in case order.
template <typename Row, std::size_t N> QList<ShortcutOf<Row>> shortcutCases(const Row (&rows)[N])
{
    QList<ShortcutOf<Row>> cases;
    for (const Row& row : rows)
        cases << row.shortcut;
    return cases;
}

// The first case, in case order, whose row matches.
template <typename Row, std::size_t N, typename Predicate>
std::optional<ShortcutOf<Row>> firstShortcutWhere(const Row (&rows)[N], Predicate matches)
{
    for (const Row& row : rows) {
        if (matches(row))
            return row.shortcut;
    }
    return std::nullopt;
}

// The first case, in case order, with that key code.
template <typename Row, std::size_t N>
std::optional<ShortcutOf<Row>> shortcutForKeyCode(const Row (&rows)[N], int keyCode)
{
    return firstShortcutWhere(rows, [keyCode](const Row& row) { return row.keyCode == keyCode; });
}
