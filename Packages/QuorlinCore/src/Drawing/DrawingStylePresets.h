#pragma once

#include <QList>

// The line widths and font sizes (points) the drawing tool bars offer, in this order.
namespace DrawingStylePresets {
inline const QList<qreal> lineWidths = { 2, 4, 7 };
inline const QList<qreal> fontSizes = { 14, 24, 40 };
} // namespace DrawingStylePresets
