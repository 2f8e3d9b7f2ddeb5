#include "CapturePanel/CapturePanelCardShell.h"

#include "CapturePanel/CapturePanelDeck.h"
#include "CapturePanel/CapturePanelDesign.h"
#include "CapturePanel/CardCollapseButton.h"
#include "CapturePanel/CardDragHandle.h"
#include "CapturePanel/FittedText.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

CapturePanelCardShell::CapturePanelCardShell(
    CapturePanelCardID card, CapturePanelDeck& deck, QWidget* accessory, QWidget* content, QWidget* parent)
    : QWidget(parent)
    , card_(card)
    , deck_(deck)
    , accessory_(accessory)
    , content_(content)
    , handle_(new CardDragHandle(card, deck, this))
    , title_(nullptr)
    , collapseButton_(new CardCollapseButton(card, deck, this))
    , opacity_(new QGraphicsOpacityEffect(this))
{
    setObjectName(QStringLiteral("CapturePanelCard-%1").arg(rawValue(card)));
    setAttribute(Qt::WA_StyledBackground, false);

    QFont titleFont = CapturePanelDesign::font(14, QFont::Bold);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.1);
    // A title longer than its room ends with an ellipsis before the accessory.
    title_ = new FittedText(QString(), titleFont, CapturePanelDesign::text(), 1.0, this);
    title_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    refreshTitle();

    auto* header = new QHBoxLayout();
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(9);
    header->addWidget(handle_, 0, Qt::AlignVCenter);
    header->addWidget(title_, 1, Qt::AlignVCenter);
    if (accessory_) {
        accessory_->setParent(this);
        header->addWidget(accessory_, 0, Qt::AlignVCenter);
    }
    header->addWidget(collapseButton_, 0, Qt::AlignVCenter);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);
    column->addLayout(header);
    if (content_) {
        content_->setParent(this);
        column->addWidget(content_, card == CapturePanelCardID::recent ? 1 : 0);
    }
    if (card == CapturePanelCardID::recent) {
        column->addStretch(0);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    } else {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    }

    opacity_->setOpacity(1.0);
    opacity_->setEnabled(false);
    setGraphicsEffect(opacity_);

    connect(&deck_, &CapturePanelDeck::collapsedCardsChanged, this, &CapturePanelCardShell::applyCollapsed);
    connect(&deck_, &CapturePanelDeck::draggingCardChanged, this, &CapturePanelCardShell::applyDragged);
    applyCollapsed();
    applyDragged();
}

QString CapturePanelCardShell::titleText() const
{
    return title_->text();
}

bool CapturePanelCardShell::isDragged() const
{
    return deck_.draggingCard() == card_;
}

void CapturePanelCardShell::refreshTitle()
{
    title_->setText(CapturePanelCardLayout::title(card_));
}

void CapturePanelCardShell::applyCollapsed()
{
    if (content_)
        content_->setVisible(!deck_.isCollapsed(card_));
}

void CapturePanelCardShell::applyDragged()
{
    const bool dragged = isDragged();
    opacity_->setOpacity(dragged ? 0.76 : 1.0);
    opacity_->setEnabled(dragged);
    update();
}

void CapturePanelCardShell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF plate = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(isDragged() ? QPen(CapturePanelDesign::withOpacity(CapturePanelDesign::accentBlue(), 0.68), 1)
                               : QPen(Qt::NoPen));
    painter.setBrush(CapturePanelDesign::panel());
    painter.drawRoundedRect(plate, cornerRadius, cornerRadius);
}
