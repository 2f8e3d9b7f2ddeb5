#pragma once

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>

class QScreen;

// Qt's global coordinates (device-independent) against the X server's pixels (root window
// coordinates). Qt keeps each display's top-left corner where the server has it and scales only
// what lies beyond that corner by the display's pixel ratio: a point on a display right of another
// is never simply the server's point divided by a ratio. Every conversion of a place on the screen
// between the two goes through here.
namespace ServerPixels {

// About one display's corner, the same in both systems.
QPointF toServer(const QPointF& global, const QPoint& displayOrigin, qreal ratio);
QPointF toGlobal(const QPointF& server, const QPoint& displayOrigin, qreal ratio);
QRectF toGlobal(const QRect& server, const QPoint& displayOrigin, qreal ratio);

// A display's pixel ratio (1 for none).
qreal ratioOf(const QScreen* screen);
// A display's place on the server: its corner, its size times its ratio.
QRect displayRect(const QScreen* screen);

// The display that holds a global point, else the one that holds a server pixel; `fallback`
// when none does (a place off every display).
QScreen* displayAtGlobal(const QPointF& global, QScreen* fallback = nullptr);
QScreen* displayAtServer(const QPointF& server, QScreen* fallback = nullptr);

// Through the display that holds the point (`fallback` when none does; without either the two
// systems are taken as one).
QPointF toServer(const QPointF& global, QScreen* fallback = nullptr);
QPointF toGlobal(const QPointF& server, QScreen* fallback = nullptr);
// Rounded to the nearest pixel.
QPoint toServerPixel(const QPointF& global, QScreen* fallback = nullptr);

// A rectangle on one display: its corner through that display, its size by its ratio; the pixels
// it touches on the server, or the global rectangle the server's pixels cover.
QRect toServer(const QRectF& global, const QScreen* display);
QRectF toGlobal(const QRect& server, const QScreen* display);
// A rectangle on the server through the display that holds its centre.
QRectF toGlobal(const QRect& server);

// X coordinates are 16-bit: a point beyond them (a window parked far off every display) is held
// at their edge rather than wrapping round onto the screen.
QPoint clampedToProtocol(const QPoint& server);

} // namespace ServerPixels
