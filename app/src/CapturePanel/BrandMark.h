#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// The mascot logo's artwork: the octopus of the application's mascot without eyes of its own,
// placed in a square so that the logo's painted eyes sit on its head (eye centres at 43.75 % and
// 56.25 % of the width, 42.2 % of the height), where the artwork is opaque.
namespace BrandMark {

// The full-colour artwork in the square.
void paint(QPainter& painter, const QRectF& square);
// The one-colour silhouette in the square.
void paintTemplate(QPainter& painter, const QRectF& square, const QColor& tint);

} // namespace BrandMark
