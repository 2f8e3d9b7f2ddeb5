#include "CapturePanel/VoiceStageButton.h"

#include "CapturePanel/CapturePanelDesign.h"

#include <QuorlinCore/Design/SymbolIcon.h>

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

constexpr qreal stageButtonHeight = 26;
constexpr qreal stageButtonPadding = 10;
constexpr qreal stageButtonSpacing = 5;

QFont stageButtonTitleFont()
{
    return CapturePanelDesign::font(11, QFont::DemiBold);
}

} // namespace

VoiceStageButton::VoiceStageButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void VoiceStageButton::setFace(const Face& face)
{
    if (face_ == face)
        return;
    face_ = face;
    setEnabled(!face.disabled);
    setAccessibleName(face.title);
    updateGeometry();
    update();
}

QSize VoiceStageButton::sizeHint() const
{
    const qreal text = QFontMetricsF(stageButtonTitleFont()).horizontalAdvance(face_.title);
    return { int(std::ceil(stageButtonPadding * 2 + SymbolIcon::sizeForFontSize(11) + stageButtonSpacing + text)), int(stageButtonHeight) };
}

void VoiceStageButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(face_.disabled ? 0.54 : 1.0);
    const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(face_.filled ? CapturePanelDesign::withOpacity(face_.tint, 0.95)
                                     : CapturePanelDesign::withOpacity(Qt::white, 0.16),
        1));
    painter.setBrush(face_.filled ? CapturePanelDesign::withOpacity(face_.tint, 0.88) : QColor(0, 0, 0, 82));
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);

    const QColor foreground = face_.disabled ? CapturePanelDesign::textMute() : QColor(Qt::white);
    const int icon = SymbolIcon::sizeForFontSize(11);
    const qreal text = QFontMetricsF(stageButtonTitleFont()).horizontalAdvance(face_.title);
    const qreal content = icon + stageButtonSpacing + text;
    qreal x = std::max(stageButtonPadding, (width() - content) / 2);
    SymbolIcon::paint(painter, face_.symbol, QRectF(x, (height() - icon) / 2.0, icon, icon), foreground);
    x += icon + stageButtonSpacing;
    painter.setFont(stageButtonTitleFont());
    painter.setPen(foreground);
    painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, face_.title);
}
