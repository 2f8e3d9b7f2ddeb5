#pragma once

#include <QPointF>
#include <QRectF>

// The one place where the two screen conventions meet. Stored geometry uses global
// coordinates that grow upward from the bottom-left corner of the main (primary) display; Qt uses
// coordinates that grow downward from its top-left corner. Both share x; y flips around the
// primary display's height.
namespace ScreenCoordinates {

// Height of the primary screen in device-independent pixels (0 without a screen).
qreal primaryScreenHeight();

QPointF toQt(const QPointF& yUpPoint, qreal primaryHeight = primaryScreenHeight());
QPointF fromQt(const QPointF& qtPoint, qreal primaryHeight = primaryScreenHeight());
QRectF toQt(const QRectF& yUpRect, qreal primaryHeight = primaryScreenHeight());
QRectF fromQt(const QRectF& qtRect, qreal primaryHeight = primaryScreenHeight());

}  // namespace ScreenCoordinates
