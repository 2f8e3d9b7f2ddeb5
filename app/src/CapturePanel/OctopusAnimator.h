#pragma once

#include <QuorlinApp/CapturePanel/LogoTween.h>
#include <QuorlinApp/CapturePanel/OctopusFrame.h>

#include <QObject>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class LogoTiming;

// The mascot's animation clock: while running it sways and bobs the body on a 0.125 s timer (only
// with body motion), blinks every few seconds (sometimes twice), lets the idle glance wander and
// now and then twitches. It publishes the pose as an OctopusFrame; a tick that changes nothing
// visible publishes nothing. GUI thread only.
class OctopusAnimator : public QObject {
    Q_OBJECT
public:
    static constexpr double bodyMotionInterval = 0.125;
    // Steps of the running animations (blinks, glances, twitches).
    static constexpr double animationStep = 1.0 / 60.0;

    explicit OctopusAnimator(std::shared_ptr<LogoTiming> timing = {}, QObject* parent = nullptr);
    ~OctopusAnimator() override;

    const OctopusFrame& frame() const { return frame_; }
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
    void scheduleBlink();
    void runBlinkSequence();
    void blinkOnce(std::function<void()> done);
    void scheduleWander();
    void stepWander();
    void scheduleTwitch();
    void runTwitch();
    // Runs fn after a pause, while this animator lives.
    void pause(double seconds, std::function<void()> fn);
    void cancelWork(std::optional<quint64>& work);

    void animate(Field field, double to, double duration, std::function<double(double)> progress);
    void stepAnimations();
    double value(Field field) const;
    void setValue(OctopusFrame& frame, Field field, double value) const;
    void publish(const OctopusFrame& frame);

    std::shared_ptr<LogoTiming> timing_;
    OctopusFrame frame_;
    std::optional<quint64> displayLink_;
    std::optional<quint64> blinkWork_;
    std::optional<quint64> wanderWork_;
    std::optional<quint64> twitchWork_;
    std::optional<quint64> animationStepWork_;
    std::array<std::optional<LogoTween>, fieldCount> tweens_;
    double startedAt_ = 0;
    double stepInterval_ = animationStep;
    bool showsTwitch_ = true;
    bool running_ = false;
};
