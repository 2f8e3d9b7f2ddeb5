#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>

#include <utility>

class QPainter;

// One page of the page overview as a card: a 16:9 thumbnail (the deck page fitted on black, or a
// board page's gradient with its decoration) over the caption "01 · Page", framed in the accent
// colour when it is the current page. The card only draws; the overview decides what a click does.
class SlideCardView {
public:
    SlideCardView() = delete;

    static constexpr qreal sidePadding = 4;
    static constexpr qreal captionSpacing = 8;
    static constexpr qreal cornerRadius = 8;

    // The page number shown for a 0-based index: at least two digits ("01", "10", "100").
    static QString pageNumber(int index);
    // The word of the caption and the board decoration ("Page").
    static QString pageWord();
    // The board gradient's two colours (top left, bottom right): hue (index × 30) mod 360.
    static std::pair<QColor, QColor> placeholderColors(int index);

    // The thumbnail's rectangle in a card of the given width placed at `topLeft`.
    static QRectF thumbnailRect(const QPointF& topLeft, qreal width);
    // The card's full height for a width (thumbnail, spacing, caption).
    static qreal height(qreal width);
    static void paint(
        QPainter& painter, const QRectF& rect, int index, bool isCurrent, const QImage& image, bool hovering);
};
