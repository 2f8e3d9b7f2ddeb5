#include "CapturePanel/HeaderPillButton.h"

#include "CapturePanel/CapturePanelDesign.h"
#include "CapturePanel/CapturePanelHoverCard.h"
#include "CapturePanel/FittedText.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

HeaderPillButton::HeaderPillButton(const QString& title, const Style& style, const QString& help,
    const std::optional<QString>& tooltipDescription, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent)
    , style_(style)
    , action_(std::move(action))
{
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setTexts(title, help, tooltipDescription);
    connect(this, &QAbstractButton::clicked, this, [this] {
        CapturePanelHoverCard::suppressBriefly(3.0);
        if (action_)
            action_();
    });
}

void HeaderPillButton::setTexts(
    const QString& title, const QString& help, const std::optional<QString>& tooltipDescription)
{
    title_ = title;
    setAccessibleName(title);
    CapturePanelHoverCard::attach(this, help, tooltipDescription.value_or(help));
    updateGeometry();
    update();
}

QFont HeaderPillButton::titleFont() const
{
    return CapturePanelDesign::font(style_.fontSize, QFont::ExtraBold);
}

QSize HeaderPillButton::sizeHint() const
{
    const qreal width = QFontMetricsF(titleFont()).horizontalAdvance(title_) + 2 * style_.horizontalPadding;
    return { static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(style_.height)) };
}

void HeaderPillButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(style_.stroke, 1));
    painter.setBrush(style_.fill);
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    FittedText::draw(painter, QRectF(rect()).adjusted(style_.horizontalPadding, 0, -style_.horizontalPadding, 0),
        title_, titleFont(), style_.foreground, 0.76, Qt::AlignCenter);
}
