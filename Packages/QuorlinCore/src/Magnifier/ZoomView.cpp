#include "Magnifier/ZoomView.h"

#include "Magnifier/ZoomSettingsProviding.h"
#include "ViewKit/BandedPainting.h"
#include "ViewKit/RepaintPacer.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// How far the loupe's rim reaches beyond its circle.
constexpr int rimReach = 3;

// Centred lines, wrapped to the rectangle's width, 4 apart, from its top; what does not fit is
// cut off.
void drawCentredParagraph(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font)
{
    painter.save();
    painter.setClipRect(rect);
    qreal y = rect.top();
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font);
        QTextOption option(Qt::AlignHCenter);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(rect.width());
            line.setPosition(QPointF(0, y - rect.top()));
            y += line.height() + 4;
        }
        layout.endLayout();
        layout.draw(&painter, rect.topLeft());
    }
    painter.restore();
}

// Two premultiplied pixels mixed, `weight` (0...256) of the second.
inline QRgb mixPixels(QRgb a, QRgb b, uint weight)
{
    const uint inverse = 256 - weight;
    const uint redBlue = ((a & 0xff00ff) * inverse + (b & 0xff00ff) * weight) >> 8;
    const uint alphaGreen = (((a >> 8) & 0xff00ff) * inverse + ((b >> 8) & 0xff00ff) * weight) >> 8;
    return QRgb((redBlue & 0xff00ff) | ((alphaGreen & 0xff00ff) << 8));
}

// Fills `lens` with the round loupe: `source` (a 32-bit picture with opaque or premultiplied
// pixels) scaled into `target` (device pixels of the lens) with bilinear filtering, pixel centres
// mapped to pixel centres, `ground` where the target does not reach, all cut to the coverage of
// `mask`. One pass of plain arithmetic: the painter would hand a scaled, clipped picture of this
// size to worker threads at every move.
void fillLens(QImage& lens, const QImage& mask, const QRectF& target, const QImage& source, QRgb ground)
{
    const int width = lens.width();
    const bool hasSource = !source.isNull() && !target.isEmpty();
    struct Column {
        int x0 = 0;
        int x1 = 0;
        uint weight = 0;
        bool inside = false;
    };
    std::vector<Column> columns(static_cast<size_t>(width));
    const int lastX = hasSource ? source.width() - 1 : 0;
    const int lastY = hasSource ? source.height() - 1 : 0;
    if (hasSource) {
        const qreal scaleX = source.width() / target.width();
        for (int x = 0; x < width; ++x) {
            const qreal centre = x + 0.5;
            Column& column = columns[size_t(x)];
            column.inside = centre >= target.left() && centre < target.right();
            const qreal sx = std::clamp<qreal>((centre - target.left()) * scaleX - 0.5, 0, lastX);
            column.x0 = int(sx);
            column.x1 = std::min(column.x0 + 1, lastX);
            column.weight = uint((sx - column.x0) * 256);
        }
    }
    const qreal scaleY = hasSource ? source.height() / target.height() : 0;
    for (int y = 0, height = lens.height(); y < height; ++y) {
        const uchar* coverage = mask.constScanLine(y);
        auto* out = reinterpret_cast<QRgb*>(lens.scanLine(y));
        const qreal centre = y + 0.5;
        const bool rowInside = hasSource && centre >= target.top() && centre < target.bottom();
        const QRgb* row0 = nullptr;
        const QRgb* row1 = nullptr;
        uint weightY = 0;
        if (rowInside) {
            const qreal sy = std::clamp<qreal>((centre - target.top()) * scaleY - 0.5, 0, lastY);
            const int y0 = int(sy);
            row0 = reinterpret_cast<const QRgb*>(source.constScanLine(y0));
            row1 = reinterpret_cast<const QRgb*>(source.constScanLine(std::min(y0 + 1, lastY)));
            weightY = uint((sy - y0) * 256);
        }
        for (int x = 0; x < width; ++x) {
            const uint a = coverage[x];
            if (a == 0) {
                out[x] = 0;
                continue;
            }
            QRgb pixel = ground;
            const Column& column = columns[size_t(x)];
            if (rowInside && column.inside) {
                pixel = mixPixels(mixPixels(row0[column.x0], row0[column.x1], column.weight),
                    mixPixels(row1[column.x0], row1[column.x1], column.weight), weightY);
            }
            out[x] = a == 255 ? pixel : mixPixels(0, pixel, a + (a >> 7));
        }
    }
}

} // namespace

ZoomView::ZoomView(ZoomSettingsProviding* settings, QWidget* parent)
    : QWidget(parent)
    , settings_(settings)
    , pacer_(new RepaintPacer(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
}

void ZoomView::setFrame(const QImage& image, const QRect& area, const QSize& frameSize)
{
    const bool thirtyTwoBit
        = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32_Premultiplied;
    frameImage_ = thirtyTwoBit || image.isNull() ? image : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    frameArea_ = area;
    frameSize_ = frameSize;
}

ZoomLoupeLayout ZoomView::layout() const
{
    ZoomLoupeLayout::Input input;
    if (settings_) {
        input.zoomFactor = settings_->zoomFactor();
        input.zoomRadius = settings_->zoomRadius();
    }
    input.cursorLocal = cursorLocal_;
    input.cursorOnScreen = cursorOnScreen_;
    input.viewSize = size();
    input.imageSize = frameImage_.isNull() ? QSize() : frameSize_;
    input.errorMessage = errorMessage_;
    return ZoomLoupeLayout::make(input);
}

void ZoomView::refresh()
{
    const ZoomLoupeLayout current = layout();
    const QRect bounds = current.paintedBounds().toAlignedRect();
    const QRect dirty = bounds | std::exchange(refreshedBounds_, bounds);
    if (!dirty.isEmpty())
        pacer_->request(dirty);
    QRegion region = current.paintedRegion();
    if (region != paintedRegion_) {
        paintedRegion_ = region;
        emit paintedRegionChanged(paintedRegion_);
    }
}

void ZoomView::setRepaintsPaced(bool paced)
{
    pacer_->setEnabled(paced);
}

void ZoomView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    BandedPainting::paintInBands(painter, event->region(), [&] {
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(event->rect(), Qt::transparent);
    });
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const ZoomLoupeLayout current = layout();
    switch (current.kind) {
    case ZoomLoupeLayout::Kind::nothing:
        break;
    case ZoomLoupeLayout::Kind::loadingBox:
    case ZoomLoupeLayout::Kind::errorBox:
        drawCenterBox(painter, current);
        break;
    case ZoomLoupeLayout::Kind::loupe:
        drawLoupe(painter, current);
        break;
    }
}

const ZoomView::LoupePieces& ZoomView::loupePieces(
    const QSize& box, const QSizeF& size, const QPointF& offset, qreal ratio) const
{
    if (!pieces_.empty() && (pieces_.front().size != size || pieces_.front().ratio != ratio))
        pieces_.clear();
    for (const LoupePieces& pieces : pieces_) {
        if (pieces.offset == offset && pieces.mask.size() == box * ratio)
            return pieces;
    }
    const QRectF circle(offset, size);
    QImage mask(box * ratio, QImage::Format_Alpha8);
    mask.setDevicePixelRatio(ratio);
    mask.fill(Qt::transparent);
    QPainter maskPainter(&mask);
    maskPainter.setRenderHint(QPainter::Antialiasing);
    maskPainter.setPen(Qt::NoPen);
    maskPainter.setBrush(Qt::white);
    maskPainter.drawEllipse(circle);
    maskPainter.end();

    QImage rim((box + QSize(2 * rimReach, 2 * rimReach)) * ratio, QImage::Format_ARGB32_Premultiplied);
    rim.setDevicePixelRatio(ratio);
    rim.fill(Qt::transparent);
    QPainter rimPainter(&rim);
    rimPainter.setRenderHint(QPainter::Antialiasing);
    rimPainter.setBrush(Qt::NoBrush);
    const QRectF around = circle.translated(rimReach, rimReach);
    rimPainter.setPen(QPen(Qt::white, 3));
    rimPainter.drawEllipse(around);
    rimPainter.setPen(QPen(QColor(0, 0, 0, int(0.5 * 255 + 0.5)), 1));
    rimPainter.drawEllipse(around.adjusted(-2, -2, 2, 2));
    rimPainter.end();
    pieces_.push_back(LoupePieces { size, offset, ratio, std::move(mask), std::move(rim) });
    return pieces_.back();
}

void ZoomView::drawLoupe(QPainter& painter, const ZoomLoupeLayout& layout) const
{
    const QRectF& loupe = layout.loupeRect;
    const QRect box = loupe.toAlignedRect();
    // The circle's place within its first pixel, to half a pixel: finer differences do not
    // show, and the pieces are drawn again only when it really moves within the pixel grid.
    const QPointF exact = loupe.topLeft() - box.topLeft();
    const QPointF offset(std::round(exact.x() * 2) / 2, std::round(exact.y() * 2) / 2);
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const LoupePieces& pieces = loupePieces(box.size(), loupe.size(), offset, ratio);

    // Where the display ends, the loupe shows a dark fill; the crop goes over it in its place, and
    // the square is cut round. The picture may show only part of the frame: the part of the crop
    // it holds goes in its place inside the crop's target.
    if (lens_.size() != box.size() * ratio)
        lens_ = QImage(box.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    QImage& lens = lens_;
    lens.setDevicePixelRatio(ratio);
    const QRect held = layout.crop & frameArea_;
    QRectF heldInLens;
    if (!held.isEmpty()) {
        const QRectF& target = layout.cropTarget;
        const qreal sx = target.width() / layout.crop.width();
        const qreal sy = target.height() / layout.crop.height();
        const QRectF heldTarget(target.left() + (held.left() - layout.crop.left()) * sx,
            target.top() + (held.top() - layout.crop.top()) * sy, held.width() * sx, held.height() * sy);
        const QRectF inLens = heldTarget.translated(-box.topLeft());
        heldInLens = QRectF(inLens.topLeft() * ratio, inLens.size() * ratio);
    }
    fillLens(lens, pieces.mask, heldInLens,
        held.isEmpty() ? QImage() : frameImage_.copy(held.translated(-frameArea_.topLeft())),
        qPremultiply(qRgba(0, 0, 0, int(0.35 * 255 + 0.5))));
    BandedPainting::drawImage(painter, box.topLeft(), lens);
    BandedPainting::drawImage(painter, box.topLeft() - QPoint(rimReach, rimReach), pieces.rim);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, int(0.65 * 255 + 0.5)));
    painter.drawRoundedRect(layout.pillRect, 5, 5);
    painter.setFont(ZoomLoupeLayout::labelFont());
    painter.setPen(Qt::white);
    painter.drawText(layout.labelRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, layout.label);
    painter.restore();
}

void ZoomView::drawCenterBox(QPainter& painter, const ZoomLoupeLayout& layout) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor border = layout.borderColor;
    border.setAlphaF(0.7f);
    painter.setPen(QPen(border, 2));
    painter.setBrush(QColor(0, 0, 0, int(0.85 * 255 + 0.5)));
    painter.drawRoundedRect(layout.box, 16, 16);

    painter.setFont(ZoomLoupeLayout::titleFont());
    painter.setPen(Qt::white);
    painter.drawText(layout.titleRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, layout.title);

    painter.setPen(QColor(255, 255, 255, int(0.8 * 255 + 0.5)));
    drawCentredParagraph(painter, layout.bodyRect, layout.body, ZoomLoupeLayout::bodyFont());
    painter.restore();
}
