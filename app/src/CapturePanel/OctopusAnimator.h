#pragma once

#include <QuorlinApp/CapturePanel/LogoTween.h>
#include <QuorlinApp/CapturePanel/OctopusFrame.h>

#include <QList>
#include <QObject>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class LogoTiming;

// The mascot's animation clock: while running it sways and bobs the body on a 0.125 s timer (only
// with body motion), blinks every few seconds (sometimes twice), lets the idle glance wander and
// now and then twitches. It publishes the pose as an OctopusFrame; a tick that changes nothing
// visible publishes nothing. The next blink and the next glance are animations already set for
// their moment: the clock wakes only when a step of an animation shows something new (a tray that
// shows a few frames a second wakes twice a blink: closed, open), never to start or end one. Each
// step takes the pose of its own moment, and what follows an animation starts when it ended, so a
// step may run late or early (see holdStepsUntil, setShowsAsNow) without moving the ones after it.
// GUI thread only.
class OctopusAnimator : public QObject {
    Q_OBJECT
public:
    static constexpr double bodyMotionInterval = 0.125;
    // Steps of the running animations (blinks, glances, twitches).
    static constexpr double animationStep = 1.0 / 60.0;

    explicit OctopusAnimator(std::shared_ptr<LogoTiming> timing = {}, QObject* parent = nullptr);
    ~OctopusAnimator() override;

    // The pose now. A step taken ahead of its moment (see setShowsAsNow) shows from its moment on.
    OctopusFrame frame() const;
    bool isRunning() const { return running_; }
    // The body-motion timer is running.
    bool hasBodyMotionTimer() const { return displayLink_.has_value(); }

    // How often running animations step (animationStep unless a slower surface asks for less: a
    // tray icon shows no more than a few frames a second). Whatever the interval, a step falls on
    // the end of each animation, so a blink shorter than the interval still shows closed.
    void setStepInterval(double seconds) { stepInterval_ = seconds; }
    // A surface that cannot show the twitch (a still body drawn without rotation) sets this to
    // false: then no twitch is scheduled, and nothing wakes for a motion nobody sees.
    void setShowsTwitch(bool shows) { showsTwitch_ = shows; }
    // A surface that shows a new frame no sooner than `time` (seconds on the timing's clock) holds
    // the steps back until then: a step due before runs at that time, with the pose of its own
    // moment, so that the surface's wait and the step are one wake, not two.
    void holdStepsUntil(double time);
    // Whether the surface would show this frame exactly as it shows the one it shows now. Set, a
    // step it would show the same is taken at once, when the step before it is planned: nothing
    // wakes for it, and what follows it keeps its time; frame() shows it from its moment on. When
    // the surface shows something else meanwhile (the pointer turned the eyes), it calls
    // holdStepsUntil again, and a step taken ahead that it would now show differently wakes at
    // its moment after all.
    void setShowsAsNow(std::function<bool(const OctopusFrame&)> same) { showsAsNow_ = std::move(same); }

    // Starts the animations (the body motion only when asked); nothing when already running.
    void start(bool bodyMotion);
    // Stops every timer and schedule; the pose stays as it is.
    void stop();

signals:
    void frameChanged();

private:
    enum Field { blinkField, idleXField, idleYField, twitchField, fieldCount };

    void tick();
    void scheduleBodyMotion();
    // A blink (closing, held shut, opening) that starts `delay` seconds from now; when it is over,
    // the next one is set.
    void blinkAfter(double delay);
    // A glance to a new place that starts `delay` seconds from now, `next` seconds before the one
    // after it.
    void wanderAfter(double delay, double next);
    void scheduleTwitch();
    void runTwitch();
    // Runs fn after a pause, while this animator lives.
    void pause(double seconds, std::function<void()> fn);
    void cancelWork(std::optional<quint64>& work);

    // Moves a field to `to` over `duration`, starting `delay` seconds from now (from the value the
    // field has now); `finished` runs once the field has reached it.
    void animate(Field field, double to, double duration, std::function<double(double)> progress, double delay = 0,
        std::function<void()> finished = {});
    void stepAnimations();
    // The moment of the step after `time`; none without animations.
    std::optional<double> stepAfter(double time) const;
    // The pose at `time` of the animations under way.
    OctopusFrame frameAt(double time) const;
    // Takes the step of `time`: the pose of that moment, then what follows the animations that ended
    // then (started from that moment). Publishes nothing.
    void takeStep(double time);
    // Sets the step work for the next moment an animation shows a change; none without animations.
    void planStep();
    // Sets the work that wakes at the moment of the first step taken ahead that the surface would
    // now show differently; none when there is no such step.
    void planReveal();
    double value(Field field) const;
    void setValue(OctopusFrame& frame, Field field, double value) const;
    void publish(const OctopusFrame& frame);

    std::shared_ptr<LogoTiming> timing_;
    OctopusFrame frame_;
    std::optional<quint64> displayLink_;
    std::optional<quint64> twitchWork_;
    std::optional<quint64> animationStepWork_;
    // The moment of the step the step work takes, and when the work runs (later while held).
    double stepDue_ = 0;
    double stepWake_ = 0;
    // The moment of the last step taken: the next one follows it by at most the step interval.
    double lastStepAt_ = 0;
    double holdUntil_ = 0;
    // Set while steps are taken: what follows an ended animation starts from this moment.
    std::optional<double> steppingAt_;
    std::function<bool(const OctopusFrame&)> showsAsNow_;
    // The steps taken ahead of their moment, in order, with the pose each one set, and the pose
    // before the first of them.
    struct AheadStep {
        double at;
        OctopusFrame frame;
    };
    QList<AheadStep> aheadSteps_;
    OctopusFrame beforeAhead_;
    std::optional<quint64> revealWork_;
    std::array<std::optional<LogoTween>, fieldCount> tweens_;
    std::array<std::function<void()>, fieldCount> finished_;
    // The blink under way is the second of a pair.
    bool secondBlink_ = false;
    double startedAt_ = 0;
    double stepInterval_ = animationStep;
    bool showsTwitch_ = true;
    bool running_ = false;
};
