#pragma once

#include <QList>
#include <QString>

#include <optional>

// Enumerations that are stored or shown carry a text raw value. Each such enumeration declares
// rawValue(E) and displayName(E) as plain overloads next to it and specialises these two
// templates, so every one of them is used alike:
//   fromRawValue<DrawLineStyle>("dashed"), allCases<DrawLineStyle>().
// fromRawValue is exact and case-sensitive; a text that names no case gives no value.
template <typename E>
std::optional<E> fromRawValue(const QString& rawValue);

// Every case in the order the interface shows them.
template <typename E>
QList<E> allCases();
