#pragma once

#include <QColor>

// The audio trim editor's palette.
namespace AudioTrimStyle {

inline QColor withAlpha(QColor c, double a)
{
    c.setAlphaF(float(a));
    return c;
}
inline QColor bg()
{
    return QColor::fromRgbF(0.949f, 0.949f, 0.929f);
}
inline QColor surface()
{
    return Qt::white;
}
inline QColor panel()
{
    return QColor::fromRgbF(0.98f, 0.98f, 0.973f);
}
inline QColor border()
{
    return QColor::fromRgbF(0, 0, 0, 0.08f);
}
inline QColor text()
{
    return QColor::fromRgbF(0.086f, 0.098f, 0.133f);
}
inline QColor textDim()
{
    return withAlpha(text(), 0.56);
}
inline QColor textFaint()
{
    return withAlpha(text(), 0.35);
}
inline QColor selection()
{
    return QColor::fromRgbF(0.086f, 0.098f, 0.133f);
}
inline QColor selectionFill()
{
    return withAlpha(text(), 0.05);
}
inline QColor playhead()
{
    return QColor::fromRgbF(1.0f, 0.329f, 0.278f);
}
inline QColor keep()
{
    return QColor::fromRgbF(0.133f, 0.627f, 0.42f);
}
inline QColor cut()
{
    return QColor::fromRgbF(0.878f, 0.349f, 0.243f);
}
inline QColor waveform()
{
    return QColor::fromRgbF(0.65f, 0.674f, 0.714f);
}

} // namespace AudioTrimStyle
