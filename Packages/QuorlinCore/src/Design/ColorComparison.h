#pragma once

#include <QColor>

// Whether two colours look the same: in sRGB, red, green, blue and alpha each differ by strictly
// less than the tolerance. An invalid colour equals nothing. The drawing tool bar and the
// presentation chrome mark the selected swatch with a tolerance of 0.01.
bool isVisuallyEqual(const QColor& color, const QColor& other, double tolerance);
