// The built application, started as a user would start it, under the test X server with its
// window manager and tray: it must come up, put its icon into the tray, and quit cleanly from the
// icon's menu.
#include <TestEnvironment.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QTest>

#include <optional>

namespace {

const QString binaryPath = QStringLiteral(QUORLIN_BINARY_DIR "/bin/quorlin");

// Runs xdotool with an argument list; its output, or nothing when it failed (xdotool search
// fails when nothing matches).
std::optional<QString> xdotool(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput());
}

QStringList visibleWindows(const QStringList& selector)
{
    const auto output = xdotool(QStringList { QStringLiteral("search"), QStringLiteral("--onlyvisible") } + selector);
    return output ? output->split(u'\n', Qt::SkipEmptyParts) : QStringList();
}

QRect windowRect(const QString& window)
{
    const auto output = xdotool({ QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window });
    if (!output)
        return {};
    QMap<QString, int> values;
    for (const QString& line : output->split(u'\n', Qt::SkipEmptyParts))
        values.insert(line.section(u'=', 0, 0), line.section(u'=', 1).toInt());
    return QRect(values.value(QStringLiteral("X")), values.value(QStringLiteral("Y")),
        values.value(QStringLiteral("WIDTH")), values.value(QStringLiteral("HEIGHT")));
}

// The application's window that sits inside the tray: its embedded status icon.
std::optional<QRect> trayIcon(qint64 pid)
{
    const QStringList trays = visibleWindows({ QStringLiteral("--class"), QStringLiteral("^trayer$") });
    for (const QString& window : visibleWindows({ QStringLiteral("--pid"), QString::number(pid) })) {
        const QRect icon = windowRect(window);
        for (const QString& tray : trays) {
            if (!icon.isEmpty() && windowRect(tray).contains(icon))
                return icon;
        }
    }
    return std::nullopt;
}

// Any other visible window of the application: the menu once it is open.
std::optional<QRect> popup(qint64 pid, const QRect& icon)
{
    for (const QString& window : visibleWindows({ QStringLiteral("--pid"), QString::number(pid) })) {
        const QRect rect = windowRect(window);
        if (!rect.isEmpty() && rect != icon)
            return rect;
    }
    return std::nullopt;
}

bool click(const QPoint& point, int button)
{
    return xdotool({ QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(point.x()),
                       QString::number(point.y()), QStringLiteral("click"), QString::number(button) })
        .has_value();
}

// Processes still running this build's binary.
QStringList runningInstances()
{
    const QString binary = QFileInfo(binaryPath).canonicalFilePath();
    QStringList pids;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool numeric = false;
        entry.toLongLong(&numeric);
        if (numeric && QFileInfo(QStringLiteral("/proc/%1/exe").arg(entry)).canonicalFilePath() == binary)
            pids.append(entry);
    }
    return pids;
}

} // namespace

TEST(X11AppLaunch, StartsIntoTheTrayAndQuitsFromItsMenu)
{
    QUORLIN_REQUIRE_X11();
    ASSERT_TRUE(QFileInfo(binaryPath).isExecutable()) << qPrintable(binaryPath);
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty());
    ASSERT_TRUE(runningInstances().isEmpty()) << "an earlier instance still runs";

    QProcess app;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("QUORLIN_PLATFORM"));
    app.setProcessEnvironment(environment);
    QString log;
    QObject::connect(
        &app, &QProcess::readyReadStandardError, [&] { log += QString::fromUtf8(app.readAllStandardError()); });
    app.start(binaryPath, {});
    ASSERT_TRUE(app.waitForStarted(10000));

    QTRY_VERIFY_WITH_TIMEOUT(log.contains(QLatin1String("Quorlin: status item installed tray=yes")), 15000);
    ASSERT_EQ(app.state(), QProcess::Running) << qPrintable(log);

    std::optional<QRect> icon;
    QTRY_VERIFY_WITH_TIMEOUT((icon = trayIcon(app.processId())).has_value(), 10000);
    ASSERT_EQ(app.state(), QProcess::Running) << qPrintable(log);

    ASSERT_TRUE(click(icon->center(), 3));
    std::optional<QRect> menu;
    QTRY_VERIFY_WITH_TIMEOUT((menu = popup(app.processId(), *icon)).has_value(), 10000);
    ASSERT_EQ(app.state(), QProcess::Running) << qPrintable(log);

    // "Quit Quorlin" is the menu's last item.
    ASSERT_TRUE(click(QPoint(menu->center().x(), menu->bottom() - 10), 1));
    ASSERT_TRUE(app.waitForFinished(5000)) << qPrintable(log);
    log += QString::fromUtf8(app.readAllStandardError());
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
    EXPECT_TRUE(log.contains(QLatin1String("Quorlin: quit requested"))) << qPrintable(log);
    EXPECT_TRUE(runningInstances().isEmpty());
}
