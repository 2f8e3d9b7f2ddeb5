#include "CapturePanel/LogoCursorTracker.h"

#include "CapturePanel/LogoPointerFeed.h"
#include "CapturePanel/LogoTiming.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>

LogoCursorTracker::LogoCursorTracker(
    double insetMargin, CursorReferenceMode referenceMode, std::shared_ptr<LogoTiming> timing, QObject* parent)
    : QObject(parent)
    , timing_(timing ? std::move(timing) : LogoTiming::system())
    , insetMargin_(insetMargin)
    , referenceMode_(referenceMode)
{
}

LogoCursorTracker::~LogoCursorTracker()
{
    stop();
    if (animationWork_)
        timing_->cancel(*animationWork_);
}

void LogoCursorTracker::attach(QWidget* view)
{
    view_ = view;
    viewless_ = false;
    install();
    update(QCursor::pos());
}

void LogoCursorTracker::attachWithoutView()
{
    view_ = nullptr;
    viewless_ = true;
    install();
    update(QCursor::pos());
}

void LogoCursorTracker::install()
{
    if (watchedWindow_)
        watchedWindow_->removeEventFilter(this);
    watchedWindow_ = view_ ? view_->window() : nullptr;
    if (watchedWindow_)
        watchedWindow_->installEventFilter(this);
    if (!tracking_) {
        feed_ = connect(&LogoPointerFeed::shared(), &LogoPointerFeed::moved, this, &LogoCursorTracker::update);
        tracking_ = true;
    }
}

void LogoCursorTracker::stop()
{
    disconnect(feed_);
    if (watchedWindow_)
        watchedWindow_->removeEventFilter(this);
    watchedWindow_ = nullptr;
    tracking_ = false;
    view_ = nullptr;
    viewless_ = false;
}

bool LogoCursorTracker::eventFilter(QObject* watched, QEvent* event)
{
    if (tracking_ && event->type() == QEvent::MouseMove)
        update(static_cast<QMouseEvent*>(event)->globalPosition());
    // The moves while the window was hidden were passed over: the eyes look at the pointer before
    // the window's first picture, where they would have glided to by then.
    if (tracking_ && event->type() == QEvent::Show && watched == watchedWindow_)
        aim(QCursor::pos(), false);
    return QObject::eventFilter(watched, event);
}

void LogoCursorTracker::update(const QPointF& pointer)
{
    // Nobody sees the eyes of a logo whose window is hidden (a closed panel): its window's showing
    // brings them to the pointer.
    if (!tracking_ || (watchedWindow_ && !watchedWindow_->isVisible()))
        return;
    aim(pointer, true);
}

void LogoCursorTracker::aim(const QPointF& pointer, bool glides)
{
    double nx = 0;
    double ny = 0;
    if (referenceMode_ == CursorReferenceMode::cursorScreenMenuBar) {
        if (!viewless_ && (!view_ || !view_->window() || !view_->window()->windowHandle())) {
            setPupil({ 0, 0 }, false);
            return;
        }
        const std::optional<QRect> screen = screenAt(pointer);
        if (!screen) {
            setPupil({ 0, 0 }, false);
            return;
        }
        const QRectF frame(*screen);
        const QPointF anchor(frame.center().x(), frame.top() + menuBarAnchorDrop);
        nx = (pointer.x() - anchor.x()) / std::max(frame.width() / 2, 1.0);
        ny = (pointer.y() - anchor.y()) / std::max(frame.height(), 1.0);
    } else {
        if (!view_ || !view_->window() || !view_->window()->windowHandle()) {
            setPupil({ 0, 0 }, false);
            return;
        }
        const QRectF window = QRectF(view_->window()->frameGeometry())
                                  .adjusted(-insetMargin_, -insetMargin_, insetMargin_, insetMargin_);
        if (!window.contains(pointer)) {
            setPupil({ 0, 0 }, glides);
            return;
        }
        const QRectF rect(QPointF(view_->mapToGlobal(QPoint(0, 0))), QSizeF(view_->size()));
        nx = (pointer.x() - rect.center().x()) / (std::max(rect.width(), 1.0) / 2);
        ny = (pointer.y() - rect.center().y()) / (std::max(rect.height(), 1.0) / 2);
    }
    // Measured downwards, so a pointer above the anchor lifts the pupils.
    nx = std::clamp(nx, -1.0, 1.0);
    ny = std::clamp(ny, -1.0, 1.0);
    setPupil({ maximumX * nx, maximumY * ny }, false);
}

std::optional<QRect> LogoCursorTracker::screenAt(const QPointF& pointer) const
{
    // Qt's screens are looked at in place: a list of their frames made at each move would be one
    // allocation more a frame while the pointer moves.
    if (!screens_) {
        for (const QScreen* screen : QGuiApplication::screens()) {
            if (QRectF(screen->geometry()).contains(pointer))
                return screen->geometry();
        }
        return std::nullopt;
    }
    for (const QRect& frame : screens_()) {
        if (QRectF(frame).contains(pointer))
            return frame;
    }
    return std::nullopt;
}

void LogoCursorTracker::setPupil(const QSizeF& target, bool animated)
{
    if (std::fabs(target.width() - pupilOffset_.width()) <= publishThreshold
        && std::fabs(target.height() - pupilOffset_.height()) <= publishThreshold)
        return;
    if (!animated) {
        tweenX_.reset();
        tweenY_.reset();
        pupilOffset_ = target;
        emit pupilOffsetChanged();
        return;
    }
    const double now = timing_->now();
    const auto easeOut = [](double s) { return LogoEasing::easeOut(s / returnSeconds); };
    tweenX_ = LogoTween { pupilOffset_.width(), target.width(), now, returnSeconds, easeOut };
    tweenY_ = LogoTween { pupilOffset_.height(), target.height(), now, returnSeconds, easeOut };
    if (!animationWork_)
        stepAnimation();
}

void LogoCursorTracker::stepAnimation()
{
    animationWork_.reset();
    if (!tweenX_ || !tweenY_)
        return;
    const double now = timing_->now();
    pupilOffset_ = QSizeF(tweenX_->valueAt(now), tweenY_->valueAt(now));
    emit pupilOffsetChanged();
    if (tweenX_->isFinished(now)) {
        tweenX_.reset();
        tweenY_.reset();
        return;
    }
    QPointer<LogoCursorTracker> self(this);
    animationWork_ = timing_->schedule(stepInterval_, [self] {
        if (self)
            self->stepAnimation();
    });
}
