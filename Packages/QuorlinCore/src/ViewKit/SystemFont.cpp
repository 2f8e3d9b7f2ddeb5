#include "ViewKit/SystemFont.h"

#include <QApplication>

#include <cmath>

QFont SystemFont::ofSize(qreal points, QFont::Weight weight)
{
    QFont font = QApplication::font();
    if (std::abs(points - std::round(points)) < 1e-6)
        font.setPixelSize(static_cast<int>(std::lround(points)));
    else
        font.setPointSizeF(points * 72.0 / 96.0); // a fractional size: points at the standard 96 dpi
    font.setWeight(weight);
    return font;
}
