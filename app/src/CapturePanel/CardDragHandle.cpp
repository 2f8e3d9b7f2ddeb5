#include "CapturePanel/CardDragHandle.h"

#include "CapturePanel/CapturePanelDeck.h"
#include "CapturePanel/CapturePanelDesign.h"
#include "CapturePanel/CapturePanelHoverCard.h"
#include "CapturePanel/GripDotsIcon.h"

#include <QuorlinCore/Localization/L.h>

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

CardDragHandle::CardDragHandle(CapturePanelCardID card, CapturePanelDeck& deck, QWidget* parent)
    : QWidget(parent)
    , card_(card)
    , deck_(deck)
{
    setObjectName(QStringLiteral("CardDragHandle-%1").arg(rawValue(card)));
    setAttribute(Qt::WA_Hover);
    setFixedSize(sizeHint());
    setToolTip(L::t(
        QStringLiteral("위아래로 드래그해서 카드 순서 바꾸기"), QStringLiteral("Drag up or down to reorder cards")));
    CapturePanelHoverCard::attach(this, L::t(QStringLiteral("카드 순서 변경"), QStringLiteral("Reorder Card")),
        L::t(QStringLiteral("이 핸들을 위아래로 드래그하면 카드 위치가 즉시 바뀝니다."),
            QStringLiteral("Drag this handle up or down to reorder cards immediately.")));
    connect(&deck_, &CapturePanelDeck::draggingCardChanged, this, qOverload<>(&QWidget::update));
}

QSize CardDragHandle::sizeHint() const
{
    // The 18 × 22 grip with 7 points left and right and 3 above and below.
    return { 32, 28 };
}

bool CardDragHandle::isDraggingThisCard() const
{
    return deck_.draggingCard() == card_;
}

void CardDragHandle::dragChanged(qreal translationY)
{
    deck_.setDraggingCard(card_);
    const int step = static_cast<int>(std::trunc(translationY / stepDistance));
    if (step == lastStep_)
        return;
    const int delta = step > lastStep_ ? 1 : -1;
    lastStep_ = step;
    deck_.moveCard(card_, delta);
}

void CardDragHandle::dragEnded()
{
    deck_.setDraggingCard(std::nullopt);
    lastStep_ = 0;
    deck_.saveOrder();
}

void CardDragHandle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dragged = isDraggingThisCard();
    QColor fill;
    if (dragged || hovering_)
        fill = CapturePanelDesign::panel3();
    else
        fill = CapturePanelDesign::withOpacity(CapturePanelDesign::panel2(), 0.72);
    const QColor outline = dragged ? CapturePanelDesign::withOpacity(CapturePanelDesign::accentBlue(), 0.52)
                                   : CapturePanelDesign::line();
    painter.setPen(QPen(outline, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    GripDotsIcon::paint(
        painter, QRectF(7, 3, 18, 22), dragged ? CapturePanelDesign::accentBlue() : CapturePanelDesign::textDim());
}

void CardDragHandle::enterEvent(QEnterEvent* event)
{
    hovering_ = true;
    update();
    QWidget::enterEvent(event);
}

void CardDragHandle::leaveEvent(QEvent* event)
{
    hovering_ = false;
    update();
    QWidget::leaveEvent(event);
}

void CardDragHandle::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    CapturePanelHoverCard::hide();
    pressPosition_ = event->globalPosition();
    dragging_ = false;
    event->accept();
}

void CardDragHandle::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressPosition_)
        return;
    // Travel is measured on the screen, not in the handle, which moves with its card.
    const QPointF travel = event->globalPosition() - *pressPosition_;
    if (!dragging_ && std::hypot(travel.x(), travel.y()) < minimumDistance)
        return;
    dragging_ = true;
    dragChanged(travel.y());
    event->accept();
}

void CardDragHandle::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !pressPosition_) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    pressPosition_.reset();
    if (dragging_) {
        dragging_ = false;
        dragEnded();
    }
    event->accept();
}
