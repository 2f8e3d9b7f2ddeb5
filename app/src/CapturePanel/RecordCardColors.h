#pragma once

#include <QColor>

// The desktop-neutral accents the record card's controls use besides the panel palette: the
// familiar orange, blue, red and green of recording controls (sRGB, opaque).
namespace RecordCardColors {
inline QColor orange()
{
    return QColor::fromRgbF(1.0f, 0.584f, 0.0f);
}
inline QColor blue()
{
    return QColor::fromRgbF(0.0f, 0.478f, 1.0f);
}
inline QColor red()
{
    return QColor::fromRgbF(1.0f, 0.231f, 0.188f);
}
inline QColor green()
{
    return QColor::fromRgbF(0.204f, 0.78f, 0.349f);
}
} // namespace RecordCardColors
