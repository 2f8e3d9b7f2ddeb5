#pragma once

#include <QRectF>
#include <QString>

class QPainter;

// The page overview's last card on the board themes: a dashed 16:9 box with a plus and
// "New Page", captioned "Add Page". It lights up under the pointer; a click adds a board page
// (the overview decides).
class AddPageCard {
public:
    AddPageCard() = delete;

    static QString boxText();
    static QString caption();
    // The card's full height for a width (the same box as a slide card's thumbnail).
    static qreal height(qreal width);
    static void paint(QPainter& painter, const QRectF& rect, bool hovering);
};
