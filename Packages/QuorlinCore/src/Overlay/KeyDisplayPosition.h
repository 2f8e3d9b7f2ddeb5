#pragma once

#include <QuorlinCore/Foundation/RawValueEnum.h>

// Where the row of key captions sits on each display.
enum class KeyDisplayPosition { bottomCenter, bottomLeft, bottomRight, topCenter };

QString rawValue(KeyDisplayPosition position);
// "Bottom Center", "Bottom Left", "Bottom Right", "Top Center".
QString displayName(KeyDisplayPosition position);
template <> std::optional<KeyDisplayPosition> fromRawValue<KeyDisplayPosition>(const QString& rawValue);
template <> QList<KeyDisplayPosition> allCases<KeyDisplayPosition>();
