#include "CapturePanel/LogoTiming.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QRandomGenerator>
#include <QTimerEvent>

#include <cmath>
#include <utility>

namespace {

// The timers of the runs: timers of the event loop on one object, which hands each one that fires
// to the timing.
class LogoTimerHost : public QObject {
public:
    LogoTimerHost(std::function<void(int)> fired, QObject* parent)
        : QObject(parent)
        , fired_(std::move(fired))
    {
    }

protected:
    void timerEvent(QTimerEvent* event) override
    {
        killTimer(event->timerId());
        fired_(event->timerId());
    }

private:
    std::function<void(int)> fired_;
};

// A run costs a timer of the event loop and nothing more: no timer object made and deleted later
// for each, which would post an event and wake the loop once more each time (several times a
// second for a moving mascot).
class SystemLogoTiming : public LogoTiming {
public:
    SystemLogoTiming() { clock_.start(); }

    double now() override { return double(clock_.nsecsElapsed()) / 1e9; }

    quint64 schedule(double seconds, std::function<void()> fn) override
    {
        const quint64 id = ++lastId_;
        LogoTimerHost* host = timerHost();
        const int timer = host->startTimer(std::max(0, int(std::lround(seconds * 1000))), Qt::PreciseTimer);
        if (timer == 0)
            return id;
        runs_.insert(timer, Run { id, std::move(fn) });
        timers_.insert(id, timer);
        return id;
    }

    void cancel(quint64 id) override
    {
        const auto timer = timers_.find(id);
        if (timer == timers_.end())
            return;
        if (host_)
            host_->killTimer(*timer);
        runs_.remove(*timer);
        timers_.erase(timer);
    }

    double uniform(double low, double high) override
    {
        return low + (high - low) * QRandomGenerator::global()->generateDouble();
    }

private:
    struct Run {
        quint64 id;
        std::function<void()> fn;
    };

    // Owned by the application, so the runs still pending when it quits go with it (the shared
    // timing itself lives until the very end of the process).
    LogoTimerHost* timerHost()
    {
        if (!host_) {
            runs_.clear();
            timers_.clear();
            host_ = new LogoTimerHost([this](int timer) { fire(timer); }, QCoreApplication::instance());
        }
        return host_;
    }

    void fire(int timer)
    {
        const auto run = runs_.find(timer);
        if (run == runs_.end())
            return;
        const Run due = std::move(*run);
        runs_.erase(run);
        timers_.remove(due.id);
        due.fn();
    }

    QElapsedTimer clock_;
    quint64 lastId_ = 0;
    QPointer<LogoTimerHost> host_;
    // By the event loop's timer id, and the timer of each pending run's id.
    QHash<int, Run> runs_;
    QHash<quint64, int> timers_;
};

} // namespace

std::shared_ptr<LogoTiming> LogoTiming::system()
{
    static const std::shared_ptr<LogoTiming> timing = std::make_shared<SystemLogoTiming>();
    return timing;
}
