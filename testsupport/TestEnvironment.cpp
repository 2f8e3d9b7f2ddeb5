#include "TestEnvironment.h"

#include <QGuiApplication>

namespace QuorlinTest {

QString configHome()
{
    return qEnvironmentVariable("XDG_CONFIG_HOME");
}

bool hasX11Display()
{
    return QGuiApplication::platformName() == QLatin1String("xcb") && qEnvironmentVariableIsSet("DISPLAY");
}

}  // namespace QuorlinTest
