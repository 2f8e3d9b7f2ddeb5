#pragma once

#include <QuorlinCore/Foundation/RawValueEnum.h>

// How a filled closed shape is filled.
enum class DrawFillStyle { hachure, crossHatch, solid };

QString rawValue(DrawFillStyle style);
QString displayName(DrawFillStyle style);
template <> std::optional<DrawFillStyle> fromRawValue<DrawFillStyle>(const QString& rawValue);
template <> QList<DrawFillStyle> allCases<DrawFillStyle>();

// Plain F on a drawing canvas toggles filling (key code of the F key position).
namespace DrawFillStyleShortcut {
inline constexpr int toggleShortcutKeyCode = 3;
inline const QString toggleShortcutKeyLabel = QStringLiteral("F");
} // namespace DrawFillStyleShortcut
