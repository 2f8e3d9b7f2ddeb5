#include "Screens/ServerPixels.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace ServerPixels {

namespace {

QPoint originOf(const QScreen* screen)
{
    return screen ? screen->geometry().topLeft() : QPoint();
}

} // namespace

QPointF toServer(const QPointF& global, const QPoint& displayOrigin, qreal ratio)
{
    const QPointF origin(displayOrigin);
    return origin + (global - origin) * ratio;
}

QPointF toGlobal(const QPointF& server, const QPoint& displayOrigin, qreal ratio)
{
    const QPointF origin(displayOrigin);
    return origin + (server - origin) / (ratio > 0 ? ratio : 1.0);
}

QRectF toGlobal(const QRect& server, const QPoint& displayOrigin, qreal ratio)
{
    const qreal scale = ratio > 0 ? ratio : 1.0;
    return QRectF(toGlobal(QPointF(server.topLeft()), displayOrigin, scale), QSizeF(server.size()) / scale);
}

qreal ratioOf(const QScreen* screen)
{
    return screen && screen->devicePixelRatio() > 0 ? screen->devicePixelRatio() : 1.0;
}

QRect displayRect(const QScreen* screen)
{
    if (!screen)
        return {};
    const QRect geometry = screen->geometry();
    const qreal ratio = ratioOf(screen);
    return QRect(geometry.topLeft(),
        QSize(int(std::lround(geometry.width() * ratio)), int(std::lround(geometry.height() * ratio))));
}

QScreen* displayAtGlobal(const QPointF& global, QScreen* fallback)
{
    // The right and bottom edges belong to the next display.
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRectF area(screen->geometry());
        if (global.x() >= area.left() && global.y() >= area.top() && global.x() < area.left() + area.width()
            && global.y() < area.top() + area.height())
            return screen;
    }
    return fallback;
}

QScreen* displayAtServer(const QPointF& server, QScreen* fallback)
{
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRectF area(displayRect(screen));
        if (server.x() >= area.left() && server.y() >= area.top() && server.x() < area.left() + area.width()
            && server.y() < area.top() + area.height())
            return screen;
    }
    return fallback;
}

QPointF toServer(const QPointF& global, QScreen* fallback)
{
    const QScreen* display = displayAtGlobal(global, fallback);
    return toServer(global, originOf(display), ratioOf(display));
}

QPointF toGlobal(const QPointF& server, QScreen* fallback)
{
    const QScreen* display = displayAtServer(server, fallback);
    return toGlobal(server, originOf(display), ratioOf(display));
}

QPoint toServerPixel(const QPointF& global, QScreen* fallback)
{
    const QPointF server = toServer(global, fallback);
    return QPoint(int(std::lround(server.x())), int(std::lround(server.y())));
}

QRect toServer(const QRectF& global, const QScreen* display)
{
    const qreal ratio = ratioOf(display);
    return QRectF(toServer(global.topLeft(), originOf(display), ratio), global.size() * ratio).toAlignedRect();
}

QRectF toGlobal(const QRect& server, const QScreen* display)
{
    return toGlobal(server, originOf(display), ratioOf(display));
}

QRectF toGlobal(const QRect& server)
{
    const QScreen* display = displayAtServer(QRectF(server).center());
    return display ? toGlobal(server, display) : QRectF(server);
}

QPoint clampedToProtocol(const QPoint& server)
{
    constexpr int low = -32768;
    constexpr int high = 32767;
    return QPoint(std::clamp(server.x(), low, high), std::clamp(server.y(), low, high));
}

} // namespace ServerPixels
