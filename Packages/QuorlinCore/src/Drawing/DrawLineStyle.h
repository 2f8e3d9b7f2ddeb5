#pragma once

#include <QuorlinCore/Foundation/RawValueEnum.h>

// How the outline of a drawn item is stroked.
enum class DrawLineStyle { solid, dashed, dotted };

QString rawValue(DrawLineStyle style);
QString displayName(DrawLineStyle style);
template <> std::optional<DrawLineStyle> fromRawValue<DrawLineStyle>(const QString& rawValue);
template <> QList<DrawLineStyle> allCases<DrawLineStyle>();
