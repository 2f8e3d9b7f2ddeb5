#pragma once

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QStringList>

#include <memory>

class QScreen;
class CaptureHoverTooltipWindow;

// Lays out and places the capture panel's hover card in its one shared window: under the control,
// flipped above it near the bottom of the screen, kept inside the screen's visible frame. While
// cards are suppressed every request hides the window instead.
class CaptureHoverTooltipController : public QObject {
    Q_OBJECT
public:
    static CaptureHoverTooltipController& shared();

    CaptureHoverTooltipWindow* window() const { return window_.get(); }

    // `anchorRect` in global y-up coordinates; `screen` may be null.
    void show(const QString& title, const QString& description, const QStringList& shortcut, const QRectF& anchorRect,
        QScreen* screen);
    void orderOut();

    // Media-clock time before which no card is shown.
    static double suppressedUntil();
    static void setSuppressedUntil(double mediaTime);

    // Card width for a visible frame: its width less 16, at least 180 and at most 220.
    static qreal cardWidth(const QRectF& visibleFrame);
    // Card height from the layout's fitting height: at least 44, whole points; 72 when unusable.
    static qreal cardHeight(qreal fittingHeight);
    // The card's origin (bottom-left, y-up) beside the anchor inside the frame.
    static QPointF cardOrigin(const QRectF& anchor, const QRectF& frame, const QSizeF& card);

    static constexpr double showDelay = 0.38;
    static constexpr double clickSuppression = 3.0;
    static constexpr qreal gap = 8;
    static constexpr qreal margin = 8;

private:
    CaptureHoverTooltipController();

    std::unique_ptr<CaptureHoverTooltipWindow> window_;
};
