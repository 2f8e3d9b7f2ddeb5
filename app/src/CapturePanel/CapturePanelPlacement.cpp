#include "CapturePanel/CapturePanelPlacement.h"

#include <QRectF>

#include <algorithm>
#include <cmath>

int CapturePanelPlacement::panelHeight(std::optional<int> visibleHeight)
{
    if (!visibleHeight)
        return maximumHeight;
    return std::clamp(*visibleHeight - 12, minimumHeight, maximumHeight);
}

QPoint CapturePanelPlacement::originBelow(
    const QSize& panel, const QRect& anchor, const QList<Screen>& screens, int primary)
{
    // Qt rectangles end one pixel before left + width; the edges below are the exact ones.
    const QRectF a(anchor);
    const qreal w = panel.width();
    const qreal h = panel.height();
    qreal x = a.center().x() - w / 2;
    qreal y = a.bottom();

    const Screen* screen = nullptr;
    for (const Screen& candidate : screens) {
        if (candidate.frame.intersects(anchor)) {
            screen = &candidate;
            break;
        }
    }
    if (!screen) {
        for (const Screen& candidate : screens) {
            if (candidate.frame.contains(anchor.topLeft())) {
                screen = &candidate;
                break;
            }
        }
    }
    if (!screen && primary >= 0 && primary < screens.size())
        screen = &screens[primary];
    if (!screen)
        return QPoint(static_cast<int>(std::round(x)), static_cast<int>(std::round(y)));

    const QRectF v(screen->visibleFrame);
    x = std::min(std::max(x, v.left() + screenMargin), v.right() - w - screenMargin);
    // The top stays 6 below the area's top unless that would push the bottom out: the bottom wins.
    y = std::min(std::max(y, v.top() + screenMargin), v.bottom() - h - screenMargin);
    return QPoint(static_cast<int>(std::round(x)), static_cast<int>(std::round(y)));
}

std::optional<qsizetype> CapturePanelPlacement::screenContaining(const QRect& rect, const QList<Screen>& screens)
{
    const QPointF centre = QRectF(rect).center();
    for (qsizetype i = 0; i < screens.size(); ++i) {
        if (QRectF(screens[i].frame).contains(centre))
            return i;
    }
    for (qsizetype i = 0; i < screens.size(); ++i) {
        if (screens[i].frame.intersects(rect))
            return i;
    }
    return std::nullopt;
}

QPoint CapturePanelPlacement::centredBelowTop(const QSize& panel, const QRect& visibleFrame)
{
    const QRectF v(visibleFrame);
    return QPoint(
        static_cast<int>(std::round(v.center().x() - panel.width() / 2.0)), static_cast<int>(std::round(v.top() + 8)));
}
