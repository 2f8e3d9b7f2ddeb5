#include <QuorlinCaptureKit/WindowPicker/WindowCapturePickerCard.h>

#include <QuorlinCore/ViewKit/SystemFont.h>

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {

QColor white(qreal opacity)
{
    return QColor::fromRgbF(1, 1, 1, float(opacity));
}

QPainterPath rounded(const QRectF& rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

} // namespace

WindowCapturePickerCard::WindowCapturePickerCard(const WindowCapturePickerItem& item, QWidget* parent)
    : QAbstractButton(parent)
    , item_(item)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    setToolTip(plainToolTip(item_.displayName));
    setAccessibleName(item_.displayName);
}

QString WindowCapturePickerCard::plainToolTip(const QString& text)
{
    return QStringLiteral("<p style='white-space:pre'>%1</p>").arg(text.toHtmlEscaped());
}

void WindowCapturePickerCard::setThumbnail(const QImage& thumbnail)
{
    item_.thumbnail = thumbnail;
    shown_ = {};
    update();
}

void WindowCapturePickerCard::setSpinnerPhase(qreal phase)
{
    spinnerPhase_ = phase;
    if (item_.thumbnail.isNull())
        update(QRect(inset, inset, width() - 2 * inset, thumbnailHeight));
}

void WindowCapturePickerCard::enterEvent(QEnterEvent* event)
{
    hovering_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void WindowCapturePickerCard::leaveEvent(QEvent* event)
{
    hovering_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void WindowCapturePickerCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.fillPath(rounded(card, 10), white(hovering_ ? 0.105 : 0.065));
    painter.setPen(QPen(hovering_ ? QColor::fromRgbF(0.66f, 0.47f, 1.0f, 0.82f) : white(0.09), 1));
    painter.drawPath(rounded(card, 10));

    const QRect area(inset, inset, width() - 2 * inset, thumbnailHeight);
    painter.save();
    painter.setClipPath(rounded(area, 7));
    painter.fillRect(area, QColor::fromRgbF(0, 0, 0, 0.3f));
    if (!item_.thumbnail.isNull()) {
        const QRect inner = area.adjusted(8, 8, -8, -8);
        if (shown_.isNull() || shownFor_ != inner.size()) {
            const qreal ratio = devicePixelRatioF();
            QImage scaled = item_.thumbnail.scaled(
                (QSizeF(inner.size()) * ratio).toSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
            shown_ = QPixmap::fromImage(std::move(scaled));
            shown_.setDevicePixelRatio(ratio);
            shownFor_ = inner.size();
        }
        const QSizeF size = shown_.deviceIndependentSize();
        painter.drawPixmap(
            QPointF(inner.center().x() - size.width() / 2.0 + 0.5, inner.center().y() - size.height() / 2.0 + 0.5),
            shown_);
    } else {
        // A small spinner at 72 % opacity until the thumbnail comes.
        const QRectF spinner(area.center().x() - 8, area.center().y() - 8, 16, 16);
        painter.setOpacity(0.72);
        painter.setPen(QPen(white(0.9), 2, Qt::SolidLine, Qt::RoundCap));
        painter.drawArc(spinner, int(-spinnerPhase_ * 360 * 16), 270 * 16);
        painter.setOpacity(1);
    }
    painter.restore();

    int textLeft = inset;
    const int rowTop = inset + thumbnailHeight + 9;
    const int rowHeight = 34;
    if (!item_.icon.isNull()) {
        const QRect iconRect(inset, rowTop + (rowHeight - 22) / 2, 22, 22);
        const QImage icon = item_.icon.scaled(22, 22, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        painter.drawImage(
            QPoint(iconRect.x() + (22 - icon.width()) / 2, iconRect.y() + (22 - icon.height()) / 2), icon);
        textLeft += 22 + 8;
    }
    const int textWidth = width() - inset - textLeft;
    const QFont nameFont = SystemFont::ofSize(12.5, QFont::DemiBold);
    const QFont detailFont = SystemFont::ofSize(11);
    const QFontMetrics nameMetrics(nameFont);
    const QFontMetrics detailMetrics(detailFont);
    const int textHeight = nameMetrics.height() + 2 + detailMetrics.height();
    const int nameTop = rowTop + (rowHeight - textHeight) / 2;
    painter.setFont(nameFont);
    painter.setPen(white(0.92));
    painter.drawText(QRect(textLeft, nameTop, textWidth, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
        nameMetrics.elidedText(item_.displayName, Qt::ElideRight, textWidth));
    painter.setFont(detailFont);
    painter.setPen(white(0.52));
    const QString detail = item_.appName + QStringLiteral(" · ") + item_.sizeLabel();
    painter.drawText(QRect(textLeft, nameTop + nameMetrics.height() + 2, textWidth, detailMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter, detailMetrics.elidedText(detail, Qt::ElideRight, textWidth));
}
