#include "StatusItem/TrayLogoIcon.h"

#include "CapturePanel/LogoCursorTracker.h"
#include "CapturePanel/LogoTiming.h"
#include "CapturePanel/OctopusAnimator.h"
#include "CapturePanel/QuorlinHeaderLogo.h"

#include <QPainter>
#include <QPixmap>
#include <QPointer>

TrayLogoIcon::TrayLogoIcon(std::shared_ptr<LogoTiming> timing, QObject* parent)
    : QObject(parent)
    , timing_(timing ? std::move(timing) : LogoTiming::system())
    , animator_(new OctopusAnimator(timing_, this))
    , tracker_(new LogoCursorTracker(
          QuorlinHeaderLogo::insetMarginForSize(logoSize), CursorReferenceMode::cursorScreenMenuBar, timing_, this))
{
    // The icon shows at most one frame per repaint interval: steps in between would only wake us.
    animator_->setStepInterval(minimumRepaintInterval);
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
}

QIcon TrayLogoIcon::icon() const
{
    QuorlinHeaderLogo::Appearance appearance;
    appearance.size = logoSize;
    appearance.tint = QColor(Qt::white);
    appearance.staticBody = true;
    appearance.frame = animator_->frame();
    appearance.pointerPupil = tracker_->pupilOffset();
    QIcon icon;
    for (const int pixels : { 22, 44 }) {
        QPixmap pixmap(pixels, pixels);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        QuorlinHeaderLogo::paintLogo(painter, QRectF(0, 0, pixels, pixels), appearance);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

void TrayLogoIcon::changed()
{
    if (!running_ || pending_)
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
    lastRepaint_ = timing_->now();
    ++repaints_;
    emit iconChanged(icon());
}
