#include "TestEnvironment.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTest>

#include <algorithm>

namespace QuorlinTest {

QString configHome()
{
    return qEnvironmentVariable("XDG_CONFIG_HOME");
}

bool hasX11Display()
{
    return QGuiApplication::platformName() == QLatin1String("xcb") && qEnvironmentVariableIsSet("DISPLAY");
}

bool waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    // A wait of seconds is for work a busy machine may be slow to finish (a process starting, a
    // window mapped, a file written): it holds for half a minute at least. It ends as soon as the
    // condition holds, so a passing test takes no longer for it.
    if (timeoutMs >= loadedMachineFloorFromMs)
        timeoutMs = std::max(timeoutMs, loadedMachineCeilingMs);
    QDeadlineTimer deadline(timeoutMs);
    QElapsedTimer check;
    for (;;) {
        check.start();
        if (condition())
            return true;
        if (deadline.hasExpired())
            return false;
        // A condition that looks at the desktop starts a program or two each time (a window's place,
        // a picture of the screen): polled every 10 ms, it would keep a core busy starting them and
        // slow down the very application it waits for. The pause between two looks is as long as a
        // look took, up to a tenth of a second; a look of a few milliseconds is repeated every 10.
        QTest::qWait(int(std::clamp<qint64>(check.elapsed(), 10, 100)));
    }
}

void waitForThreadsToSettle(int timeoutMs)
{
    const auto threads
        = [] { return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(); };
    QDeadlineTimer deadline(timeoutMs);
    qsizetype last = threads();
    QElapsedTimer unchanged;
    unchanged.start();
    while (!deadline.hasExpired() && unchanged.elapsed() < 500) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::qWait(50);
        const qsizetype now = threads();
        if (now != last) {
            last = now;
            unchanged.restart();
        }
    }
}

} // namespace QuorlinTest
