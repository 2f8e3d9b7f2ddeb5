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
}

TrayLogoIcon::~TrayLogoIcon()
{
    stop();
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
}

// One look of the logo, drawn at whatever size the tray asks for when it asks: a tray draws one
// size per change, so nothing is drawn for sizes it does not show. The picture drawn last is kept:
// the one compared before the icon is sent is the one the tray then draws, copied, not drawn again.
class TrayLogoIconEngine : public QIconEngine {
public:
    TrayLogoIconEngine(const QuorlinHeaderLogo::Appearance& appearance, std::shared_ptr<QSize> trayPixels)
        : appearance_(appearance)
        , trayPixels_(std::move(trayPixels))
    {
    }

    // The logo drawn in a square of this many device pixels.
    QPixmap picture(const QSize& pixels)
    {
        if (pixels.isEmpty())
            return {};
        if (picture_.size() == pixels)
            return picture_;
        QPixmap pixmap(pixels);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        const qreal side = std::min(pixels.width(), pixels.height());
        const QRectF square((pixels.width() - side) / 2, (pixels.height() - side) / 2, side, side);
        QuorlinHeaderLogo::paintLogo(painter, square, appearance_);
        painter.end();
        picture_ = pixmap;
        return pixmap;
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
    QIconEngine* clone() const override { return new TrayLogoIconEngine(appearance_, trayPixels_); }
    QString key() const override { return QStringLiteral("quorlin-logo"); }

private:
    QuorlinHeaderLogo::Appearance appearance_;
    std::shared_ptr<QSize> trayPixels_;
    QPixmap picture_;
};

TrayLogoIcon::Look TrayLogoIcon::look() const
{
    // The pupils keep the aim they show until the pointer asks for a step's worth more.
    QSizeF pointer = tracker_->pupilOffset();
    if (shownLook_) {
        const QSizeF shown = shownLook_->pointerPupil;
        if (std::fabs(pointer.width() - shown.width()) <= pointerPupilStep
            && std::fabs(pointer.height() - shown.height()) <= pointerPupilStep)
            pointer = shown;
    }
    return { animator_->frame().blink, animator_->frame().idlePupil, pointer };
}

QIcon TrayLogoIcon::icon() const
{
    return QIcon(engine());
}

QImage TrayLogoIcon::picture(const QSize& pixels) const
{
    if (!shown_.isNull() && shown_.size() == pixels)
        return shown_;
    const std::unique_ptr<TrayLogoIconEngine> drawn(engine());
    return drawn->picture(pixels).toImage();
}

TrayLogoIconEngine* TrayLogoIcon::engine() const
{
    const Look shown = look();
    QuorlinHeaderLogo::Appearance appearance;
    appearance.size = logoSize;
    appearance.tint = QColor(Qt::white);
    appearance.staticBody = true;
    appearance.frame.blink = shown.blink;
    appearance.frame.idlePupil = shown.idlePupil;
    appearance.pointerPupil = shown.pointerPupil;
    return new TrayLogoIconEngine(appearance, trayPixels_);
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
    if (wait <= 0) {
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
    TrayLogoIconEngine* drawn = engine();
    const QIcon next(drawn);
    const QSize pixels = trayPixels_->isEmpty() ? QSize(comparedPixels, comparedPixels) : *trayPixels_;
    QImage picture = drawn->picture(pixels).toImage();
    if (picture == shown_)
        return;
    shown_ = std::move(picture);
    lastRepaint_ = timing_->now();
    ++repaints_;
    emit iconChanged(next);
}
