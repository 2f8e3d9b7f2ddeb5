#include "Preferences/Kit/PC.h"

namespace {

QColor rgb(qreal red, qreal green, qreal blue, qreal opacity = 1.0)
{
    return QColor::fromRgbF(float(red), float(green), float(blue), float(opacity));
}

QColor white(qreal opacity)
{
    return rgb(1.0, 1.0, 1.0, opacity);
}

} // namespace

#define QUORLIN_PC_COLOR(name, expression)                                                                             \
    const QColor& PC::name()                                                                                           \
    {                                                                                                                  \
        static const QColor color = expression;                                                                        \
        return color;                                                                                                  \
    }

QUORLIN_PC_COLOR(bg, rgb(0.067, 0.09, 0.102))
QUORLIN_PC_COLOR(bgUp, rgb(0.102, 0.133, 0.149))
QUORLIN_PC_COLOR(bgDn, rgb(0.059, 0.078, 0.086))
QUORLIN_PC_COLOR(slate750, rgb(0.122, 0.165, 0.184))
QUORLIN_PC_COLOR(slate700, rgb(0.145, 0.196, 0.22))
QUORLIN_PC_COLOR(ink, rgb(0.957, 0.929, 0.878))
QUORLIN_PC_COLOR(ink2, rgb(0.914, 0.875, 0.804))
QUORLIN_PC_COLOR(ink3, rgb(0.545, 0.51, 0.439))
QUORLIN_PC_COLOR(line, white(0.05))
QUORLIN_PC_COLOR(lineSoft, white(0.06))
QUORLIN_PC_COLOR(lineHard, white(0.12))
QUORLIN_PC_COLOR(accent, rgb(0.851, 0.71, 0.42))
QUORLIN_PC_COLOR(accentStrong, rgb(0.718, 0.529, 0.212))
QUORLIN_PC_COLOR(accentSoft, withOpacity(accent(), 0.16))
QUORLIN_PC_COLOR(warn, rgb(0.89, 0.659, 0.341))
QUORLIN_PC_COLOR(warnBg, withOpacity(warn(), 0.12))
QUORLIN_PC_COLOR(warnBorder, withOpacity(warn(), 0.35))
QUORLIN_PC_COLOR(info, rgb(0.498, 0.714, 0.784))
QUORLIN_PC_COLOR(infoBg, withOpacity(info(), 0.1))
QUORLIN_PC_COLOR(infoBorder, withOpacity(info(), 0.3))
QUORLIN_PC_COLOR(mint, rgb(0.557, 0.82, 0.659))
QUORLIN_PC_COLOR(segTrack, rgb(0.102, 0.133, 0.149))
QUORLIN_PC_COLOR(trackGray, white(0.16))
QUORLIN_PC_COLOR(value, rgb(0.945, 0.851, 0.639))

#undef QUORLIN_PC_COLOR

QColor PC::withOpacity(const QColor& color, qreal opacity)
{
    QColor result = color;
    result.setAlphaF(float(opacity));
    return result;
}
