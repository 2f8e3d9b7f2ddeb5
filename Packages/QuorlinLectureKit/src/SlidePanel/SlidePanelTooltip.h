#pragma once

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>

#include <memory>
#include <optional>

class QScreen;
class QWidget;
class QuorlinTooltipBubbleView;
class QuorlinTooltipWindow;

enum class SlidePanelTooltipPlacement { above, below };

// The slide panel's own hover tooltip: one dark bubble for the whole process, in a click-through
// window that never takes focus, shown at once over (or under) the hovered control and kept inside
// its screen. Any geometry that is not finite hides the bubble instead.
class SlidePanelTooltip {
public:
    SlidePanelTooltip() = delete;

    // Hides the bubble (creating its window first when there is none yet).
    static void dismiss();
};

class SlidePanelTooltipController : public QObject {
    Q_OBJECT
public:
    static SlidePanelTooltipController& shared();
    ~SlidePanelTooltipController() override;

    QuorlinTooltipBubbleView* bubbleView() const { return bubbleView_; }
    // Created on first use, never released.
    QuorlinTooltipWindow* window();

    // The bubble's frame (global y-up) for the text at the anchor (global y-up) inside the visible
    // frame; none when any of it is not finite or not usable.
    static std::optional<QRectF> bubbleFrame(const QString& text, const QRectF& anchorRect, const QRectF& visibleFrame,
        SlidePanelTooltipPlacement preferredPlacement);
    // `anchorRect` in global y-up coordinates; `screen` may be null.
    void show(
        const QString& text, const QRectF& anchorRect, SlidePanelTooltipPlacement preferredPlacement, QScreen* screen);
    void orderOut();

private:
    SlidePanelTooltipController();

    QuorlinTooltipBubbleView* bubbleView_;
    std::unique_ptr<QuorlinTooltipWindow> window_;
};

// The tooltip on one control: shown while the pointer is over it (when enabled), anchored at the
// control's centre; hidden when the pointer leaves or the control disappears. Owned by the control.
class SlidePanelTooltipModifier : public QObject {
    Q_OBJECT
public:
    SlidePanelTooltipModifier(
        QWidget* control, const QString& text, SlidePanelTooltipPlacement placement, bool enabled);

    void setText(const QString& text) { text_ = text; }
    void setEnabled(bool enabled);
    bool isHovering() const { return isHovering_; }
    void refreshTooltip();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> control_;
    QString text_;
    SlidePanelTooltipPlacement placement_;
    bool enabled_;
    bool isHovering_ = false;
};

SlidePanelTooltipModifier* slidePanelTooltip(QWidget* control, const QString& text,
    SlidePanelTooltipPlacement placement = SlidePanelTooltipPlacement::above, bool enabled = true);
