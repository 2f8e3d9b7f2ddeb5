#include "Chrome/PresentationChromePalette.h"

namespace {
QColor rgb(double r, double g, double b, double a = 1.0)
{
    return QColor::fromRgbF(float(r), float(g), float(b), float(a));
}
} // namespace

QColor PresentationChromePalette::bg() const
{
    return isDark() ? rgb(0.055, 0.06, 0.07) : rgb(0.965, 0.961, 0.949);
}

QColor PresentationChromePalette::panel() const
{
    return isDark() ? rgb(0.105, 0.115, 0.132) : rgb(1, 1, 1);
}

QColor PresentationChromePalette::panel2() const
{
    return isDark() ? rgb(0.155, 0.172, 0.198) : rgb(0.953, 0.945, 0.922);
}

QColor PresentationChromePalette::ink() const
{
    return isDark() ? rgb(0.945, 0.958, 0.972) : rgb(0.114, 0.114, 0.122);
}

QColor PresentationChromePalette::muted() const
{
    return isDark() ? rgb(0.62, 0.66, 0.72) : rgb(0.5, 0.5, 0.545);
}

QColor PresentationChromePalette::line() const
{
    return isDark() ? rgb(0.22, 0.255, 0.305) : rgb(0.898, 0.886, 0.859);
}

QColor PresentationChromePalette::accent() const
{
    return rgb(0.416, 0.333, 0.878);
}

QColor PresentationChromePalette::subtleIconFill() const
{
    return isDark() ? rgb(1, 1, 1, 0.07) : rgb(0, 0, 0, 0.06);
}

QColor PresentationChromePalette::thumbnailFill() const
{
    return isDark() ? rgb(0.135, 0.15, 0.175) : rgb(0.984, 0.973, 0.941);
}

QColor PresentationChromePalette::stageFill(LectureTheme lectureTheme) const
{
    switch (lectureTheme) {
    case LectureTheme::transparent:
        return Qt::transparent;
    case LectureTheme::blackboard:
        return rgb(0.07, 0.17, 0.135);
    case LectureTheme::whiteboard:
        return rgb(0.985, 0.976, 0.948);
    case LectureTheme::slideDeck:
        return isDark() ? rgb(0.96, 0.965, 0.97) : rgb(1, 1, 1);
    }
    return Qt::transparent;
}

QColor PresentationChromePalette::stageStroke(LectureTheme lectureTheme) const
{
    switch (lectureTheme) {
    case LectureTheme::transparent:
        return isDark() ? rgb(1, 1, 1, 0.16) : rgb(0, 0, 0, 0.12);
    case LectureTheme::blackboard:
        return rgb(1, 1, 1, 0.14);
    case LectureTheme::whiteboard:
    case LectureTheme::slideDeck:
        return isDark() ? rgb(1, 1, 1, 0.12) : rgb(0, 0, 0, 0.07);
    }
    return Qt::transparent;
}
