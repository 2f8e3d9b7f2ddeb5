#include "SplitMonitors.h"

#include "TestEnvironment.h"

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
    return process.waitForFinished(QuorlinTest::loadedMachineCeilingMs) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

// The first connected output, from the server itself: after a split and a join, Qt's remaining
// screen can keep a monitor's name.
QString connectedOutput()
{
    QProcess process;
    process.start(QStringLiteral("xrandr"), { QStringLiteral("--query") });
    if (!process.waitForFinished(QuorlinTest::loadedMachineCeilingMs))
        return {};
    for (const QString& line : QString::fromLocal8Bit(process.readAllStandardOutput()).split(u'\n')) {
        const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
        if (words.size() >= 2 && words.at(1) == QLatin1String("connected"))
            return words.at(0);
    }
    return {};
}

// The whole X screen ("Screen 0: minimum 8 x 8, current 1920 x 1080, …"), as the server has it:
// Qt's screen can still show a monitor of an earlier split for a while after it was removed.
QRect xScreenSize()
{
    QProcess process;
    process.start(QStringLiteral("xrandr"), { QStringLiteral("--query") });
    if (!process.waitForFinished(QuorlinTest::loadedMachineCeilingMs))
        return {};
    const QString first = QString::fromLocal8Bit(process.readAllStandardOutput()).section(u'\n', 0, 0);
    const QStringList words = first.section(QStringLiteral("current "), 1).section(u',', 0, 0).split(u' ');
    if (words.size() != 3)
        return {};
    return QRect(0, 0, words.at(0).toInt(), words.at(2).toInt());
}

} // namespace

SplitMonitors::SplitMonitors(const QString& name)
    : m_name(name)
{
    const QRect server = xScreenSize();
    const QRect full = server.isEmpty() ? QGuiApplication::primaryScreen()->geometry() : server;
    m_full = full;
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

bool SplitMonitors::splitRight()
{
    if (m_right || !m_left)
        return m_right;
    const int half = m_full.width() / 2;
    m_right = xrandr({ QStringLiteral("--setmonitor"), m_name + QStringLiteral("-RIGHT"),
        QStringLiteral("%1/254x%2/286+%1+0").arg(half).arg(m_full.height()), QStringLiteral("none") });
    return m_right;
}

void SplitMonitors::join()
{
    const bool wasSplit = m_left || m_right;
    joinRight();
    if (m_left)
        xrandr({ QStringLiteral("--delmonitor"), m_name + QStringLiteral("-LEFT") });
    m_left = false;
    // One screen is not enough: it must be the whole X screen again, or the next test starts on
    // the half that was left.
    const QRect full = xScreenSize();
    if (wasSplit && !QuorlinTest::waitUntil([&] {
            const QList<QScreen*> screens = QGuiApplication::screens();
            return screens.size() == 1 && (full.isEmpty() || screens.first()->geometry() == full);
        })) {
        const QRect seen = QGuiApplication::primaryScreen()->geometry();
        ADD_FAILURE() << "the monitors did not join again: Qt sees " << QGuiApplication::screens().size()
                      << " screen(s), the first " << seen.width() << "x" << seen.height();
    }
}

} // namespace X11Test
