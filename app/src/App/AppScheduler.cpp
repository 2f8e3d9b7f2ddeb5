#include "App/AppScheduler.h"

#include <QPointer>
#include <QTimer>

#include <cmath>

AppScheduler::AppScheduler(QObject* parent)
    : QObject(parent)
{
}

void AppScheduler::schedule(double seconds, std::function<void()> fn)
{
    QPointer<AppScheduler> self(this);
    auto guarded = [self, fn = std::move(fn)] {
        if (self)
            fn();
    };
    if (scheduler_) {
        scheduler_(seconds, std::move(guarded));
        return;
    }
    QTimer::singleShot(static_cast<int>(std::lround(seconds * 1000)), this, std::move(guarded));
}
