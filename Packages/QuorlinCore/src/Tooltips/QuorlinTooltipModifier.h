#pragma once

#include <QuorlinCore/Tooltips/QuorlinTooltipPlacement.h>

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QWidget>

// The floating tool bars' bubble tooltip on one control: shown at once when the pointer enters
// the control (enabled, non-empty text), on the preferred side, following the control while it
// moves; hidden when the pointer leaves or the control disappears. Owned by the control.
class QuorlinTooltipModifier : public QObject {
    Q_OBJECT
public:
    QuorlinTooltipModifier(QWidget* control, const QString& text, QuorlinTooltipPlacement placement, bool enabled);

    void setText(const QString& text);
    void setPlacement(QuorlinTooltipPlacement placement) { placement_ = placement; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    const QString& text() const { return text_; }
    QuorlinTooltipPlacement placement() const { return placement_; }
    bool isEnabled() const { return enabled_; }
    bool isHovering() const { return isHovering_; }

    // The control's rectangle in global y-up coordinates.
    QRectF anchorRect() const;
    void refreshTooltip();
    void hoverChanged(bool inside);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> control_;
    QString text_;
    QuorlinTooltipPlacement placement_;
    bool enabled_;
    bool isHovering_ = false;
};

// Attaches the bubble tooltip to the control and returns it (owned by the control). The text
// comes already localised.
QuorlinTooltipModifier* quorlinTooltip(QWidget* control, const QString& text,
    QuorlinTooltipPlacement placement = QuorlinTooltipPlacement::above, bool enabled = true);
