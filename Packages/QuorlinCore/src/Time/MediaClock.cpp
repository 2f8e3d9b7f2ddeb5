#include "Time/MediaClock.h"

#include <QMutex>

#include <chrono>

namespace {
QMutex sourceMutex;
std::function<double()>& source()
{
    static std::function<double()> s;
    return s;
}
}  // namespace

double MediaClock::now()
{
    {
        QMutexLocker lock(&sourceMutex);
        if (source())
            return source()();
    }
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void MediaClock::setSource(std::function<double()> s)
{
    QMutexLocker lock(&sourceMutex);
    source() = std::move(s);
}
