#include "CapturePanel/OctopusAnimator.h"

#include "CapturePanel/LogoTiming.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {

// The shortest wait between two steps: a timer's resolution.
constexpr double minimumStep = 0.001;

} // namespace

OctopusAnimator::OctopusAnimator(std::shared_ptr<LogoTiming> timing, QObject* parent)
    : QObject(parent)
    , timing_(timing ? std::move(timing) : LogoTiming::system())
{
    startedAt_ = timing_->now();
}

OctopusAnimator::~OctopusAnimator()
{
    stop();
    cancelWork(animationStepWork_);
}

void OctopusAnimator::start(bool bodyMotion)
{
    if (running_)
        return;
    running_ = true;
    startedAt_ = timing_->now();
    if (bodyMotion)
        scheduleBodyMotion();
    scheduleBlink();
    scheduleWander();
    scheduleTwitch();
}

void OctopusAnimator::stop()
{
    running_ = false;
    cancelWork(displayLink_);
    cancelWork(blinkWork_);
    cancelWork(wanderWork_);
    cancelWork(twitchWork_);
}

void OctopusAnimator::cancelWork(std::optional<quint64>& work)
{
    if (work)
        timing_->cancel(*work);
    work.reset();
}

void OctopusAnimator::pause(double seconds, std::function<void()> fn)
{
    QPointer<OctopusAnimator> self(this);
    timing_->schedule(seconds, [self, fn = std::move(fn)] {
        if (self)
            fn();
    });
}

void OctopusAnimator::scheduleBodyMotion()
{
    QPointer<OctopusAnimator> self(this);
    displayLink_ = timing_->schedule(bodyMotionInterval, [self] {
        if (!self)
            return;
        self->displayLink_.reset();
        self->scheduleBodyMotion();
        self->tick();
    });
}

void OctopusAnimator::tick()
{
    if (!running_)
        return;
    const double t = timing_->now() - startedAt_;
    OctopusFrame next = frame_;
    next.swayDegrees = std::round(std::sin(1.7 * t) * 1.4 * 10) / 10;
    next.bodyBob = std::round(std::sin(2.3 * t + 0.7) * 0.5 * 20) / 20;
    publish(next);
}

void OctopusAnimator::scheduleBlink()
{
    cancelWork(blinkWork_);
    QPointer<OctopusAnimator> self(this);
    blinkWork_ = timing_->schedule(timing_->uniform(2.8, 5.5), [self] {
        if (!self)
            return;
        self->blinkWork_.reset();
        self->runBlinkSequence();
    });
}

void OctopusAnimator::runBlinkSequence()
{
    if (!running_)
        return;
    blinkOnce([this] {
        if (running_ && timing_->uniform(0, 1) < 0.25) {
            pause(0.11, [this] { blinkOnce([this] { scheduleBlink(); }); });
            return;
        }
        scheduleBlink();
    });
}

void OctopusAnimator::blinkOnce(std::function<void()> done)
{
    animate(blinkField, 1, 0.06, [](double s) { return LogoEasing::easeIn(s / 0.06); });
    pause(0.13, [this, done = std::move(done)] {
        if (!running_) {
            done();
            return;
        }
        animate(blinkField, 0, 0.1, [](double s) { return LogoEasing::easeOut(s / 0.1); });
        pause(0.11, done);
    });
}

void OctopusAnimator::scheduleWander()
{
    cancelWork(wanderWork_);
    QPointer<OctopusAnimator> self(this);
    wanderWork_ = timing_->schedule(timing_->uniform(1.5, 3.0), [self] {
        if (!self)
            return;
        self->wanderWork_.reset();
        self->stepWander();
    });
}

void OctopusAnimator::stepWander()
{
    if (!running_)
        return;
    const double x = timing_->uniform(-1.0, 1.0);
    const double y = timing_->uniform(-0.65, 0.65);
    animate(idleXField, x, 0.7, [](double s) { return LogoEasing::easeInOut(s / 0.7); });
    animate(idleYField, y, 0.7, [](double s) { return LogoEasing::easeInOut(s / 0.7); });
    scheduleWander();
}

void OctopusAnimator::scheduleTwitch()
{
    cancelWork(twitchWork_);
    if (!showsTwitch_)
        return;
    QPointer<OctopusAnimator> self(this);
    twitchWork_ = timing_->schedule(timing_->uniform(3.0, 7.0), [self] {
        if (!self)
            return;
        self->twitchWork_.reset();
        self->runTwitch();
    });
}

void OctopusAnimator::runTwitch()
{
    if (!running_)
        return;
    const double sign = timing_->uniform(0, 1) < 0.5 ? -1.0 : 1.0;
    const double magnitude = timing_->uniform(1.5, 2.8);
    animate(twitchField, magnitude * sign, LogoEasing::springSettleSeconds(0.18, 0.55),
        [](double s) { return LogoEasing::spring(s, 0.18, 0.55); });
    pause(0.2, [this] {
        if (!running_)
            return;
        animate(twitchField, 0, LogoEasing::springSettleSeconds(0.32, 0.5),
            [](double s) { return LogoEasing::spring(s, 0.32, 0.5); });
        scheduleTwitch();
    });
}

double OctopusAnimator::value(Field field) const
{
    switch (field) {
    case blinkField:
        return frame_.blink;
    case idleXField:
        return frame_.idlePupil.width();
    case idleYField:
        return frame_.idlePupil.height();
    case twitchField:
        return frame_.twitchDegrees;
    case fieldCount:
        break;
    }
    return 0;
}

void OctopusAnimator::setValue(OctopusFrame& frame, Field field, double value) const
{
    switch (field) {
    case blinkField:
        frame.blink = value;
        break;
    case idleXField:
        frame.idlePupil.setWidth(value);
        break;
    case idleYField:
        frame.idlePupil.setHeight(value);
        break;
    case twitchField:
        frame.twitchDegrees = value;
        break;
    case fieldCount:
        break;
    }
}

void OctopusAnimator::animate(Field field, double to, double duration, std::function<double(double)> progress)
{
    tweens_[field] = LogoTween { value(field), to, timing_->now(), duration, std::move(progress) };
    if (!animationStepWork_)
        stepAnimations();
}

void OctopusAnimator::stepAnimations()
{
    animationStepWork_.reset();
    const double now = timing_->now();
    OctopusFrame next = frame_;
    // The next step comes after the step interval, or at the end of an animation if that is sooner.
    std::optional<double> nextStep;
    for (int field = 0; field < fieldCount; ++field) {
        std::optional<LogoTween>& tween = tweens_[field];
        if (!tween)
            continue;
        setValue(next, Field(field), tween->valueAt(now));
        if (tween->isFinished(now)) {
            tween.reset();
            continue;
        }
        const double untilEnd = tween->startedAt + tween->duration - now;
        nextStep = std::min(nextStep.value_or(stepInterval_), untilEnd);
    }
    publish(next);
    if (nextStep) {
        QPointer<OctopusAnimator> self(this);
        animationStepWork_ = timing_->schedule(std::max(*nextStep, minimumStep), [self] {
            if (self)
                self->stepAnimations();
        });
    }
}

void OctopusAnimator::publish(const OctopusFrame& frame)
{
    if (frame == frame_)
        return;
    frame_ = frame;
    emit frameChanged();
}
