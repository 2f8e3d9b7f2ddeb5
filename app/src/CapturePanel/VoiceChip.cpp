#include "CapturePanel/VoiceChip.h"

#include "CapturePanel/CapturePanelDesign.h"
#include "CapturePanel/CapturePanelHoverCard.h"
#include "CapturePanel/FittedText.h"

#include <QuorlinCore/Design/SymbolIcon.h>

#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>

#include <cmath>

namespace {

constexpr qreal voiceChipHeight = 26;
constexpr qreal voiceChipPadding = 9;
constexpr qreal voiceChipSpacing = 6;

QFont voiceChipLabelFont()
{
    return CapturePanelDesign::font(11, QFont::Bold);
}

} // namespace

VoiceChip::VoiceChip(QWidget* parent)
    : QAbstractButton(parent)
{
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, &VoiceChip::openMenu);
}

void VoiceChip::openMenu()
{
    CapturePanelHoverCard::suppressBriefly(3.0);
    std::unique_ptr<QMenu> menu = makeMenu();
    if (menuPresenter_) {
        menuPresenter_(*menu);
        return;
    }
    menu->exec(mapToGlobal(QPoint(0, height() + 4)));
}

QSize VoiceChip::sizeHint() const
{
    const qreal text = QFontMetricsF(voiceChipLabelFont()).horizontalAdvance(labelText());
    qreal width
        = voiceChipPadding * 2 + SymbolIcon::sizeForFontSize(10.5) + voiceChipSpacing + text + voiceChipSpacing + SymbolIcon::sizeForFontSize(8);
    if (maximumChipWidth() > 0)
        width = std::min<qreal>(width, maximumChipWidth());
    return { int(std::ceil(width)), int(voiceChipHeight) };
}

void VoiceChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(CapturePanelDesign::line(), 1));
    painter.setBrush(hovering_ ? CapturePanelDesign::panel3() : CapturePanelDesign::panel2());
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);

    const QColor foreground = isMuted() ? CapturePanelDesign::textMute() : CapturePanelDesign::textDim();
    const qreal midY = height() / 2.0;
    qreal x = voiceChipPadding;
    const int icon = SymbolIcon::sizeForFontSize(10.5);
    SymbolIcon::paint(painter, symbol(), QRectF(x, midY - icon / 2.0, icon, icon), foreground);
    x += icon + voiceChipSpacing;
    const int chevron = SymbolIcon::sizeForFontSize(8);
    const qreal textWidth = width() - voiceChipPadding - chevron - voiceChipSpacing - x;
    FittedText::draw(painter, QRectF(x, 0, textWidth, height()), labelText(), voiceChipLabelFont(), foreground, 0.76,
        Qt::AlignLeft | Qt::AlignVCenter);
    x += textWidth + voiceChipSpacing;
    SymbolIcon::paint(painter, QStringLiteral("chevron.down"), QRectF(x, midY - chevron / 2.0, chevron, chevron),
        CapturePanelDesign::withOpacity(foreground, 0.68));
}

void VoiceChip::enterEvent(QEnterEvent* event)
{
    hovering_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void VoiceChip::leaveEvent(QEvent* event)
{
    hovering_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}
