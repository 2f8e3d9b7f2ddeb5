#include "Tooltips/TooltipScreenFrame.h"

#include "Geometry/ScreenCoordinates.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

QRectF TooltipScreenFrame::visibleFrame(const QRectF& anchor, QScreen* screen, qreal growX, qreal growY)
{
    if (!screen) {
        for (QScreen* candidate : QGuiApplication::screens()) {
            const QRectF frame = ScreenCoordinates::fromQt(QRectF(candidate->geometry()));
            // A zero-size anchor (a control's centre point) meets the frame that contains it.
            if (frame.intersects(anchor) || frame.contains(anchor.topLeft())) {
                screen = candidate;
                break;
            }
        }
    }
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen && !QGuiApplication::screens().isEmpty())
        screen = QGuiApplication::screens().constFirst();
    if (!screen)
        return anchor.adjusted(-growX, -growY, growX, growY);
    return ScreenCoordinates::fromQt(QRectF(screen->availableGeometry()));
}

bool TooltipScreenFrame::isFinite(const QRectF& rect)
{
    return std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width())
        && std::isfinite(rect.height());
}

bool TooltipScreenFrame::isUsable(const QRectF& frame)
{
    return isFinite(frame) && frame.width() > 0 && frame.height() > 0;
}
