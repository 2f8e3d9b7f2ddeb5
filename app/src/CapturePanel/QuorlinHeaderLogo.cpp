#include "CapturePanel/QuorlinHeaderLogo.h"

#include "CapturePanel/BrandMark.h"
#include "CapturePanel/LogoCursorTracker.h"
#include "CapturePanel/LogoTiming.h"
#include "CapturePanel/OctopusAnimator.h"

#include <QuorlinCore/ViewKit/WindowVisibilityObserver.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr qreal margin = 1;

QColor pupilColour()
{
    return QColor::fromRgbF(0.102f, 0.075f, 0.188f);
}

// The painter's scale from the logo's points to device pixels, whatever the rotation.
qreal deviceScale(const QPainter& painter)
{
    const QTransform t = painter.combinedTransform();
    const qreal scale = std::hypot(t.m11(), t.m12());
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    return std::max(scale * ratio, 0.01);
}

// The tinted silhouette without its holes, drawn once for each pixel size and tint: a logo that
// blinks and glances changes only its eyes, and filling the outline's curves costs more than the
// rest of a picture. The last few are kept, for each thread.
QImage tintedSilhouette(const QSize& pixels, qreal scale, double size, const QColor& tint)
{
    struct Kept {
        QSize pixels;
        qreal scale;
        double size;
        QRgb tint;
        QImage image;
    };
    constexpr int keptAtMost = 4;
    thread_local QList<Kept> kept;
    const QRgb rgba = tint.rgba();
    for (const Kept& entry : std::as_const(kept)) {
        if (entry.pixels == pixels && entry.scale == scale && entry.size == size && entry.tint == rgba)
            return entry.image;
    }
    QImage layer(pixels, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter canvas(&layer);
        canvas.setRenderHint(QPainter::Antialiasing);
        canvas.scale(scale, scale);
        BrandMark::paintTemplate(canvas, QRectF(0, 0, size, size), tint);
    }
    kept.prepend({ pixels, scale, size, rgba, layer });
    if (kept.size() > keptAtMost)
        kept.removeLast();
    return layer;
}

} // namespace

QuorlinHeaderLogo::QuorlinHeaderLogo(double size, std::optional<QColor> tint, bool staticBody,
    CursorReferenceMode cursorReferenceMode, QWidget* parent, std::shared_ptr<LogoTiming> timing)
    : QWidget(parent)
    , size_(size)
    , tint_(std::move(tint))
    , staticBody_(staticBody)
    , tracker_(new LogoCursorTracker(insetMarginForSize(size), cursorReferenceMode, timing, this))
    , animator_(new OctopusAnimator(timing, this))
{
    setObjectName(QStringLiteral("QuorlinHeaderLogo"));
    setAccessibleName(QStringLiteral("Quorlin"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(sizeHint());
    connect(animator_, &OctopusAnimator::frameChanged, this, qOverload<>(&QWidget::update));
    connect(tracker_, &LogoCursorTracker::pupilOffsetChanged, this, qOverload<>(&QWidget::update));
    // X11 tells nothing about covered windows: shown and exposed counts as visible.
    visibility_ = new WindowVisibilityObserver(this, [this](bool visible) {
        if (visible)
            animator_->start(!staticBody_);
        else
            animator_->stop();
    });
}

QuorlinHeaderLogo::~QuorlinHeaderLogo()
{
    tracker_->stop();
    animator_->stop();
}

double QuorlinHeaderLogo::insetMarginForSize(double size)
{
    return size >= 34 ? 80 : 4000;
}

QSize QuorlinHeaderLogo::sizeHint() const
{
    const int side = int(std::ceil(size_ + 2 * margin));
    return { side, side };
}

QuorlinHeaderLogo::Appearance QuorlinHeaderLogo::appearance() const
{
    return { size_, tint_, staticBody_, animator_->frame(), tracker_->pupilOffset() };
}

void QuorlinHeaderLogo::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (appeared_)
        return;
    appeared_ = true;
    animator_->start(!staticBody_);
    // Attached once the widget sits in its shown window.
    QPointer<QuorlinHeaderLogo> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->tracker_->attach(self);
    });
}

void QuorlinHeaderLogo::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintLogo(painter, QRectF((width() - size_) / 2, (height() - size_) / 2, size_, size_), appearance());
}

void QuorlinHeaderLogo::paintLogo(QPainter& painter, const QRectF& square, const Appearance& a)
{
    if (a.size <= 0 || square.isEmpty())
        return;
    const double w = a.size;
    const QSizeF pupil(
        a.frame.idlePupil.width() + a.pointerPupil.width(), a.frame.idlePupil.height() + a.pointerPupil.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(square.topLeft());
    painter.scale(square.width() / w, square.height() / w);
    if (!a.staticBody) {
        // Bob, then turn about the top centre.
        painter.translate(0, a.frame.bodyBob);
        painter.translate(w / 2, 0);
        painter.rotate(a.frame.swayDegrees + a.frame.twitchDegrees);
        painter.translate(-w / 2, 0);
    } else {
        painter.translate(w / 2, w / 2);
        painter.scale(staticBodyScale, staticBodyScale);
        painter.translate(-w / 2, -w / 2);
    }
    const QRectF logo(0, 0, w, w);
    if (a.tint) {
        paintPupilHoleLogo(painter, logo, w, *a.tint, pupil, a.frame.blink);
    } else {
        BrandMark::paint(painter, logo);
        paintPupilOverlay(painter, logo, w, pupil, a.frame.blink, Qt::white, pupilColour(), std::nullopt);
    }
    painter.restore();
}

void QuorlinHeaderLogo::paintPupilHoleLogo(
    QPainter& painter, const QRectF& square, double size, const QColor& tint, const QSizeF& pupilOffset, double blink)
{
    // The silhouette goes into a layer of its own, so that erasing the holes shows what lies
    // under the logo rather than clearing it.
    const qreal scale = deviceScale(painter) * square.width() / size;
    const QSize pixels(int(std::ceil(size * scale)), int(std::ceil(size * scale)));
    // The layer the holes are cut into is one kept for this thread, the silhouette's pixels copied
    // in: a layer of its own each time would cost the painter a new raster engine, made and taken
    // down again for every picture (the tray's mascot draws one about every second).
    thread_local QImage layer;
    const QImage silhouette = tintedSilhouette(pixels, scale, size, tint);
    if (layer.size() != silhouette.size() || layer.format() != silhouette.format())
        layer = QImage(silhouette.size(), silhouette.format());
    layer.setDevicePixelRatio(1);
    for (int row = 0; row < layer.height(); ++row)
        std::memcpy(layer.scanLine(row), silhouette.constScanLine(row), size_t(silhouette.bytesPerLine()));
    const double w = size;
    const double h = size;
    const double open = 1 - blink;
    if (open > pupilsShowBeyondOpening) {
        QPainter canvas(&layer);
        canvas.setRenderHint(QPainter::Antialiasing);
        canvas.scale(scale, scale);
        canvas.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        const double r = std::min(std::max(0.055 * w, 1.3), std::max(0.125 * w * 0.5 - 0.25, 0.6));
        const double limitX = std::max(0.06 * w, 0.4);
        const double limitY = std::max(0.045 * h, 0.3);
        const double dx = std::clamp(pupilOffset.width(), -limitX, limitX);
        const double dy = std::clamp(pupilOffset.height(), -limitY, limitY);
        const double y = 0.422 * h + open * dy - open * r;
        canvas.setPen(Qt::NoPen);
        canvas.setBrush(Qt::black);
        canvas.drawEllipse(QRectF(0.4375 * w + dx - r, y, 2 * r, 2 * r * open));
        canvas.drawEllipse(QRectF(0.5625 * w + dx - r, y, 2 * r, 2 * r * open));
    }
    layer.setDevicePixelRatio(scale);
    painter.drawImage(square, layer);
}

void QuorlinHeaderLogo::paintPupilOverlay(QPainter& painter, const QRectF& square, double size, const QSizeF& offset,
    double blink, const QColor& eyeWhite, const QColor& pupil, const std::optional<QColor>& lid)
{
    painter.save();
    painter.translate(square.topLeft());
    painter.scale(square.width() / size, square.height() / size);
    painter.setPen(Qt::NoPen);
    const double w = size;
    const double h = size;
    const double r = std::max(0.085 * w, 2.4);
    const double p = std::max(0.045 * w, 1.3);
    const double open = std::max(1 - blink, 0.0);
    const QColor lidColour = lid.value_or(pupil);
    for (const double cx : { 0.4375 * w, 0.5625 * w }) {
        const double cy = 0.422 * h;
        if (open > 0.05) {
            painter.setBrush(eyeWhite);
            painter.drawEllipse(QRectF(cx - r, cy - r * open, 2 * r, 2 * r * open));
            if (open > pupilsShowBeyondOpening) {
                const double travel = std::max(r - p, 0.0);
                const double dx = std::clamp(offset.width(), -travel, travel);
                const double dy = std::clamp(offset.height(), -travel, travel);
                painter.setBrush(pupil);
                painter.drawEllipse(QRectF(cx + dx - p, cy + open * dy - p * open, 2 * p, 2 * p * open));
            }
        }
        if (blink > 0.35) {
            const double t = std::max(0.32 * r, 0.7);
            QColor bar = lidColour;
            bar.setAlphaF(float(bar.alphaF() * std::min((blink - 0.35) / 0.4, 1.0)));
            painter.setBrush(bar);
            painter.drawRoundedRect(QRectF(cx - 1.95 * r / 2, cy - t / 2, 1.95 * r, t), t / 2, t / 2);
        }
    }
    painter.restore();
}
