#include "Chrome/PresentationChromeClickGate.h"

#include <QRectF>
#include <QSizeF>

#include <algorithm>
#include <cmath>

void PresentationChromeClickGate::noteMouseDragged(const QPointF& location)
{
    if (!dragStartLocation)
        return;
    const QPointF delta = location - *dragStartLocation;
    if (std::hypot(delta.x(), delta.y()) > dragThreshold)
        didDragWindow = true;
}

bool PresentationChromeClickGate::consumeMouseUpIfDragged()
{
    const bool dragged = didDragWindow;
    dragStartLocation.reset();
    didDragWindow = false;
    return dragged;
}

namespace PresentationMouseModeChrome {

double topChromePadding(double screenTop, double visibleTop)
{
    const double panel = visibleTop - screenTop;
    if (panel >= 0 && panel + 24 >= 56)
        return panel + 24;
    return 56;
}

bool containsChrome(const QPointF& point, const QSizeF& bounds, double topPadding, double bottomInset,
    double bottomToolWidth, bool passThroughEnabled)
{
    const double width = bounds.width();
    const double height = bounds.height();
    const double midX = width / 2;
    // The top band: 64 points ending 58 below the padding.
    const double bandTop = topPadding - 6;
    const double bandBottom = topPadding + 58;
    if (point.y() <= bandBottom) {
        const QRectF groups[] = {
            QRectF(16, bandTop, 300, 64),
            QRectF(midX - 380, bandTop, 760, 64),
            QRectF(width - 500, bandTop, 484, 64),
        };
        return std::any_of(std::begin(groups), std::end(groups), [&](const QRectF& r) { return r.contains(point); });
    }
    if (passThroughEnabled)
        return false;
    const double columnHeight = std::max(0.0, height - topPadding - 72 - 170);
    const QRectF regions[] = {
        QRectF(12, height - 170 - columnHeight, 212, columnHeight),
        QRectF(midX - bottomToolWidth / 2, height - bottomInset - 18 - 48, bottomToolWidth, 48),
        QRectF(midX - bottomToolWidth / 2, height - bottomInset - 78 - 132, bottomToolWidth, 132),
    };
    return std::any_of(std::begin(regions), std::end(regions), [&](const QRectF& r) { return r.contains(point); });
}

} // namespace PresentationMouseModeChrome
