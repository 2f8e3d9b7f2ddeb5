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

// The first connected output, from the server itself: after a split and a join, Qt's remaining
// screen can keep a monitor's name.
QString connectedOutput()
{
    QProcess process;
    process.start(QStringLiteral("xrandr"), { QStringLiteral("--query") });
    if (!process.waitForFinished(10000))
        return {};
    for (const QString& line : QString::fromLocal8Bit(process.readAllStandardOutput()).split(u'\n')) {
        const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
        if (words.size() >= 2 && words.at(1) == QLatin1String("connected"))
            return words.at(0);
    }
    return {};
}

} // namespace

SplitMonitors::SplitMonitors(const QString& name)
    : m_name(name)
{
    QScreen* primary = QGuiApplication::primaryScreen();
    const QRect full = primary->geometry();
    const int half = full.width() / 2;
    const QString output = connectedOutput();
    m_left = !output.isEmpty()
        && xrandr({ QStringLiteral("--setmonitor"), m_name + QStringLiteral("-LEFT"),
            QStringLiteral("%1/254x%2/286+0+0").arg(half).arg(full.height()), output });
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
