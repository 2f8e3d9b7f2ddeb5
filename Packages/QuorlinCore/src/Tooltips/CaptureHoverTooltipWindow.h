#pragma once

#include <QWidget>

class CaptureHoverTooltipCard;

// The one window every hover card is shown in: borderless, transparent, click-through, never
// focused, at the hover-card level on every workspace. It is only ever shown and hidden, never
// closed.
class CaptureHoverTooltipWindow : public QWidget {
    Q_OBJECT
public:
    CaptureHoverTooltipWindow();

    CaptureHoverTooltipCard* card() const { return card_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CaptureHoverTooltipCard* card_;
};
