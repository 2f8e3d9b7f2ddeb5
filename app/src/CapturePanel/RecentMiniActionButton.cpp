#include "CapturePanel/RecentMiniActionButton.h"

#include "CapturePanel/CapturePanelDesign.h"
#include "CapturePanel/CapturePanelHoverCard.h"
#include "CapturePanel/HoverFade.h"
#include <QuorlinCore/Design/SymbolIcon.h>

#include <QuorlinCore/Localization/L.h>

#include <QFontMetricsF>
#include <QPainter>

RecentMiniActionButton::RecentMiniActionButton(
    const QString& symbol, const QString& label, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent)
    , symbol_(symbol)
    , label_(label)
    , action_(std::move(action))
    , fade_(new HoverFade(this))
{
    setObjectName(QStringLiteral("RecentMiniActionButton-%1").arg(symbol));
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(label);
    setAttribute(Qt::WA_Hover);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (action_)
            action_();
    });
    CapturePanelHoverCard::attach(this, label,
        L::t(QStringLiteral("선택한 최근 항목에 이 후속 작업을 실행합니다."),
            QStringLiteral("Run this quick action on the selected recent item.")));
}

QSize RecentMiniActionButton::sizeHint() const
{
    return { 40, 22 };
}

void RecentMiniActionButton::enterEvent(QEnterEvent* event)
{
    hovering_ = true;
    fade_->setTarget(true);
    QAbstractButton::enterEvent(event);
}

void RecentMiniActionButton::leaveEvent(QEvent* event)
{
    hovering_ = false;
    fade_->setTarget(false);
    QAbstractButton::leaveEvent(event);
}

QColor RecentMiniActionButton::plateColour() const
{
    return HoverFade::mix(CapturePanelDesign::panel(), CapturePanelDesign::panel3(), fade_->value());
}

void RecentMiniActionButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF plate = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(CapturePanelDesign::line(), 1));
    painter.setBrush(plateColour());
    painter.drawRoundedRect(plate, 8, 8);

    const QColor colour = HoverFade::mix(CapturePanelDesign::textDim(), CapturePanelDesign::text(), fade_->value());
    const int symbolSide = SymbolIcon::sizeForFontSize(10.5);
    // The label shrinks to 0.82 of its size before it is cut.
    QFont font = CapturePanelDesign::font(9.8, QFont::Medium);
    const qreal available = width() - 8 - symbolSide - 4;
    qreal textWidth = QFontMetricsF(font).horizontalAdvance(label_);
    if (textWidth > available) {
        font.setPointSizeF(font.pointSizeF() * std::max(0.82, available / textWidth));
        textWidth = std::min(QFontMetricsF(font).horizontalAdvance(label_), available);
    }
    const qreal total = symbolSide + 4 + textWidth;
    const qreal left = (width() - total) / 2;
    SymbolIcon::paint(painter, symbol_, QRectF(left, (height() - symbolSide) / 2.0, symbolSide, symbolSide), colour);
    painter.setFont(font);
    painter.setPen(colour);
    const QRectF textRect(left + symbolSide + 4, 0, textWidth, height());
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
        QFontMetricsF(font).elidedText(label_, Qt::ElideNone, textRect.width()));
}
