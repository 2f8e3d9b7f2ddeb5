#include "SplitMonitors.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>

namespace X11Test {

namespace {

bool xrandr(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("xrandr"), arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

SplitMonitors::SplitMonitors(const QString& name)
    : m_name(name)
{
    QScreen* primary = QGuiApplication::primaryScreen();
    const QRect full = primary->geometry();
    const int half = full.width() / 2;
    m_left = xrandr({ QStringLiteral("--setmonitor"), m_name + QStringLiteral("-LEFT"),
        QStringLiteral("%1/254x%2/286+0+0").arg(half).arg(full.height()), primary->name() });
    m_right = xrandr({ QStringLiteral("--setmonitor"), m_name + QStringLiteral("-RIGHT"),
        QStringLiteral("%1/254x%2/286+%1+0").arg(half).arg(full.height()), QStringLiteral("none") });
}

SplitMonitors::~SplitMonitors()
{
    join();
}

void SplitMonitors::joinRight()
{
    if (m_right)
        xrandr({ QStringLiteral("--delmonitor"), m_name + QStringLiteral("-RIGHT") });
    m_right = false;
}

void SplitMonitors::join()
{
    const bool wasSplit = m_left || m_right;
    joinRight();
    if (m_left)
        xrandr({ QStringLiteral("--delmonitor"), m_name + QStringLiteral("-LEFT") });
    m_left = false;
    if (wasSplit && !QTest::qWaitFor([] { return QGuiApplication::screens().size() == 1; }, 5000))
        ADD_FAILURE() << "the monitors did not join again";
}

} // namespace X11Test
