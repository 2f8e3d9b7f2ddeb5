#include "CapturePanel/OctopusAnimator.h"

#include "CapturePanel/LogoTiming.h"

#include <QList>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The shortest wait between two steps: a timer's resolution.
constexpr double minimumStep = 0.001;
// A step this late (a machine suspended or very busy) is taken at the time it runs, as the only
// one: the steps it missed are not gone through one by one.
constexpr double lateStepLimit = 1.0;
// Steps a surface shows as now that are taken ahead at one time, at most: a surface that shows
// nothing at all still wakes now and then.
constexpr int maximumStepsTakenAhead = 8;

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
    cancelWork(revealWork_);
}

OctopusFrame OctopusAnimator::frame() const
{
    if (aheadSteps_.isEmpty())
        return frame_;
    const double now = timing_->now();
    OctopusFrame shown = beforeAhead_;
    for (const AheadStep& step : aheadSteps_) {
        if (step.at > now)
            break;
        shown = step.frame;
    }
    return shown;
}

void OctopusAnimator::start(bool bodyMotion)
{
    if (running_)
        return;
    running_ = true;
    startedAt_ = timing_->now();
    lastStepAt_ = startedAt_;
    if (bodyMotion)
        scheduleBodyMotion();
    secondBlink_ = false;
    blinkAfter(timing_->uniform(2.8, 5.5));
    const double firstGlance = timing_->uniform(1.5, 3.0);
    wanderAfter(firstGlance, timing_->uniform(1.5, 3.0));
    scheduleTwitch();
}

void OctopusAnimator::stop()
{
    running_ = false;
    cancelWork(displayLink_);
    cancelWork(twitchWork_);
    // The moments still to come go; one under way ends as it would.
    const double now = timing_->now();
    for (int field = 0; field < fieldCount; ++field) {
        if (tweens_[field] && tweens_[field]->startedAt > now) {
            tweens_[field].reset();
            finished_[field] = {};
        }
    }
    planStep();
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

void OctopusAnimator::blinkAfter(double delay)
{
    // The lids close over 0.06 s, stay shut until 0.13 s and open over 0.1 s; the blink is over
    // 0.01 s later, and now and then a second one follows 0.11 s after that.
    animate(blinkField, 1, 0.06, [](double s) { return LogoEasing::easeIn(s / 0.06); }, delay, [this] {
        if (!running_)
            return;
        animate(blinkField, 0, 0.1, [](double s) { return LogoEasing::easeOut(s / 0.1); }, 0.07, [this] {
            if (!running_)
                return;
            secondBlink_ = !secondBlink_ && timing_->uniform(0, 1) < 0.25;
            blinkAfter(0.01 + (secondBlink_ ? 0.11 : timing_->uniform(2.8, 5.5)));
        });
    });
}

void OctopusAnimator::wanderAfter(double delay, double next)
{
    const double x = timing_->uniform(-1.0, 1.0);
    const double y = timing_->uniform(-0.65, 0.65);
    constexpr double glance = 0.7;
    animate(idleXField, x, glance, [](double s) { return LogoEasing::easeInOut(s / glance); }, delay, [this, next] {
        if (running_)
            wanderAfter(std::max(0.0, next - glance), timing_->uniform(1.5, 3.0));
    });
    animate(idleYField, y, glance, [](double s) { return LogoEasing::easeInOut(s / glance); }, delay);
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

void OctopusAnimator::animate(Field field, double to, double duration, std::function<double(double)> progress,
    double delay, std::function<void()> finished)
{
    // What follows an ended animation starts from the moment it ended, however late its step ran.
    const double from = steppingAt_.value_or(timing_->now());
    tweens_[field] = LogoTween { value(field), to, from + delay, duration, std::move(progress) };
    finished_[field] = std::move(finished);
    planStep();
}

void OctopusAnimator::holdStepsUntil(double time)
{
    holdUntil_ = time;
    if (animationStepWork_ && stepWake_ < time)
        planStep();
    // The surface shows something new: the steps taken ahead are looked at again.
    planReveal();
}

void OctopusAnimator::planReveal()
{
    cancelWork(revealWork_);
    const double now = timing_->now();
    for (const AheadStep& step : std::as_const(aheadSteps_)) {
        if (step.at <= now || (showsAsNow_ && showsAsNow_(step.frame)))
            continue;
        QPointer<OctopusAnimator> self(this);
        revealWork_ = timing_->schedule(std::max(std::max(step.at, holdUntil_) - now, minimumStep), [self] {
            if (!self)
                return;
            self->revealWork_.reset();
            emit self->frameChanged();
            self->planReveal();
        });
        return;
    }
}

std::optional<double> OctopusAnimator::stepAfter(double time) const
{
    // A step after the start of each animation (its value at the start is the one it starts from),
    // then one every step interval, and one at its end if that is sooner.
    std::optional<double> due;
    for (const std::optional<LogoTween>& tween : tweens_) {
        if (!tween)
            continue;
        const double from = std::max(time, tween->startedAt);
        const double step = std::min(from + stepInterval_, tween->startedAt + tween->duration);
        due = std::min(due.value_or(step), step);
    }
    return due;
}

OctopusFrame OctopusAnimator::frameAt(double time) const
{
    OctopusFrame frame = frame_;
    for (int field = 0; field < fieldCount; ++field) {
        if (tweens_[field])
            setValue(frame, Field(field), tweens_[field]->valueAt(time));
    }
    return frame;
}

void OctopusAnimator::takeStep(double time)
{
    lastStepAt_ = time;
    QList<std::function<void()>> ended;
    for (int field = 0; field < fieldCount; ++field) {
        std::optional<LogoTween>& tween = tweens_[field];
        if (!tween)
            continue;
        setValue(frame_, Field(field), tween->valueAt(time));
        if (tween->isFinished(time)) {
            tween.reset();
            if (finished_[field])
                ended.append(std::exchange(finished_[field], {}));
        }
    }
    // What follows an animation starts from the pose it ended in, at the moment it ended.
    steppingAt_ = time;
    for (const std::function<void()>& fn : std::as_const(ended))
        fn();
    steppingAt_.reset();
}

void OctopusAnimator::stepAnimations()
{
    animationStepWork_.reset();
    const double now = timing_->now();
    const OctopusFrame before = frame();
    // Every step taken ahead came before this one: its moment is past.
    aheadSteps_.clear();
    cancelWork(revealWork_);
    // The step the work was set for, and every later one due by now (a held step runs late), each
    // with the pose of its own moment; the frame of the last one is published.
    std::optional<double> due = now - stepDue_ > lateStepLimit ? now : stepDue_;
    do {
        takeStep(*due);
        due = stepAfter(*due);
    } while (due && *due <= now);
    if (frame_ != before)
        emit frameChanged();
    planStep();
}

void OctopusAnimator::planStep()
{
    if (steppingAt_)
        return;
    std::optional<double> due = stepAfter(lastStepAt_);
    // Steps the surface would show as it shows the frame now are taken at once: nothing wakes for
    // them.
    for (int taken = 0; due && showsAsNow_ && taken < maximumStepsTakenAhead && showsAsNow_(frameAt(*due)); ++taken) {
        if (aheadSteps_.isEmpty())
            beforeAhead_ = frame_;
        takeStep(*due);
        aheadSteps_.append({ *due, frame_ });
        due = stepAfter(*due);
    }
    if (!due) {
        cancelWork(animationStepWork_);
        return;
    }
    const double wake = std::max(*due, holdUntil_);
    if (animationStepWork_ && stepDue_ == *due && stepWake_ == wake)
        return;
    cancelWork(animationStepWork_);
    stepDue_ = *due;
    stepWake_ = wake;
    QPointer<OctopusAnimator> self(this);
    animationStepWork_ = timing_->schedule(std::max(wake - timing_->now(), minimumStep), [self] {
        if (self)
            self->stepAnimations();
    });
}

void OctopusAnimator::publish(const OctopusFrame& frame)
{
    if (frame == frame_)
        return;
    frame_ = frame;
    emit frameChanged();
}
