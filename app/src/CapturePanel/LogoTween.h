#pragma once

#include <functional>

// Easing curves of the mascot's animations, as progress from 0 to 1 over normalised time.
namespace LogoEasing {

double easeIn(double t);
double easeOut(double t);
double easeInOut(double t);

// A damped spring that starts at rest: `response` is the period of the undamped oscillation in
// seconds and `dampingFraction` the share of critical damping (below 1 it overshoots). Takes
// seconds since the start, not normalised time.
double spring(double seconds, double response, double dampingFraction);
// How long the spring takes to settle within 0.2 % of its target.
double springSettleSeconds(double response, double dampingFraction);

} // namespace LogoEasing

// One value moving from a start to a target over a duration along a curve.
struct LogoTween {
    double from = 0;
    double to = 0;
    double startedAt = 0;
    double duration = 0;
    // Maps seconds since the start to progress (0 → from, 1 → to).
    std::function<double(double seconds)> progress;

    double valueAt(double now) const;
    // A timer set for the end may fire a rounding error early: that counts as the end.
    bool isFinished(double now) const { return now - startedAt >= duration - 1e-6; }
};
