#include <QuorlinCaptureKit/WindowPicker/WindowCapturePickerCard.h>

#include <QuorlinCore/ViewKit/SystemFont.h>

#include <QByteArrayView>
#include <QCache>
#include <QFontMetrics>
#include <QHash>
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

// Card chromes drawn before, by what they show; GUI thread. About 8 MB: some fifty cards.
QCache<QString, QImage>& keptChromes()
{
    static QCache<QString, QImage> chromes(8 * 1024);
    return chromes;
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

void WindowCapturePickerCard::setThumbnail(const QImage& thumbnail, const QImage& cardThumbnail)
{
    item_.thumbnail = thumbnail;
    item_.cardThumbnail = cardThumbnail;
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
    const qreal ratio = devicePixelRatioF();
    // Everything but the thumbnail and the spinner is drawn once per size and hover state, and
    // kept for the cards of later openings that show the same window the same way.
    if (chrome_.isNull() || chromeFor_ != size() || chromeHovering_ != hovering_
        || chrome_.devicePixelRatio() != ratio) {
        const size_t icon = item_.icon.isNull()
            ? 0
            : qHash(QByteArrayView(reinterpret_cast<const char*>(item_.icon.constBits()), item_.icon.sizeInBytes()));
        const QString key = item_.displayName + QLatin1Char('\n') + item_.appName + QLatin1Char('\n')
            + item_.sizeLabel() + QLatin1Char('\n') + QString::number(width()) + QLatin1Char('x')
            + QString::number(height()) + QLatin1Char(' ') + QString::number(hovering_ ? 1 : 0) + QLatin1Char(' ')
            + QString::number(ratio) + QLatin1Char(' ') + QString::number(icon) + QLatin1Char(' ')
            + QString::number(item_.icon.width()) + QLatin1Char('x') + QString::number(item_.icon.height());
        if (const QImage* kept = keptChromes().object(key)) {
            chrome_ = *kept;
        } else {
            chrome_ = QImage((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
            chrome_.setDevicePixelRatio(ratio);
            chrome_.fill(Qt::transparent);
            QPainter chrome(&chrome_);
            paintChrome(chrome);
            chrome.end();
            keptChromes().insert(key, new QImage(chrome_), int(chrome_.sizeInBytes() / 1024));
        }
        chromeFor_ = size();
        chromeHovering_ = hovering_;
    }
    painter.drawImage(0, 0, chrome_);

    // The picture lies 8 points inside the rounded area, clear of its corners: no clipping.
    const QRect area(inset, inset, width() - 2 * inset, thumbnailHeight);
    if (!item_.thumbnail.isNull()) {
        const QRect inner = area.adjusted(8, 8, -8, -8);
        const QImage& made = item_.cardThumbnail;
        if (!made.isNull()) {
            // Made on the worker for the largest card: drawn as it is, or stepped down a little
            // (bilinear) for a narrower card; no scaling of the full preview on the GUI thread.
            const QSizeF size = QSizeF(made.size()).scaled(QSizeF(inner.size()), Qt::KeepAspectRatio);
            if ((size * ratio).toSize() != made.size())
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(QRectF(QPointF(inner.center().x() - size.width() / 2.0 + 0.5,
                                         inner.center().y() - size.height() / 2.0 + 0.5),
                                  size),
                made);
        } else {
            if (shown_.isNull() || shownFor_ != inner.size()) {
                const QSize room = (QSizeF(inner.size()) * ratio).toSize();
                QImage scaled = item_.thumbnail.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
                shown_ = QPixmap::fromImage(std::move(scaled));
                shown_.setDevicePixelRatio(ratio);
                shownFor_ = inner.size();
            }
            const QSizeF size = shown_.deviceIndependentSize();
            painter.drawPixmap(
                QPointF(inner.center().x() - size.width() / 2.0 + 0.5, inner.center().y() - size.height() / 2.0 + 0.5),
                shown_);
        }
    } else {
        // A small spinner at 72 % opacity until the thumbnail comes.
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF spinner(area.center().x() - 8, area.center().y() - 8, 16, 16);
        painter.setOpacity(0.72);
        painter.setPen(QPen(white(0.9), 2, Qt::SolidLine, Qt::RoundCap));
        painter.drawArc(spinner, int(-spinnerPhase_ * 360 * 16), 270 * 16);
        painter.setOpacity(1);
    }
}

void WindowCapturePickerCard::paintChrome(QPainter& painter) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.fillPath(rounded(card, 10), white(hovering_ ? 0.105 : 0.065));
    painter.setPen(QPen(hovering_ ? QColor::fromRgbF(0.66f, 0.47f, 1.0f, 0.82f) : white(0.09), 1));
    painter.drawPath(rounded(card, 10));

    const QRect area(inset, inset, width() - 2 * inset, thumbnailHeight);
    painter.fillPath(rounded(area, 7), QColor::fromRgbF(0, 0, 0, 0.3f));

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
