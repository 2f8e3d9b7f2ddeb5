#include "Overview/ThumbnailOverlayCardArea.h"

#include "Overview/AddPageCard.h"
#include "Overview/EmptySlideStateCard.h"
#include "Overview/SlideCardView.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

ThumbnailOverlayCardArea::ThumbnailOverlayCardArea(QWidget* parent)
    : QWidget(parent)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_TranslucentBackground);
}

QList<QRectF> ThumbnailOverlayCardArea::layOut(
    const QList<Card>& cards, LayoutMode mode, qreal viewWidth, qreal bottomInset, QSizeF* contentSize)
{
    QList<QRectF> rects;
    const qreal block = std::min(viewWidth, contentMaxWidth);
    const qreal inner = std::max<qreal>(0, block - 2 * horizontalPadding);
    if (cards.size() == 1 && cards.first().kind == CardKind::empty) {
        const QRectF card(horizontalPadding, 0, inner, EmptySlideStateCard::height(inner));
        rects.append(card);
        if (contentSize)
            *contentSize = QSizeF(viewWidth, card.bottom() + bottomInset);
        return rects;
    }
    if (mode == LayoutMode::horizontal) {
        qreal x = horizontalPadding;
        qreal bottom = 0;
        for (const Card& card : cards) {
            const qreal height = card.kind == CardKind::addPage ? AddPageCard::height(horizontalCardWidth)
                                                                : SlideCardView::height(horizontalCardWidth);
            rects.append(QRectF(x, 0, horizontalCardWidth, height));
            bottom = std::max(bottom, height);
            x += horizontalCardWidth + gridSpacing;
        }
        if (contentSize)
            *contentSize = QSizeF(
                std::max(viewWidth, x - (cards.isEmpty() ? 0 : gridSpacing) + horizontalPadding), bottom + bottomInset);
        return rects;
    }
    // Adaptive columns: as many as fit at the minimum width, sharing the rest up to the maximum.
    const int columns = std::max(1, int(std::floor((inner + gridSpacing) / (minCardWidth + gridSpacing))));
    const qreal width = std::min(maxCardWidth, (inner - gridSpacing * (columns - 1)) / columns);
    qreal top = 0;
    qreal rowHeight = 0;
    for (qsizetype i = 0; i < cards.size(); ++i) {
        const int column = int(i % columns);
        if (column == 0 && i > 0) {
            top += rowHeight + gridSpacing;
            rowHeight = 0;
        }
        const qreal height
            = cards[i].kind == CardKind::addPage ? AddPageCard::height(width) : SlideCardView::height(width);
        rects.append(QRectF(horizontalPadding + column * (width + gridSpacing), top, width, height));
        rowHeight = std::max(rowHeight, height);
    }
    if (contentSize)
        *contentSize = QSizeF(viewWidth, top + rowHeight + bottomInset);
    return rects;
}

void ThumbnailOverlayCardArea::setCards(
    QList<Card> cards, LayoutMode mode, qreal viewWidth, qreal viewHeight, qreal bottomInset)
{
    cards_ = std::move(cards);
    QSizeF content;
    rects_ = layOut(cards_, mode, viewWidth, bottomInset, &content);
    if (mode == LayoutMode::horizontal)
        content.setHeight(std::max(content.height(), viewHeight));
    resize(int(std::ceil(content.width())), int(std::ceil(content.height())));
    if (hovered_ >= cards_.size())
        hovered_ = -1;
    update();
}

int ThumbnailOverlayCardArea::cardAt(const QPointF& point) const
{
    for (qsizetype i = 0; i < rects_.size(); ++i) {
        if (hoverRect(int(i)).contains(point))
            return int(i);
    }
    return -1;
}

QRectF ThumbnailOverlayCardArea::hoverRect(int card) const
{
    // The empty-state card answers only on its add-page card.
    if (cards_.value(card).kind == CardKind::empty)
        return EmptySlideStateCard::addCardRect(rects_.value(card));
    return rects_.value(card);
}

void ThumbnailOverlayCardArea::setHovered(int card)
{
    if (hovered_ == card)
        return;
    hovered_ = card;
    setCursor(card >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

void ThumbnailOverlayCardArea::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRectF exposed(event->rect());
    for (qsizetype i = 0; i < cards_.size(); ++i) {
        const QRectF& rect = rects_[i];
        if (!rect.intersects(exposed))
            continue;
        const Card& card = cards_[i];
        const bool hovering = hovered_ == int(i);
        switch (card.kind) {
        case CardKind::slide:
            SlideCardView::paint(painter, rect, card.index, card.isCurrent,
                imageForPage ? imageForPage(card.index) : QImage(), hovering);
            break;
        case CardKind::addPage:
            AddPageCard::paint(painter, rect, hovering);
            break;
        case CardKind::empty:
            EmptySlideStateCard::paint(painter, rect, hovering);
            break;
        }
    }
}

void ThumbnailOverlayCardArea::mouseMoveEvent(QMouseEvent* event)
{
    setHovered(cardAt(event->position()));
}

void ThumbnailOverlayCardArea::leaveEvent(QEvent*)
{
    setHovered(-1);
}

void ThumbnailOverlayCardArea::mousePressEvent(QMouseEvent* event)
{
    pressed_ = event->button() == Qt::LeftButton ? cardAt(event->position()) : -2;
}

void ThumbnailOverlayCardArea::mouseReleaseEvent(QMouseEvent* event)
{
    const int pressed = pressed_;
    pressed_ = -2;
    if (event->button() != Qt::LeftButton || pressed == -2)
        return;
    const int card = cardAt(event->position());
    if (card != pressed)
        return;
    if (card >= 0) {
        if (onCardClicked)
            onCardClicked(card);
    } else if (onBackgroundClicked) {
        onBackgroundClicked();
    }
}
