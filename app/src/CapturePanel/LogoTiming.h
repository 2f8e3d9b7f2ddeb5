#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>

// The clock, one-shot timers and random draws the mascot logo runs on. The application uses the
// system's; tests script their own and move time by hand.
class LogoTiming {
public:
    virtual ~LogoTiming() = default;

    // Seconds on a steady clock.
    virtual double now() = 0;
    // Runs fn once after the given seconds on the GUI thread; the id cancels it.
    virtual quint64 schedule(double seconds, std::function<void()> fn) = 0;
    // Cancels a pending run; an unknown or spent id is ignored.
    virtual void cancel(quint64 id) = 0;
    // A uniform draw from the closed interval [low, high].
    virtual double uniform(double low, double high) = 0;

    // The shared system timing: steady clock, Qt timers, the global random generator.
    static std::shared_ptr<LogoTiming> system();
};
