#pragma once

#include <QObject>

#include <functional>

// Runs work later on the GUI thread, for every part of the application that defers something (a
// window opened once a menu is gone, a rebuild after a display change). Work scheduled here is
// dropped when the application's objects are gone before it runs.
class AppScheduler : public QObject {
    Q_OBJECT
public:
    // Runs fn after the given number of seconds on the GUI thread.
    using Scheduler = std::function<void(double seconds, std::function<void()> fn)>;

    explicit AppScheduler(QObject* parent = nullptr);

    void schedule(double seconds, std::function<void()> fn);
    // The next turn of the event loop.
    void defer(std::function<void()> fn) { schedule(0, std::move(fn)); }
    // The schedule as a function, for the objects that take one.
    Scheduler asFunction()
    {
        return [this](double seconds, std::function<void()> fn) { schedule(seconds, std::move(fn)); };
    }

    // Tests: runs the work themselves. Unset, a single-shot timer runs it.
    void setScheduler(Scheduler scheduler) { scheduler_ = std::move(scheduler); }

private:
    Scheduler scheduler_;
};
