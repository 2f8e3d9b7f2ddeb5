#include "CapturePanel/RecordingOptionIconButton.h"

#include "CapturePanel/CapturePanelDesign.h"
#include "CapturePanel/CapturePanelHoverCard.h"

#include <QuorlinCore/Design/SymbolIcon.h>

#include <QPainter>

RecordingOptionIconButton::RecordingOptionIconButton(std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent)
    , action_(std::move(action))
{
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(this, &QAbstractButton::clicked, this, [this] {
        CapturePanelHoverCard::suppressBriefly(3.0);
        if (action_)
            action_();
    });
}

void RecordingOptionIconButton::setFace(const Face& face)
{
    face_ = face;
    setToolTip(face.title);
    setAccessibleName(face.title);
    CapturePanelHoverCard::attach(this, face.title, face.description, face.shortcut);
    update();
}

QColor RecordingOptionIconButton::backgroundColor() const
{
    if (face_.isOn)
        return CapturePanelDesign::withOpacity(face_.tint, hovering_ ? 0.2 : 0.14);
    return hovering_ ? CapturePanelDesign::panel3() : CapturePanelDesign::panel2();
}

QColor RecordingOptionIconButton::outlineColor() const
{
    if (face_.isOn)
        return CapturePanelDesign::withOpacity(face_.tint, hovering_ ? 0.62 : 0.42);
    return CapturePanelDesign::line();
}

QColor RecordingOptionIconButton::iconColor() const
{
    return face_.isOn ? face_.tint : CapturePanelDesign::textMute();
}

void RecordingOptionIconButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(outlineColor(), 1));
    painter.setBrush(backgroundColor());
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    const int side = SymbolIcon::sizeForFontSize(14);
    SymbolIcon::paint(painter, face_.symbol,
        QRectF(QPointF(width() / 2.0 - side / 2.0, height() / 2.0 - side / 2.0), QSizeF(side, side)), iconColor());
}

void RecordingOptionIconButton::enterEvent(QEnterEvent* event)
{
    hovering_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void RecordingOptionIconButton::leaveEvent(QEvent* event)
{
    hovering_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}
