#include "Geometry/ScreenCoordinates.h"

#include <QGuiApplication>
#include <QScreen>

namespace ScreenCoordinates {

qreal primaryScreenHeight()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().height() : 0.0;
}

QPointF toQt(const QPointF& p, qreal h)
{
    return {p.x(), h - p.y()};
}

QPointF fromQt(const QPointF& p, qreal h)
{
    return {p.x(), h - p.y()};
}

QRectF toQt(const QRectF& r, qreal h)
{
    return {r.x(), h - (r.y() + r.height()), r.width(), r.height()};
}

QRectF fromQt(const QRectF& r, qreal h)
{
    return {r.x(), h - (r.y() + r.height()), r.width(), r.height()};
}

}  // namespace ScreenCoordinates
