#pragma once

#include <QColor>

// The video trim editor's dark palette.
namespace VideoTrimStyle {

inline QColor white(double opacity)
{
    return QColor::fromRgbF(1, 1, 1, float(opacity));
}
inline QColor withAlpha(QColor c, double opacity)
{
    c.setAlphaF(float(opacity));
    return c;
}
inline QColor bg()
{
    return QColor::fromRgbF(0.055f, 0.059f, 0.071f);
}
inline QColor surface()
{
    return QColor::fromRgbF(0.086f, 0.094f, 0.11f);
}
inline QColor panel()
{
    return QColor::fromRgbF(0.102f, 0.11f, 0.129f);
}
inline QColor panel2()
{
    return QColor::fromRgbF(0.129f, 0.141f, 0.165f);
}
inline QColor border()
{
    return white(0.07);
}
inline QColor borderStrong()
{
    return white(0.14);
}
inline QColor text()
{
    return QColor::fromRgbF(0.933f, 0.941f, 0.953f);
}
inline QColor textDim()
{
    return white(0.58);
}
inline QColor textFaint()
{
    return white(0.34);
}
inline QColor selection()
{
    return QColor::fromRgbF(0.431f, 0.557f, 0.984f);
}
inline QColor selectionFill()
{
    return withAlpha(selection(), 0.18);
}
inline QColor playhead()
{
    return QColor::fromRgbF(1.0f, 0.416f, 0.365f);
}
inline QColor cut()
{
    return QColor::fromRgbF(1.0f, 0.478f, 0.369f);
}

} // namespace VideoTrimStyle
