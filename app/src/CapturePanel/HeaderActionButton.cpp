#include "CapturePanel/HeaderActionButton.h"

#include "CapturePanel/CapturePanelDesign.h"
#include "CapturePanel/CapturePanelHoverCard.h"
#include <QuorlinCore/Design/SymbolIcon.h>

#include <QPainter>

HeaderActionButton::HeaderActionButton(
    const QString& symbol, const QString& help, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent)
    , symbol_(symbol)
    , action_(std::move(action))
{
    setObjectName(QStringLiteral("HeaderActionButton-%1").arg(symbol));
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(sizeHint());
    setHelp(help);
    connect(this, &QAbstractButton::clicked, this, [this] {
        CapturePanelHoverCard::suppressBriefly(3.0);
        if (action_)
            action_();
    });
}

void HeaderActionButton::setHelp(const QString& help)
{
    help_ = help;
    setAccessibleName(help);
    CapturePanelHoverCard::attach(this, help, help);
}

QSize HeaderActionButton::sizeHint() const
{
    return { 30, 30 };
}

void HeaderActionButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(CapturePanelDesign::line(), 1));
    painter.setBrush(CapturePanelDesign::panel2());
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    const int side = SymbolIcon::sizeForFontSize(13);
    SymbolIcon::paint(painter, symbol_,
        QRectF(QPointF(rect().center()) + QPointF(0.5, 0.5) - QPointF(side / 2.0, side / 2.0), QSizeF(side, side)),
        CapturePanelDesign::textDim());
}
