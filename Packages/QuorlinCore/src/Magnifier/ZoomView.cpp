#include "Magnifier/ZoomView.h"

#include "Magnifier/LoupeLens.h"
#include "Magnifier/LoupeOverDesktop.h"
#include "Magnifier/ZoomSettingsProviding.h"
#include "Overlay/OverlaySettingsProviding.h"
#include "Overlay/OverlayView.h"
#include "ViewKit/BandedPainting.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTextLayout>
#include <QTimer>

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

} // namespace

ZoomView::ZoomView(ZoomSettingsProviding* settings, QWidget* parent)
    : QWidget(parent)
    , settings_(settings)
    , refreshTimer_(new QTimer(this))
{
    refreshTimer_->setSingleShot(true);
    refreshTimer_->setTimerType(Qt::PreciseTimer);
    connect(refreshTimer_, &QTimer::timeout, this, &ZoomView::refreshNow);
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
    return ZoomLoupeLayout::make(layoutInput());
}

ZoomLoupeLayout::Kind ZoomView::layoutKind() const
{
    return ZoomLoupeLayout::kindOf(layoutInput());
}

ZoomLoupeLayout::Input ZoomView::layoutInput() const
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
    return input;
}

void ZoomView::refresh()
{
    const ZoomLoupeLayout current = layout();
    const QRect bounds = current.paintedBounds().toAlignedRect();
    const QRect dirty = bounds | std::exchange(refreshedBounds_, bounds);
    if (!dirty.isEmpty())
        update(dirty);
    if (!tracksPaintedRegion_) {
        emit refreshed();
        return;
    }
    QRegion region = current.paintedRegion();
    if (region != paintedRegion_) {
        paintedRegion_ = region;
        emit paintedRegionChanged(paintedRegion_);
    }
    emit refreshed();
}

void ZoomView::setTracksPaintedRegion(bool tracks)
{
    if (tracks == tracksPaintedRegion_)
        return;
    tracksPaintedRegion_ = tracks;
    paintedRegion_ = tracks ? layout().paintedRegion() : QRegion();
}

void ZoomView::setRepaintsPaced(bool paced)
{
    paced_ = paced;
    if (!paced && refreshTimer_->isActive())
        refreshNow();
}

void ZoomView::requestRefresh()
{
    if (!paced_ || !isVisible()) {
        refreshNow();
        return;
    }
    const double rate = screen() ? screen()->refreshRate() : 0;
    // Rates outside what displays show are reports of no rate at all.
    const qint64 frame = qint64(std::ceil(1000.0 / (rate >= 24 && rate <= 500 ? rate : 60.0)));
    const qint64 elapsed = sinceRefresh_.isValid() ? sinceRefresh_.elapsed() : frame;
    if (elapsed >= frame - 2) {
        refreshNow();
        return;
    }
    if (refreshTimer_->isActive())
        return;
    // A moving pointer reports again within the frame after this one, and that report refreshes:
    // the timer only brings a pointer that came to rest to its place, half a frame after the
    // frame's end. Waking for the frame's end itself would wake the thread once more a frame.
    refreshTimer_->start(int(frame - elapsed + frame / 2));
}

void ZoomView::refreshNow()
{
    refreshTimer_->stop();
    sinceRefresh_.restart();
    emit aboutToRefresh();
    refresh();
}

void ZoomView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    if (paintsOpaque_) {
        // For an opaque window (Qt paints it where its own pictures cannot go): what it shows
        // there, over the desktop.
        const QRect area = event->rect();
        const qreal ratio = devicePixelRatioF();
        QImage picture(area.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(ratio);
        drawOpaqueWindowPicture(picture, area.topLeft());
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(area.topLeft(), picture);
        return;
    }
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
    // composeLoupe fills the lens's square at (reach, reach) of the picture, clear where the mask
    // does not cover it, and clears the band around it.
    const int reach = int(std::lround(rimReach * ratio));
    const QSize lensSize = mask.size().boundedTo(rim.size() - QSize(reach, reach));
    const LoupeLens::SplitSpans rimSpans = LoupeLens::splitSpans(rim, LoupeLens::visibleSpans(rim), [&](int x, int y) {
        const int lensX = x - reach;
        const int lensY = y - reach;
        if (lensX < 0 || lensY < 0 || lensX >= lensSize.width() || lensY >= lensSize.height())
            return true;
        return mask.constScanLine(lensY)[lensX] == 0;
    });
    LoupeLens::Coverage coverage = LoupeLens::coverageOf(mask);
    std::vector<QRgb> rimCopiedPixels = LoupeLens::packedPixels(rim, rimSpans.copied);
    std::vector<QRgb> rimBlendedPixels = LoupeLens::packedPixels(rim, rimSpans.blended);
    LoupeOverDesktop::Plan overDesktop(rim.size(), QPoint(reach, reach), lensSize, mask, coverage, rim, rimSpans);
    pieces_.push_back(LoupePieces { size, offset, ratio, std::move(mask), std::move(coverage), std::move(rim), rimSpans,
        std::move(rimCopiedPixels), std::move(rimBlendedPixels), std::move(overDesktop) });
    return pieces_.back();
}

ZoomView::LoupePicturePlace ZoomView::loupePicturePlace(const ZoomLoupeLayout& layout, qreal ratio)
{
    const QRect box = layout.loupeRect.toAlignedRect();
    return LoupePicturePlace { (box.size() + QSize(2 * rimReach, 2 * rimReach)) * ratio,
        box.topLeft() - QPoint(rimReach, rimReach) };
}

void ZoomView::drawLoupe(QPainter& painter, const ZoomLoupeLayout& layout) const
{
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const LoupePicturePlace place = loupePicturePlace(layout, ratio);
    if (picture_.size() != place.size)
        picture_ = QImage(place.size, QImage::Format_ARGB32_Premultiplied);
    picture_.setDevicePixelRatio(ratio);
    composeLoupe(layout, ratio, picture_);
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    BandedPainting::drawImage(painter, place.corner, picture_);
    painter.restore();
}

void ZoomView::drawWindowPicture(QImage& target, const QPoint& origin, bool holdsLastPicture) const
{
    const ZoomLoupeLayout current = layout();
    const qreal ratio = target.devicePixelRatio();
    if (current.kind == ZoomLoupeLayout::Kind::loupe) {
        // The loupe's picture is composed in place when it lies wholly in the window (it does but
        // at the display's edges); only the band around it is cleared.
        const LoupePicturePlace place = loupePicturePlace(current, ratio);
        const QPointF exact = QPointF(place.corner - origin) * ratio;
        const QRect inTarget(QPoint(int(std::lround(exact.x())), int(std::lround(exact.y()))), place.size);
        if (target.rect().contains(inTarget)) {
            // The same picture with the loupe in the same place: its still pixels are there.
            const bool keeps = holdsLastPicture && kept_ && kept_->bits == target.constBits()
                && kept_->stride == target.bytesPerLine() && kept_->pictureSize == target.size()
                && kept_->inPicture == inTarget;
            if (!keeps) {
                kept_.reset();
                const int width = target.width();
                for (int y = 0; y < target.height(); ++y) {
                    auto* line = reinterpret_cast<QRgb*>(target.scanLine(y));
                    if (y < inTarget.top() || y > inTarget.bottom()) {
                        std::fill(line, line + width, QRgb(0));
                        continue;
                    }
                    std::fill(line, line + inTarget.left(), QRgb(0));
                    std::fill(line + inTarget.right() + 1, line + width, QRgb(0));
                }
            }
            QImage picture(target.scanLine(inTarget.top()) + qsizetype(inTarget.left()) * 4, inTarget.width(),
                inTarget.height(), target.bytesPerLine(), QImage::Format_ARGB32_Premultiplied);
            picture.setDevicePixelRatio(ratio);
            composeLoupe(current, ratio, picture, &kept_);
            if (kept_) {
                kept_->bits = target.constBits();
                kept_->stride = target.bytesPerLine();
                kept_->pictureSize = target.size();
                kept_->inPicture = inTarget;
            }
            return;
        }
    }
    kept_.reset();
    target.fill(Qt::transparent);
    if (current.kind == ZoomLoupeLayout::Kind::nothing)
        return;
    QPainter painter(&target);
    painter.translate(-origin);
    if (current.kind == ZoomLoupeLayout::Kind::loupe)
        drawLoupe(painter, current);
    else
        drawCenterBox(painter, current);
}

void ZoomView::drawOpaqueWindowPicture(QImage& target, const QPoint& origin) const
{
    const ZoomLoupeLayout current = layout();
    const qreal ratio = target.devicePixelRatio();
    if (current.kind == ZoomLoupeLayout::Kind::loupe) {
        // The loupe's place as drawWindowPicture puts it: on the nearest device pixel where it lies
        // wholly in the window, else where the painter puts it, the same place where that falls on
        // a device pixel (it always does at one or two device pixels a pixel).
        const LoupePicturePlace place = loupePicturePlace(current, ratio);
        const QPointF exact = QPointF(place.corner - origin) * ratio;
        const QPoint at(int(std::lround(exact.x())), int(std::lround(exact.y())));
        if (target.rect().contains(QRect(at, place.size)) || (exact.x() == at.x() && exact.y() == at.y())) {
            drawLoupeOverDesktop(current, target, at, origin, place);
            return;
        }
    }
    if (windowPicture_.size() != target.size() || windowPicture_.format() != QImage::Format_ARGB32_Premultiplied)
        windowPicture_ = QImage(target.size(), QImage::Format_ARGB32_Premultiplied);
    windowPicture_.setDevicePixelRatio(ratio);
    drawWindowPicture(windowPicture_, origin);
    if (carriedHalo_ && current.kind == ZoomLoupeLayout::Kind::loupe) {
        QPainter painter(&windowPicture_);
        painter.translate(-origin);
        OverlayView::paintHalo(painter, *carriedHalo_, QSizeF(size()), cursorLocal_, true);
    }
    const LoupeOverDesktop::Desktop& beneath
        = desktopBeneath(target, origin, current.kind != ZoomLoupeLayout::Kind::loupe);
    const int width = target.width();
    for (int y = 0; y < target.height(); ++y) {
        auto* out = reinterpret_cast<QRgb*>(target.scanLine(y));
        beneath.copy(y, out, 0, width);
        LoupeLens::drawOver(out, reinterpret_cast<const QRgb*>(windowPicture_.constScanLine(y)), out, width);
    }
}

void ZoomView::drawLoupeOverDesktop(const ZoomLoupeLayout& layout, QImage& target, const QPoint& at,
    const QPoint& origin, const LoupePicturePlace& place) const
{
    const qreal ratio = target.devicePixelRatio();
    const LoupeParts parts = loupeParts(layout, ratio, place.size);
    const LoupePieces& pieces = *parts.pieces;
    const LabelPicture& label = *parts.label;
    if (lens_)
        lens_->reset(parts.lensSize.width(), parts.sourceInLens, parts.source, parts.ground);
    else
        lens_.emplace(parts.lensSize.width(), parts.sourceInLens, parts.source, parts.ground);
    // Over the lens and the rim, as composeLoupe puts it: the label, then the halo around the
    // pointer.
    LoupeOverDesktop::Layer layers[2] = { { &label.spans, label.pixels.data(), parts.labelAt } };
    size_t layerCount = 1;
    if (carriedHalo_ && cursorOnScreen_) {
        const HaloPicture& halo = haloPicture(ratio);
        const QPointF centre(cursorLocal_.x(), height() - cursorLocal_.y());
        const QPoint pixel(int(std::floor(centre.x())), int(std::floor(centre.y())));
        const QPointF inPicture = QPointF(pixel + halo.fromPixel - place.corner) * ratio;
        layers[layerCount++] = LoupeOverDesktop::Layer { &halo.spans, halo.pixels.data(),
            QPoint(int(std::lround(inPicture.x())), int(std::lround(inPicture.y()))) };
    }
    LoupeOverDesktop::draw(
        target, at, pieces.overDesktop, *lens_, std::span(layers, layerCount), desktopBeneath(target, origin, false));
}

const LoupeOverDesktop::Desktop& ZoomView::desktopBeneath(
    const QImage& target, const QPoint& origin, bool overBlack) const
{
    LoupeOverDesktop::Desktop& beneath = desktop_;
    beneath.frame = nullptr;
    if (overBlack || frameImage_.isNull() || frameArea_.isEmpty() || width() <= 0 || height() <= 0)
        return beneath;
    beneath.frame = frameImage_.constBits();
    beneath.stride = frameImage_.bytesPerLine();
    // Each device pixel of the window takes the frame pixel under its centre, the nearest one
    // where the frame does not reach.
    const qreal ratio = target.devicePixelRatio() > 0 ? target.devicePixelRatio() : 1.0;
    const qreal scaleX = qreal(frameSize_.width()) / width();
    const qreal scaleY = qreal(frameSize_.height()) / height();
    const auto frameIndex
        = [](qreal place, int first, int count) { return std::clamp(int(std::floor(place)) - first, 0, count - 1); };
    // A frame of the display's size at one device pixel a pixel (the usual case) needs no
    // floating point: each pixel's centre is its own column and row plus a half.
    const bool oneToOne = ratio == 1 && scaleX == 1 && scaleY == 1;
    beneath.columns.resize(size_t(std::max(0, target.width())));
    for (int x = 0; x < target.width(); ++x) {
        beneath.columns[size_t(x)] = oneToOne
            ? std::clamp(origin.x() + x - frameArea_.left(), 0, frameImage_.width() - 1)
            : frameIndex((origin.x() + (x + 0.5) / ratio) * scaleX, frameArea_.left(), frameImage_.width());
    }
    beneath.rows.resize(size_t(std::max(0, target.height())));
    for (int y = 0; y < target.height(); ++y) {
        beneath.rows[size_t(y)] = oneToOne
            ? std::clamp(origin.y() + y - frameArea_.top(), 0, frameImage_.height() - 1)
            : frameIndex((origin.y() + (y + 0.5) / ratio) * scaleY, frameArea_.top(), frameImage_.height());
    }
    // One frame pixel a window pixel, the frame holding the whole row: plain copies. Every column
    // is looked at: where the window's pixel centres fall on the frame's pixel edges (a window
    // between device pixels), rounding may take a pixel twice and skip one within the row.
    const std::vector<int>& columns = beneath.columns;
    beneath.straight = !columns.empty()
        && std::adjacent_find(columns.begin(), columns.end(), [](int a, int b) { return b != a + 1; }) == columns.end();
    return beneath;
}

ZoomView::LoupeParts ZoomView::loupeParts(const ZoomLoupeLayout& layout, qreal ratio, const QSize& pictureSize) const
{
    LoupeParts parts;
    const QRectF& loupe = layout.loupeRect;
    const QRect box = loupe.toAlignedRect();
    // The circle's place within its first pixel, to half a pixel: finer differences do not
    // show, and the pieces are drawn again only when it really moves within the pixel grid.
    const QPointF exact = loupe.topLeft() - box.topLeft();
    parts.offset = QPointF(std::round(exact.x() * 2) / 2, std::round(exact.y() * 2) / 2);
    parts.pieces = &loupePieces(box.size(), loupe.size(), parts.offset, ratio);

    const QPoint corner = box.topLeft() - QPoint(rimReach, rimReach);
    const QPoint pillCorner(int(std::floor(layout.pillRect.left())), int(std::floor(layout.pillRect.top())));
    const QPointF exactPill = layout.pillRect.topLeft() - QPointF(pillCorner);
    parts.pillOffset = QPointF(std::round(exactPill.x() * 2) / 2, std::round(exactPill.y() * 2) / 2);
    parts.label = &labelPicture(layout, parts.pillOffset, ratio);
    const QPointF labelExact = QPointF(pillCorner - corner) * ratio;
    parts.labelAt = QPoint(int(std::lround(labelExact.x())), int(std::lround(labelExact.y())));

    // Where the display ends, the loupe shows a dark fill; the crop goes over it in its place, and
    // the square is cut round. The picture may show only part of the frame: the part of the crop
    // it holds goes in its place inside the crop's target.
    parts.reach = int(std::lround(rimReach * ratio));
    parts.lensSize = (box.size() * ratio).boundedTo(pictureSize - QSize(parts.reach, parts.reach));
    const QRect crop = cropHeldByFrame(layout.crop);
    const QRect held = crop & frameArea_;
    if (!held.isEmpty()) {
        const QRectF& target = layout.cropTarget;
        const qreal sx = target.width() / crop.width();
        const qreal sy = target.height() / crop.height();
        const QRectF heldTarget(target.left() + (held.left() - crop.left()) * sx,
            target.top() + (held.top() - crop.top()) * sy, held.width() * sx, held.height() * sy);
        const QRectF inLens = heldTarget.translated(-box.topLeft());
        parts.sourceInLens = QRectF(inLens.topLeft() * ratio, inLens.size() * ratio);
        parts.source = LoupeLens::view(frameImage_, held.translated(-frameArea_.topLeft()));
    }
    parts.ground = qPremultiply(qRgba(0, 0, 0, int(0.35 * 255 + 0.5)));
    return parts;
}

void ZoomView::composeLoupe(
    const ZoomLoupeLayout& layout, qreal ratio, QImage& picture, std::optional<KeptLoupe>* kept) const
{
    const LoupeParts parts = loupeParts(layout, ratio, picture.size());
    const LoupePieces& pieces = *parts.pieces;
    const LabelPicture& label = *parts.label;
    const QSize box = layout.loupeRect.toAlignedRect().size();
    // The rim and the label go over the lens in the same picture, which then replaces what lies
    // under it in one copy.
    const QImage& rim = pieces.rim;
    const int reach = parts.reach;
    const QSize lensSize = parts.lensSize;
    const bool keeps = kept && *kept && (*kept)->box == box && (*kept)->size == layout.loupeRect.size()
        && (*kept)->offset == parts.offset && (*kept)->ratio == ratio && (*kept)->label == label.label
        && (*kept)->pillSize == label.pillSize && (*kept)->pillOffset == parts.pillOffset
        && (*kept)->labelAt == parts.labelAt;
    if (!keeps) {
        // The band around the lens only: the lens fills (and clears) its own square.
        const int width = picture.width();
        for (int y = 0; y < picture.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
            if (y < reach || y >= reach + lensSize.height()) {
                std::fill(line, line + width, QRgb(0));
                continue;
            }
            std::fill(line, line + reach, QRgb(0));
            std::fill(line + std::min(width, reach + lensSize.width()), line + width, QRgb(0));
        }
    }
    QImage lens(picture.scanLine(reach) + qsizetype(reach) * 4, lensSize.width(), lensSize.height(),
        picture.bytesPerLine(), QImage::Format_ARGB32_Premultiplied);

    if (keeps) {
        // Only what moves: the lens within its runs, the rim's spans over it, and the label over
        // its backdrop as it was before the label first went over it.
        const KeptLoupe& still = **kept;
        LoupeLens::fill(lens, pieces.mask, parts.sourceInLens, parts.source, parts.ground, &still.runs,
            LoupeLens::Outside::leftAsIs);
        LoupeLens::copyOver(picture, rim, QPoint(0, 0), still.rimCopied);
        LoupeLens::blendPacked(picture, pieces.rimBlendedPixels, QPoint(0, 0), pieces.rimSpans.blended);
        uchar* const bits = picture.bits();
        const qsizetype stride = picture.bytesPerLine();
        const QRgb* backdrop = still.backdropPixels.data();
        for (const LoupeLens::Span& span : still.backdrop) {
            auto* to = reinterpret_cast<QRgb*>(bits + qsizetype(span.row) * stride);
            std::copy(backdrop, backdrop + (span.end - span.first), to + span.first);
            backdrop += span.end - span.first;
        }
        LoupeLens::blendOver(picture, label.image, parts.labelAt, label.spans);
        return;
    }

    LoupeLens::fill(lens, pieces.mask, parts.sourceInLens, parts.source, parts.ground, &pieces.coverage);
    LoupeLens::copyOver(picture, rim, QPoint(0, 0), pieces.rimSpans.copied);
    LoupeLens::blendPacked(picture, pieces.rimBlendedPixels, QPoint(0, 0), pieces.rimSpans.blended);
    if (kept)
        *kept = keptLoupe(box, pieces, label, parts.labelAt, reach, lensSize, picture);
    LoupeLens::blendOver(picture, label.image, parts.labelAt, label.spans);
}

std::optional<ZoomView::KeptLoupe> ZoomView::keptLoupe(const QSize& box, const LoupePieces& pieces,
    const LabelPicture& label, const QPoint& labelAt, int reach, const QSize& lensSize, const QImage& picture)
{
    const int rows = lensSize.height();
    if (int(pieces.coverage.covered.size()) < rows || int(pieces.coverage.full.size()) < rows)
        return std::nullopt;
    KeptLoupe kept;
    kept.box = box;
    kept.runs.covered.resize(size_t(rows));
    kept.runs.full.resize(size_t(rows));
    // The rim's copied spans come row by row (splitSpans keeps the order of the rows).
    const std::vector<LoupeLens::Span>& copied = pieces.rimSpans.copied;
    size_t rowBegin = 0;
    for (int y = 0; y < rows; ++y) {
        const int row = y + reach;
        while (rowBegin < copied.size() && copied[rowBegin].row < row)
            ++rowBegin;
        size_t rowEnd = rowBegin;
        while (rowEnd < copied.size() && copied[rowEnd].row == row)
            ++rowEnd;
        // Whether the rim's copy covers lens pixel `x` of this row.
        const auto underRim = [&](int x) {
            return std::any_of(copied.begin() + qsizetype(rowBegin), copied.begin() + qsizetype(rowEnd),
                [x = x + reach](const LoupeLens::Span& span) { return x >= span.first && x < span.end; });
        };
        // As the fill cuts the coverage to the lens.
        const LoupeLens::Run covered = pieces.coverage.covered[size_t(y)];
        int first = std::min(covered.first, lensSize.width());
        int end = std::clamp(covered.end, first, lensSize.width());
        while (first < end && underRim(first))
            ++first;
        while (end > first && underRim(end - 1))
            --end;
        kept.runs.covered[size_t(y)] = LoupeLens::Run { first, end };
        kept.runs.full[size_t(y)] = pieces.coverage.full[size_t(y)];
    }
    const auto runOfRow = [&](int row) {
        const int y = row - reach;
        if (y < 0 || y >= rows)
            return LoupeLens::Run { 0, 0 };
        const LoupeLens::Run run = kept.runs.covered[size_t(y)];
        return LoupeLens::Run { run.first + reach, run.end + reach };
    };
    for (const LoupeLens::Span& span : pieces.rimSpans.copied) {
        const LoupeLens::Run run = runOfRow(span.row);
        const int first = std::max(span.first, run.first);
        const int end = std::min(span.end, run.end);
        if (first < end)
            kept.rimCopied.push_back(LoupeLens::Span { span.row, first, end });
    }
    // A blended pixel of the rim needs the lens drawn anew beneath it.
    for (const LoupeLens::Span& span : pieces.rimSpans.blended) {
        const LoupeLens::Run run = runOfRow(span.row);
        if (span.first < run.first || span.end > run.end)
            return std::nullopt;
    }
    for (const LoupeLens::Span& span : label.spans) {
        // As blendOver cuts the label to the picture.
        const int row = labelAt.y() + span.row;
        if (span.row >= label.image.height() || row < 0 || row >= picture.height())
            continue;
        const int first = labelAt.x() + std::max({ span.first, -labelAt.x(), 0 });
        const int end = labelAt.x() + std::min({ span.end, picture.width() - labelAt.x(), label.image.width() });
        if (first >= end)
            continue;
        const LoupeLens::Run run = runOfRow(row);
        const auto keep = [&](int from, int to) {
            if (from >= to)
                return;
            kept.backdrop.push_back(LoupeLens::Span { row, from, to });
            const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(row));
            kept.backdropPixels.insert(kept.backdropPixels.end(), line + from, line + to);
        };
        if (run.first >= run.end) {
            keep(first, end);
        } else {
            keep(first, std::min(end, run.first));
            keep(std::max(first, run.end), end);
        }
    }
    kept.size = pieces.size;
    kept.offset = pieces.offset;
    kept.ratio = pieces.ratio;
    kept.label = label.label;
    kept.pillSize = label.pillSize;
    kept.pillOffset = label.offset;
    kept.labelAt = labelAt;
    return kept;
}

QRect ZoomView::cropHeldByFrame(const QRect& crop) const
{
    // The stream follows the pointer a frame or more behind, longer on a busy machine, and a
    // partial picture may not yet reach the crop's new place. The crop is then taken from the
    // nearest place the picture holds: what the loupe shows lags the pointer until the next
    // picture, where it would otherwise show the dark fill of the display's end over a part of the
    // display that is there.
    if (frameArea_.contains(crop) || crop.width() > frameArea_.width() || crop.height() > frameArea_.height())
        return crop;
    return QRect(QPoint(std::clamp(crop.left(), frameArea_.left(), frameArea_.right() + 1 - crop.width()),
                     std::clamp(crop.top(), frameArea_.top(), frameArea_.bottom() + 1 - crop.height())),
        crop.size());
}

const ZoomView::LabelPicture& ZoomView::labelPicture(
    const ZoomLoupeLayout& layout, const QPointF& offset, qreal ratio) const
{
    const QSizeF pillSize = layout.pillRect.size();
    for (const LabelPicture& picture : labels_) {
        if (picture.label == layout.label && picture.pillSize == pillSize && picture.offset == offset
            && picture.ratio == ratio)
            return picture;
    }
    // One label at a time (the factor changes now and then), at its few places within a pixel.
    if (!labels_.empty() && (labels_.front().label != layout.label || labels_.front().ratio != ratio))
        labels_.clear();
    const QRectF pill(offset, pillSize);
    const QRectF text = layout.labelRect.translated(offset - layout.pillRect.topLeft());
    const QSize box(int(std::ceil(offset.x() + pillSize.width())), int(std::ceil(offset.y() + pillSize.height())));
    QImage image(box * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, int(0.65 * 255 + 0.5)));
    painter.drawRoundedRect(pill, 5, 5);
    painter.setFont(ZoomLoupeLayout::labelFont());
    painter.setPen(Qt::white);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, layout.label);
    painter.end();
    std::vector<LoupeLens::Span> spans = LoupeLens::visibleSpans(image);
    std::vector<QRgb> pixels = LoupeLens::packedPixels(image, spans);
    labels_.push_back(
        LabelPicture { layout.label, pillSize, offset, ratio, std::move(image), std::move(spans), std::move(pixels) });
    return labels_.back();
}

ZoomView::HaloLook ZoomView::haloLookOf(const OverlaySettingsProviding& settings)
{
    return HaloLook { settings.haloRadius(), settings.haloColor().rgba(), settings.haloOpacity() };
}

bool ZoomView::carriedHaloDrawnAsSet() const
{
    return carriedHalo_ && !halos_.empty() && halos_.front().look == haloLookOf(*carriedHalo_);
}

const ZoomView::HaloPicture& ZoomView::haloPicture(qreal ratio) const
{
    const OverlaySettingsProviding& settings = *carriedHalo_;
    const QPointF centre(cursorLocal_.x(), height() - cursorLocal_.y());
    const QPoint pixel(int(std::floor(centre.x())), int(std::floor(centre.y())));
    const QPointF within = centre - QPointF(pixel);
    const HaloLook look = haloLookOf(settings);
    for (const HaloPicture& picture : halos_) {
        if (picture.look == look && picture.ratio == ratio && picture.within == within)
            return picture;
    }
    // One look of the halo at a time, at the few places within a pixel the pointer takes (the
    // pixel's centre, unless a second display's matching point falls between pixels).
    if (halos_.size() >= 4 || (!halos_.empty() && (halos_.front().look != look || halos_.front().ratio != ratio)))
        halos_.clear();
    const QRect bounds = OverlayView::haloBounds(settings, centre, true);
    QImage image(bounds.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.translate(-bounds.topLeft());
        OverlayView::paintHalo(painter, settings, QSizeF(size()), cursorLocal_, true);
    }
    std::vector<LoupeLens::Span> spans = LoupeLens::visibleSpans(image);
    std::vector<QRgb> pixels = LoupeLens::packedPixels(image, spans);
    halos_.push_back(HaloPicture {
        look, ratio, within, bounds.topLeft() - pixel, std::move(image), std::move(spans), std::move(pixels) });
    return halos_.back();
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
