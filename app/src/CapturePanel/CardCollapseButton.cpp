#include "CapturePanel/CardCollapseButton.h"

#include "CapturePanel/CapturePanelDeck.h"
#include "CapturePanel/CapturePanelDesign.h"
#include "CapturePanel/CapturePanelHoverCard.h"
#include <QuorlinCore/Design/SymbolIcon.h>

#include <QuorlinCore/Localization/L.h>

#include <QPainter>

CardCollapseButton::CardCollapseButton(CapturePanelCardID card, CapturePanelDeck& deck, QWidget* parent)
    : QAbstractButton(parent)
    , card_(card)
    , deck_(deck)
{
    setObjectName(QStringLiteral("CardCollapseButton-%1").arg(rawValue(card)));
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(sizeHint());
    connect(this, &QAbstractButton::clicked, this, [this] { deck_.toggleCardCollapsed(card_); });
    connect(&deck_, &CapturePanelDeck::collapsedCardsChanged, this, [this] {
        refreshTexts();
        update();
    });
    refreshTexts();
}

QString CardCollapseButton::symbol() const
{
    return deck_.isCollapsed(card_) ? QStringLiteral("chevron.down") : QStringLiteral("chevron.up");
}

QSize CardCollapseButton::sizeHint() const
{
    return { 25, 25 };
}

void CardCollapseButton::refreshTexts()
{
    const QString help = deck_.isCollapsed(card_) ? L::t(QStringLiteral("펼치기"), QStringLiteral("Expand"))
                                                  : L::t(QStringLiteral("접기"), QStringLiteral("Collapse"));
    setToolTip(help);
    setAccessibleName(help);
    CapturePanelHoverCard::attach(this, help,
        L::t(QStringLiteral("이 카드의 내용을 접거나 펼칩니다. 상태는 다음 실행 때도 유지됩니다."),
            QStringLiteral("Collapse or expand this card. The state is restored next time.")));
}

void CardCollapseButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(CapturePanelDesign::line(), 1));
    painter.setBrush(CapturePanelDesign::withOpacity(CapturePanelDesign::panel2(), 0.86));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    const int side = SymbolIcon::sizeForFontSize(10);
    const QRectF symbolRect(
        QPointF(rect().center()) - QPointF(side / 2.0, side / 2.0) + QPointF(0.5, 0.5), QSizeF(side, side));
    SymbolIcon::paint(painter, symbol(), symbolRect, CapturePanelDesign::textDim());
}
