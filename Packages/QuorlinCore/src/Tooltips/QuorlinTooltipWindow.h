#pragma once

#include <QWidget>

// The one window the bubble tooltip is shown in: borderless, transparent, click-through, never
// focused, at the tooltip level on every workspace; only ever shown and hidden.
class QuorlinTooltipWindow : public QWidget {
    Q_OBJECT
public:
    explicit QuorlinTooltipWindow(QWidget* contentView);

    QWidget* contentView() const { return contentView_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* contentView_;
};
