#include "CapturePanel/LogoTiming.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>

#include <cmath>

namespace {

class SystemLogoTiming : public LogoTiming {
public:
    SystemLogoTiming() { clock_.start(); }

    double now() override { return double(clock_.nsecsElapsed()) / 1e9; }

    quint64 schedule(double seconds, std::function<void()> fn) override
    {
        const quint64 id = ++lastId_;
        // Owned by the application, so a blink still pending when it quits goes with it (the
        // shared timing itself lives until the very end of the process).
        auto* timer = new QTimer(QCoreApplication::instance());
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer, &QTimer::timeout, timer, [this, id, timer, fn = std::move(fn)] {
            timers_.remove(id);
            timer->deleteLater();
            fn();
        });
        timers_.insert(id, timer);
        timer->start(std::max(0, int(std::lround(seconds * 1000))));
        return id;
    }

    void cancel(quint64 id) override
    {
        if (QTimer* timer = timers_.take(id)) {
            timer->stop();
            timer->deleteLater();
        }
    }

    double uniform(double low, double high) override
    {
        return low + (high - low) * QRandomGenerator::global()->generateDouble();
    }

private:
    QElapsedTimer clock_;
    quint64 lastId_ = 0;
    QHash<quint64, QTimer*> timers_;
};

} // namespace

std::shared_ptr<LogoTiming> LogoTiming::system()
{
    static const std::shared_ptr<LogoTiming> timing = std::make_shared<SystemLogoTiming>();
    return timing;
}
