#pragma once

#include <QImage>
#include <QList>
#include <QRectF>
#include <QWidget>

#include <functional>

// The scrolling content of the page overview: a wrapping grid (columns 210 to 280 points wide,
// 20 apart) or one row of 260-point cards, 40 points in from the left, or the empty-state card.
// It paints only the cards in view, so a long deck is asked only for the pages on screen.
class ThumbnailOverlayCardArea : public QWidget {
    Q_OBJECT
public:
    enum class LayoutMode { vertical, horizontal };
    enum class CardKind { slide, addPage, empty };
    struct Card {
        CardKind kind = CardKind::slide;
        int index = -1;
        bool isCurrent = false;
    };

    static constexpr qreal contentMaxWidth = 1200;
    static constexpr qreal horizontalPadding = 40;
    static constexpr qreal gridSpacing = 20;
    static constexpr qreal minCardWidth = 210;
    static constexpr qreal maxCardWidth = 280;
    static constexpr qreal horizontalCardWidth = 260;

    explicit ThumbnailOverlayCardArea(QWidget* parent = nullptr);

    // Where each card lies in a view `viewWidth` wide (and `viewHeight` high for the row), and the
    // content's size, with `bottomInset` left under the last row.
    static QList<QRectF> layOut(
        const QList<Card>& cards, LayoutMode mode, qreal viewWidth, qreal bottomInset, QSizeF* contentSize = nullptr);

    void setCards(QList<Card> cards, LayoutMode mode, qreal viewWidth, qreal viewHeight, qreal bottomInset);
    const QList<Card>& cards() const { return cards_; }
    const QList<QRectF>& cardRects() const { return rects_; }
    // The card at a point of the area, or -1.
    int cardAt(const QPointF& point) const;

    // The page image of a slide card (empty for a board page); asked only while painting.
    std::function<QImage(int index)> imageForPage;
    // A click on a card (its position in `cards()`), and on the area between cards.
    std::function<void(int card)> onCardClicked;
    std::function<void()> onBackgroundClicked;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QRectF hoverRect(int card) const;
    void setHovered(int card);

    QList<Card> cards_;
    QList<QRectF> rects_;
    int hovered_ = -1;
    int pressed_ = -2;
};
