#include "CapturePanel/RecentDeleteButton.h"

#include "CapturePanel/CapturePanelDesign.h"
#include "CapturePanel/CapturePanelHoverCard.h"
#include "CapturePanel/HoverFade.h"
#include <QuorlinCore/Design/SymbolIcon.h>

#include <QuorlinCore/Localization/L.h>

#include <QGraphicsDropShadowEffect>
#include <QPainter>

#include <algorithm>

RecentDeleteButton::RecentDeleteButton(std::function<void()> remove, QWidget* parent)
    : QAbstractButton(parent)
    , remove_(std::move(remove))
    , deleteFade_(new HoverFade(this))
{
    setObjectName(QStringLiteral("RecentDeleteButton"));
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(side, side);
    const QString help = L::t(QStringLiteral("휴지통으로 이동"), QStringLiteral("Move to Trash"));
    setToolTip(help);
    setAccessibleName(help);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor(0, 0, 0, qRound(0.42 * 255)));
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 2);
    setGraphicsEffect(shadow);
    connect(this, &QAbstractButton::clicked, this, [this] {
        CapturePanelHoverCard::suppressBriefly(hoverCardSuppression);
        if (remove_)
            remove_();
    });
}

void RecentDeleteButton::setDeleteHovering(bool hovering)
{
    if (deleteHovering_ == hovering)
        return;
    deleteHovering_ = hovering;
    deleteFade_->setTarget(hovering);
    update();
    emit deleteHoveringChanged(hovering);
}

void RecentDeleteButton::setFadeOpacity(qreal opacity)
{
    fade_ = std::clamp(opacity, 0.0, 1.0);
    update();
}

void RecentDeleteButton::enterEvent(QEnterEvent* event)
{
    setDeleteHovering(true);
    QAbstractButton::enterEvent(event);
}

void RecentDeleteButton::leaveEvent(QEvent* event)
{
    setDeleteHovering(false);
    QAbstractButton::leaveEvent(event);
}

QColor RecentDeleteButton::fillColour() const
{
    return HoverFade::mix(
        QColor(0, 0, 0, qRound(0.7 * 255)), QColor::fromRgbF(0.86f, 0.2f, 0.22f), deleteFade_->value());
}

void RecentDeleteButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(fade_);
    const qreal t = deleteFade_->value();
    const QRectF circle = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(
        HoverFade::mix(QColor(255, 255, 255, qRound(0.16 * 255)), QColor(255, 255, 255, qRound(0.28 * 255)), t), 1));
    painter.setBrush(fillColour());
    painter.drawEllipse(circle);
    const int glyph = SymbolIcon::sizeForFontSize(10.5);
    SymbolIcon::paint(painter, QStringLiteral("trash"),
        QRectF((width() - glyph) / 2.0, (height() - glyph) / 2.0, glyph, glyph),
        HoverFade::mix(CapturePanelDesign::text(), QColor(Qt::white), t));
}
