#include "StatusItem/TrayLogoIcon.h"

#include "CapturePanel/LogoCursorTracker.h"
#include "CapturePanel/LogoTiming.h"
#include "CapturePanel/OctopusAnimator.h"
#include "CapturePanel/QuorlinHeaderLogo.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QPointer>

#include <algorithm>
#include <cmath>

TrayLogoIcon::TrayLogoIcon(std::shared_ptr<LogoTiming> timing, QObject* parent)
    : QObject(parent)
    , timing_(timing ? std::move(timing) : LogoTiming::system())
    , animator_(new OctopusAnimator(timing_, this))
    , tracker_(new LogoCursorTracker(
          QuorlinHeaderLogo::insetMarginForSize(logoSize), CursorReferenceMode::cursorScreenMenuBar, timing_, this))
    , trayPixels_(std::make_shared<QSize>())
{
    // The icon shows at most one frame per repaint interval: steps in between would only wake us.
    // The still body shows no twitch, so none is run.
    animator_->setStepInterval(animationStepInterval);
    animator_->setShowsTwitch(false);
    tracker_->setStepInterval(minimumRepaintInterval);
    connect(animator_, &OctopusAnimator::frameChanged, this, &TrayLogoIcon::changed);
    connect(tracker_, &LogoCursorTracker::pupilOffsetChanged, this, &TrayLogoIcon::changed);
    animator_->setShowsAsNow([this](const OctopusFrame& frame) { return showsAsNow(frame); });
}

TrayLogoIcon::~TrayLogoIcon()
{
    stop();
    // The animator, a child, goes after this object's members: it asks nothing more of them.
    animator_->setShowsAsNow({});
}

void TrayLogoIcon::start()
{
    if (running_)
        return;
    animator_->start(false);
    tracker_->attachWithoutView();
    running_ = true;
    repaint();
}

void TrayLogoIcon::stop()
{
    running_ = false;
    animator_->stop();
    tracker_->stop();
    if (pending_)
        timing_->cancel(*pending_);
    pending_.reset();
    shown_ = QImage();
    shownLook_.reset();
    kept_.clear();
}

namespace {

// How many pictures are kept: the one shown, the one before it (a blink opens onto it) and a
// closed one.
constexpr int keptPictures = 4;
// A wait for the next picture shorter than this is none: the timer that ends it counts whole
// milliseconds.
constexpr double timerResolution = 0.001;

QuorlinHeaderLogo::Appearance appearanceOf(double blink, const QSizeF& idlePupil, const QSizeF& pointerPupil)
{
    QuorlinHeaderLogo::Appearance appearance;
    appearance.size = TrayLogoIcon::logoSize;
    appearance.tint = QColor(Qt::white);
    appearance.staticBody = true;
    appearance.frame.blink = blink;
    appearance.frame.idlePupil = idlePupil;
    appearance.pointerPupil = pointerPupil;
    return appearance;
}

// The logo drawn in a square of this many device pixels.
QImage drawLogo(const QuorlinHeaderLogo::Appearance& appearance, const QSize& pixels)
{
    if (pixels.isEmpty())
        return {};
    // Drawn on a canvas kept for this thread, then copied out: the painter keeps the canvas's raster
    // engine, which a new picture would make and take down again each time.
    thread_local QImage canvas;
    if (canvas.size() != pixels)
        canvas = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        const qreal side = std::min(pixels.width(), pixels.height());
        const QRectF square((pixels.width() - side) / 2, (pixels.height() - side) / 2, side, side);
        QuorlinHeaderLogo::paintLogo(painter, square, appearance);
    }
    return canvas.copy();
}

} // namespace

// One look of the logo, drawn at whatever size the tray asks for when it asks: a tray draws one
// size per change, so nothing is drawn for sizes it does not show. The picture drawn last is kept:
// the one compared before the icon is sent is the one the tray then draws, copied, not drawn again.
class TrayLogoIconEngine : public QIconEngine {
public:
    TrayLogoIconEngine(
        const QuorlinHeaderLogo::Appearance& appearance, std::shared_ptr<QSize> trayPixels, QImage drawn = {})
        : appearance_(appearance)
        , trayPixels_(std::move(trayPixels))
        , picture_(std::move(drawn))
    {
    }

    // The logo drawn in a square of this many device pixels.
    QPixmap picture(const QSize& pixels)
    {
        if (pixels.isEmpty())
            return {};
        if (picture_.size() != pixels)
            picture_ = drawLogo(appearance_, pixels);
        return QPixmap::fromImage(picture_);
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const QTransform& transform = painter->worldTransform();
        if (!transform.isIdentity() && transform.type() > QTransform::TxTranslate) {
            // Scaled or turned: drawn for the painter as it is.
            const qreal side = std::min(rect.width(), rect.height());
            QuorlinHeaderLogo::paintLogo(*painter,
                QRectF(rect.x() + (rect.width() - side) / 2, rect.y() + (rect.height() - side) / 2, side, side),
                appearance_);
            return;
        }
        const QSize pixels = (QSizeF(rect.size()) * ratio).toSize();
        if (trayPixels_)
            *trayPixels_ = pixels;
        QPixmap drawn = picture(pixels);
        drawn.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect.topLeft(), drawn);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode, QIcon::State, qreal scale) override
    {
        QPixmap pixmap = picture((QSizeF(size) * scale).toSize());
        if (!pixmap.isNull())
            pixmap.setDevicePixelRatio(scale);
        return pixmap;
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return { QSize(22, 22), QSize(44, 44) }; }
    QIconEngine* clone() const override { return new TrayLogoIconEngine(appearance_, trayPixels_, picture_); }
    QString key() const override { return QStringLiteral("quorlin-logo"); }

private:
    QuorlinHeaderLogo::Appearance appearance_;
    std::shared_ptr<QSize> trayPixels_;
    QImage picture_;
};

TrayLogoIcon::Look TrayLogoIcon::look() const
{
    return look(animator_->frame());
}

TrayLogoIcon::Look TrayLogoIcon::look(const OctopusFrame& frame) const
{
    // The pupils keep the aim they show until the pointer asks for a step's worth more.
    QSizeF pointer = tracker_->pupilOffset();
    if (shownLook_) {
        const QSizeF shown = shownLook_->pointerPupil;
        if (std::fabs(pointer.width() - shown.width()) <= pointerPupilStep
            && std::fabs(pointer.height() - shown.height()) <= pointerPupilStep)
            pointer = shown;
    }
    return { frame.blink, frame.idlePupil, pointer };
}

QImage TrayLogoIcon::pictureOf(const Look& shown, const QSize& pixels) const
{
    if (pixels.isEmpty())
        return {};
    // Closed eyes show no pupils: one picture, wherever they aimed.
    Look key = shown;
    if (1 - key.blink <= QuorlinHeaderLogo::pupilsShowBeyondOpening) {
        key.idlePupil = QSizeF();
        key.pointerPupil = QSizeF();
    }
    for (qsizetype i = 0; i < kept_.size(); ++i) {
        if (kept_[i].look == key && kept_[i].picture.size() == pixels) {
            if (i > 0)
                kept_.move(i, 0);
            return kept_.first().picture;
        }
    }
    QImage picture = drawLogo(appearanceOf(shown.blink, shown.idlePupil, shown.pointerPupil), pixels);
    kept_.prepend({ key, picture });
    if (kept_.size() > keptPictures)
        kept_.removeLast();
    return picture;
}

QSize TrayLogoIcon::comparedSize() const
{
    return trayPixels_->isEmpty() ? QSize(comparedPixels, comparedPixels) : *trayPixels_;
}

bool TrayLogoIcon::showsAsNow(const OctopusFrame& frame) const
{
    // A picture on its way (the pointer turned the eyes) is not the one shown.
    if (!running_ || pending_ || !shownLook_ || shown_.isNull())
        return false;
    const Look next = look(frame);
    return next == *shownLook_ || pictureOf(next, comparedSize()) == shown_;
}

QIcon TrayLogoIcon::icon() const
{
    const Look shown = look();
    return QIcon(new TrayLogoIconEngine(appearanceOf(shown.blink, shown.idlePupil, shown.pointerPupil), trayPixels_));
}

QImage TrayLogoIcon::picture(const QSize& pixels) const
{
    if (!shown_.isNull() && shown_.size() == pixels)
        return shown_;
    return pictureOf(look(), pixels);
}

void TrayLogoIcon::changed()
{
    if (!running_ || pending_)
        return;
    // Nothing the tray shows changed: no picture, and no timer to wait for one.
    if (shownLook_ && *shownLook_ == look())
        return;
    const double now = timing_->now();
    const double wait = lastRepaint_ ? std::max(0.0, *lastRepaint_ + minimumRepaintInterval - now) : 0.0;
    if (wait < timerResolution) {
        repaint();
        return;
    }
    QPointer<TrayLogoIcon> self(this);
    pending_ = timing_->schedule(wait, [self] {
        if (!self)
            return;
        self->pending_.reset();
        if (self->running_)
            self->repaint();
    });
}

void TrayLogoIcon::repaint()
{
    shownLook_ = look();
    const QImage picture = pictureOf(*shownLook_, comparedSize());
    if (picture == shown_)
        return;
    shown_ = picture;
    lastRepaint_ = timing_->now();
    ++repaints_;
    // The mascot's steps due before the tray's next picture run with it.
    animator_->holdStepsUntil(*lastRepaint_ + minimumRepaintInterval);
    emit iconChanged(QIcon(new TrayLogoIconEngine(
        appearanceOf(shownLook_->blink, shownLook_->idlePupil, shownLook_->pointerPupil), trayPixels_, shown_)));
}
