#pragma once

#include "Preferences/Kit/PBoundControl.h"

#include <functional>

class QPainter;

// What every live preview shares: a mock screen of a fixed height across the page's width (the
// diagonal slate gradient and the grid), clipped to a rounded rectangle of radius 12 with a 1-wide
// border in PC.line over the content, and 12 of space below. A subclass draws its content between
// the backdrop and the border, from the inputs it read at its last refresh; it keeps no other state.
class PreviewFrame : public PBoundControl {
    Q_OBJECT
public:
    static constexpr int bottomPadding = 12;
    static constexpr qreal cornerRadius = 12;

    // The mock screen's rectangle inside the widget.
    QRectF screenRect() const;
    QSize sizeHint() const override;

protected:
    PreviewFrame(int contentHeight, bool hasBackground, QWidget* parent);
    virtual void paintContent(QPainter& painter, const QRectF& screen) = 0;
    void paintEvent(QPaintEvent* event) override;

    // The mock pointer: the arrow symbol at 18, white, with a thin black shadow, centred there.
    static void paintPointer(QPainter& painter, const QPointF& center);

private:
    int contentHeight_;
    bool hasBackground_;
};
