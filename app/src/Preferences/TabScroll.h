#pragma once

#include <QuorlinCore/ViewKit/ThinScrollView.h>

class QVBoxLayout;

// The scrolling column every preferences page is built in: its content stacked top-down,
// 28 in from the sides, 22 from the top and 36 from the bottom, over the window's own background,
// with the slim scroll knob of our panels.
class TabScroll : public ThinScrollView {
    Q_OBJECT
public:
    explicit TabScroll(QWidget* parent = nullptr);

    // Appends a piece of the page (title, card, banner) below the ones before it.
    void addContent(QWidget* content);
    QWidget* column() const { return column_; }

private:
    QWidget* column_;
    QVBoxLayout* stack_;
};
