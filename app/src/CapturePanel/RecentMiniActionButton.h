#pragma once

#include <QAbstractButton>

#include <functional>

// A quick-action button of a recent card ("View", "Pin", "Trim"): a symbol and a short label on a
// small rounded plate that brightens under the pointer. Its hover card names the action.
class HoverFade;

class RecentMiniActionButton : public QAbstractButton {
    Q_OBJECT
public:
    RecentMiniActionButton(
        const QString& symbol, const QString& label, std::function<void()> action, QWidget* parent = nullptr);

    const QString& symbol() const { return symbol_; }
    const QString& label() const { return label_; }
    bool isHovering() const { return hovering_; }
    HoverFade* hoverFade() const { return fade_; }
    // The plate's fill as drawn now.
    QColor plateColour() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString symbol_;
    QString label_;
    std::function<void()> action_;
    bool hovering_ = false;
    HoverFade* fade_;
};
