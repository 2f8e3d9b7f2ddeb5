#pragma once

#include <QList>
#include <QString>

#include <optional>

// Enumerations that are stored or shown carry a text raw value. Each such `enum class` offers,
// next to its own header:
//   QString rawValue(E)                          the stored text
//   QString displayName(E)                       the shown text (where the enumeration is shown)
//   template <> std::optional<E> fromRawValue<E>(const QString&)   exact, case-sensitive match
//   template <> QList<E> allCases<E>()           every case in the order the interface lists them
// so that generic code (settings groups, pickers) can write fromRawValue<E>(text) and allCases<E>().
template <typename E>
std::optional<E> fromRawValue(const QString& rawValue);

template <typename E>
QList<E> allCases();

// The first of allCases<E>() whose rawValue equals the given raw value: the usual body of a
// fromRawValue<E> specialization.
template <typename E, typename Raw>
std::optional<E> caseWithRawValue(const Raw& raw)
{
    for (const E value : allCases<E>()) {
        if (rawValue(value) == raw)
            return value;
    }
    return std::nullopt;
}

// The case whose raw value is the given text, or the fallback when no case has that raw value
// (how stored enumerations load: a value that names no case means the default).
template <typename E>
E fromRawValueOr(const QString& rawValue, E fallback)
{
    return fromRawValue<E>(rawValue).value_or(fallback);
}
