#include "TestEnvironment.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QTest>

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
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(10);
    }
    return true;
}

} // namespace QuorlinTest
