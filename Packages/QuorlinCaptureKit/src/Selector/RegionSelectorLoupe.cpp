#include <QuorlinCaptureKit/Selector/RegionSelectorLoupe.h>

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal lensSpan = RegionSelectorLoupe::loupeDiameter / RegionSelectorLoupe::zoomFactor; // 15 points

QColor loupeWhite(qreal alpha)
{
    return QColor::fromRgbF(1, 1, 1, float(alpha));
}

QColor loupeBlack(qreal alpha)
{
    return QColor::fromRgbF(0, 0, 0, float(alpha));
}

QFont infoFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(11);
    font.setWeight(QFont::Medium);
    return font;
}

} // namespace

RegionSelectorLoupe::RegionSelectorLoupe(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(-overhang, 0, int(loupeDiameter) + 2 * overhang, int(totalHeight));
    hide();
}

void RegionSelectorLoupe::setSourceImage(const QImage& image)
{
    // One copy in a fixed 32-bit layout; every pointer move then reads a single pixel of it.
    source_ = image.isNull() ? QImage() : image.convertToFormat(QImage::Format_RGB32);
    updateSample();
    update();
}

void RegionSelectorLoupe::setScreenPointSize(const QSizeF& size)
{
    if (size == screenPointSize_)
        return;
    screenPointSize_ = size;
    updateSample();
    update();
}

void RegionSelectorLoupe::setCursorLocal(const QPointF& point)
{
    if (point == cursorLocal_)
        return;
    cursorLocal_ = point;
    updateSample();
    update();
}

void RegionSelectorLoupe::setActive(bool active)
{
    active_ = active;
    setVisible(active);
}

void RegionSelectorLoupe::setLoupeFrame(const QPointF& topLeft)
{
    move(int(std::round(topLeft.x())) - overhang, int(std::round(topLeft.y())));
}

QRectF RegionSelectorLoupe::loupeFrame() const
{
    return QRectF(x() + overhang, y(), loupeDiameter, totalHeight);
}

void RegionSelectorLoupe::updateSample()
{
    const qreal width = screenPointSize_.width();
    const qreal height = screenPointSize_.height();
    if (width <= 0 || height <= 0)
        return;
    if (source_.isNull()) {
        pixelCoord_ = QPoint(std::clamp(int(std::floor(cursorLocal_.x())), 0, int(std::floor(width)) - 1),
            std::clamp(int(std::floor(cursorLocal_.y())), 0, int(std::floor(height)) - 1));
        currentHex_ = QString::fromLatin1(placeholderHex);
        return;
    }
    const qreal u = std::clamp(cursorLocal_.x() / width, 0.0, 1.0);
    const qreal v = std::clamp(cursorLocal_.y() / height, 0.0, 1.0);
    const int column = std::clamp(int(u * source_.width()), 0, source_.width() - 1);
    const int row = std::clamp(int(v * source_.height()), 0, source_.height() - 1);
    pixelCoord_ = QPoint(column, row);
    const QRgb pixel = reinterpret_cast<const QRgb*>(source_.constScanLine(row))[column];
    currentColor_ = QColor(qRed(pixel), qGreen(pixel), qBlue(pixel));
    currentHex_ = QString::asprintf("#%02X%02X%02X", qRed(pixel), qGreen(pixel), qBlue(pixel));
}

QRectF RegionSelectorLoupe::lensRect() const
{
    return QRectF(overhang, 0, loupeDiameter, loupeDiameter);
}

void RegionSelectorLoupe::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF lens = lensRect();
    const qreal width = screenPointSize_.width();
    const qreal height = screenPointSize_.height();
    if (source_.isNull() || width <= 0 || height <= 0) {
        drawFallback(painter, lens);
        drawCrosshair(painter, lens);
        drawInfoBox(painter, lens);
        return;
    }

    painter.save();
    QPainterPath circle;
    circle.addEllipse(lens);
    painter.setClipPath(circle);
    const qreal side = source_.width() / width * lensSpan;
    const qreal u = std::clamp(cursorLocal_.x() / width, 0.0, 1.0);
    const qreal v = std::clamp(cursorLocal_.y() / height, 0.0, 1.0);
    const QRectF wanted(u * source_.width() - side / 2, v * source_.height() - side / 2, side, side);
    const QRectF shown = wanted.intersected(QRectF(source_.rect()));
    if (!shown.isEmpty()) {
        // Hard pixel edges; where the lens reaches past the picture it stays empty.
        const qreal k = loupeDiameter / side;
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.setRenderHint(QPainter::Antialiasing, false);
        const QRectF target(lens.x() + k * (shown.x() - wanted.x()), lens.y() + k * (shown.y() - wanted.y()),
            k * shown.width(), k * shown.height());
        painter.drawImage(target, source_, shown);
    }
    painter.restore();

    painter.setRenderHint(QPainter::Antialiasing);
    drawCrosshair(painter, lens);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 2));
    painter.drawEllipse(lens);
    painter.setPen(QPen(loupeBlack(0.45), 1));
    painter.drawEllipse(lens.adjusted(-1, -1, 1, 1));
    drawInfoBox(painter, lens);
}

void RegionSelectorLoupe::drawFallback(QPainter& painter, const QRectF& lens) const
{
    painter.setBrush(loupeBlack(0.6));
    painter.setPen(QPen(loupeWhite(0.4), 1.5));
    painter.drawEllipse(lens);
}

void RegionSelectorLoupe::drawCrosshair(QPainter& painter, const QRectF& lens) const
{
    // One picture pixel at ten-fold enlargement on a display of this pixel ratio.
    const qreal scale = window() && window()->windowHandle() ? devicePixelRatioF() : 2.0;
    const qreal box = 10.0 / scale;
    const QPointF c = lens.center();
    const QRectF square(c.x() - box / 2, c.y() - box / 2, box, box);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(255, 0, 0), 1.5));
    painter.drawRect(square);
    QColor red(255, 0, 0);
    red.setAlphaF(0.85f);
    painter.setPen(QPen(red, 1));
    painter.drawLine(QPointF(c.x(), lens.top() + 10), QPointF(c.x(), square.top()));
    painter.drawLine(QPointF(c.x(), square.bottom()), QPointF(c.x(), lens.bottom() - 10));
    painter.drawLine(QPointF(lens.left() + 10, c.y()), QPointF(square.left(), c.y()));
    painter.drawLine(QPointF(square.right(), c.y()), QPointF(lens.right() - 10, c.y()));
}

void RegionSelectorLoupe::drawInfoBox(QPainter& painter, const QRectF& lens) const
{
    const QString text = QStringLiteral("%1 \u00D7 %2  %3").arg(pixelCoord_.x()).arg(pixelCoord_.y()).arg(currentHex_);
    const QFont font = infoFont();
    const QFontMetricsF metrics(font);
    const qreal boxWidth = metrics.horizontalAdvance(text) + 32;
    const QRectF box(lens.center().x() - boxWidth / 2, lens.bottom() + infoBoxSpacing, boxWidth, infoBoxHeight);

    // A soft shadow under the box, then the box itself.
    for (int i = 3; i >= 1; --i) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(loupeBlack(0.8 / (i * 4)));
        painter.drawRoundedRect(box.translated(0, 1).adjusted(-i, -i, i, i), 6 + i, 6 + i);
    }
    painter.setBrush(loupeBlack(0.82));
    painter.drawRoundedRect(box, 6, 6);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(loupeWhite(0.28), 0.75));
    painter.drawRoundedRect(box, 6, 6);

    const QRectF swatch(box.left() + 8, box.center().y() - 5, 10, 10);
    painter.setBrush(currentColor_);
    painter.setPen(QPen(loupeWhite(0.35), 0.5));
    painter.drawRoundedRect(swatch, 2, 2);

    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(swatch.right() + 6, box.top(), box.right() - swatch.right() - 6, box.height()),
        Qt::AlignLeft | Qt::AlignVCenter, text);
}
