#pragma once

#include <QRectF>

class QScreen;

// Where a floating tip may go: the visible frame (without panels and docks) of the screen that
// holds the control, in global y-up coordinates.
class TooltipScreenFrame {
public:
    TooltipScreenFrame() = delete;

    // The given screen; otherwise the first screen whose frame meets the anchor; otherwise the
    // main screen; otherwise the first one. Without any screen: the anchor grown by `growX` left
    // and right and `growY` at the bottom and the top.
    static QRectF visibleFrame(const QRectF& anchor, QScreen* screen, qreal growX, qreal growY);

    // True when every component is finite and the size is positive.
    static bool isUsable(const QRectF& frame);
    static bool isFinite(const QRectF& rect);
};
