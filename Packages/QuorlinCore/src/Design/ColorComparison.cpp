#include "Design/ColorComparison.h"

#include <cmath>

bool isVisuallyEqual(const QColor& color, const QColor& other, double tolerance)
{
    if (!color.isValid() || !other.isValid())
        return false;
    const QColor a = color.toRgb();
    const QColor b = other.toRgb();
    return std::abs(a.redF() - b.redF()) < tolerance && std::abs(a.greenF() - b.greenF()) < tolerance &&
           std::abs(a.blueF() - b.blueF()) < tolerance && std::abs(a.alphaF() - b.alphaF()) < tolerance;
}
