#pragma once

#include <QRectF>
#include <QString>

class QPainter;

// What the page overview shows when there is no page at all: "No pages yet", a line of help, and
// an add-page card at most 280 points wide.
class EmptySlideStateCard {
public:
    EmptySlideStateCard() = delete;

    static constexpr qreal padding = 24;
    static constexpr qreal addCardMaxWidth = 280;

    static QString title();
    static QString message();
    // The card's height for a width, and where its add-page card lies in it.
    static qreal height(qreal width);
    static QRectF addCardRect(const QRectF& rect);
    static void paint(QPainter& painter, const QRectF& rect, bool addHovering);
};
