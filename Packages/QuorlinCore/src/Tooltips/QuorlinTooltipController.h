#pragma once

#include <QuorlinCore/Tooltips/QuorlinTooltipPlacement.h>

#include <QObject>
#include <QRectF>
#include <QSizeF>

#include <memory>

class QScreen;
class QuorlinTooltipBubbleView;
class QuorlinTooltipWindow;

// Sizes the bubble tooltip for its text and places its one shared window above or below the
// control, on the preferred side when it fits, centred on the control and kept inside the screen's
// visible frame.
class QuorlinTooltipController : public QObject {
    Q_OBJECT
public:
    static QuorlinTooltipController& shared();

    QuorlinTooltipBubbleView* bubbleView() const { return bubbleView_; }
    // Created on first use.
    QuorlinTooltipWindow* window();

    // `anchorRect`: the control in global y-up coordinates; `screen` may be null.
    void show(
        const QString& text, const QRectF& anchorRect, QuorlinTooltipPlacement preferredPlacement, QScreen* screen);
    void orderOut();

    // Widest bubble for a visible frame: its width less 16, at least 140 and at most 280.
    static qreal maximumBubbleWidth(const QRectF& visibleFrame);
    // The bubble's origin (bottom-left, y-up) for the anchor inside the frame.
    static QPointF bubbleOrigin(
        const QRectF& anchor, const QRectF& frame, const QSizeF& size, QuorlinTooltipPlacement preferred);

    static constexpr qreal gap = 8;
    static constexpr qreal margin = 8;

private:
    QuorlinTooltipController();

    QuorlinTooltipBubbleView* bubbleView_;
    std::unique_ptr<QuorlinTooltipWindow> window_;
};
