// The built application among files that are not what their names say, as a user's machine may
// hold them: a FIFO named like a capture in the captures folder, and a settings file that is a
// FIFO in a folder that cannot be written. The application comes up, never opens them, and ends
// when asked to.
#include "DesktopProbe.h"

#include <ScratchFilesystem.h>
#include <TestEnvironment.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

bool makeFifo(const QString& path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

// Whether some process holds the FIFO open for reading, or waits in such an open (a writer's
// open that does not wait succeeds only then, and lets such a reader go).
bool fifoHasAReader(const QString& path)
{
    const int writer = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer < 0)
        return errno != ENXIO;
    ::close(writer);
    return true;
}

// How many pixels of the screen, every second one across and down, have the colour.
int pixelsOfColour(const QImage& screen, const QColor& colour)
{
    int count = 0;
    for (int y = 0; y < screen.height(); y += 2) {
        for (int x = 0; x < screen.width(); x += 2)
            count += colourDistance(screen.pixelColor(x, y), colour) <= 24 ? 1 : 0;
    }
    return count;
}

// Asks the application to quit as the session's end does and waits for its process to end.
void quitWithTerm(RunningApp& app)
{
    ASSERT_EQ(::kill(static_cast<pid_t>(app.processId()), SIGTERM), 0);
    ASSERT_TRUE(app.process().waitForFinished(applicationExitCeilingMs)) << qPrintable(app.log().right(3000));
    QCoreApplication::processEvents();
    const QString log = app.log() + QString::fromUtf8(app.process().readAllStandardError());
    EXPECT_EQ(app.process().exitStatus(), QProcess::NormalExit) << qPrintable(log);
    EXPECT_EQ(app.process().exitCode(), 0);
    EXPECT_TRUE(log.contains(QLatin1String("Quorlin: terminated"))) << qPrintable(log);
}

} // namespace

TEST(X11HostileFiles, AFifoNamedLikeACaptureIsNeverOpenedAndTheQuitEndsTheProcess)
{
    QUORLIN_REQUIRE_X11();
    ASSERT_TRUE(runningInstances(RunningApp::binaryPath()).isEmpty()) << "an earlier instance still runs";
    const DesktopProbe probe;
    const AppHome home;
    ASSERT_TRUE(home.isValid());
    // A real capture beside the FIFO: its picture in the recent card shows the card has rendered.
    const QColor colour(20, 200, 120);
    QImage shot(320, 200, QImage::Format_RGB32);
    shot.fill(colour);
    ASSERT_TRUE(shot.save(QDir(home.captures()).filePath(QStringLiteral("Quorlin Shot - x - 2025-01-01 10.00.00.png"))));
    const QString fifo = QDir(home.captures()).filePath(QStringLiteral("Quorlin Shot - x - 2025-01-01 10.00.03.png"));
    ASSERT_TRUE(makeFifo(fifo));

    RunningApp app(home.environment());
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        return app.log().contains(QLatin1String("Quorlin: status item installed"));
    })) << qPrintable(app.log());
    ASSERT_TRUE(waitUntilLaunchSettled(app.log())) << qPrintable(app.log());
    ASSERT_TRUE(app.log().contains(QLatin1String("Quorlin: ready check panel=shown"))) << qPrintable(app.log());
    QTemporaryDir pictures;
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return pixelsOfColour(probe.screenshot(pictures), colour) > 400; }))
        << "the capture's picture is not in the recent card";
    EXPECT_FALSE(fifoHasAReader(fifo)) << "something opened the FIFO";
    ASSERT_EQ(app.process().state(), QProcess::Running) << qPrintable(app.log());

    quitWithTerm(app);
}

TEST(X11HostileFiles, ASettingsFifoInAReadOnlyFolderLeavesTheDefaultsInMemory)
{
    QUORLIN_REQUIRE_X11();
    ASSERT_TRUE(runningInstances(RunningApp::binaryPath()).isEmpty()) << "an earlier instance still runs";
    QuorlinTest::ScratchFilesystem config(1024 * 1024);
    if (!config.isMounted()) {
        GTEST_SKIP() << qPrintable(config.whyNotMounted());
    }
    QTemporaryDir captures;
    ASSERT_TRUE(captures.isValid());
    {
        QFile userDirs(config.path() + QStringLiteral("/user-dirs.dirs"));
        ASSERT_TRUE(userDirs.open(QIODevice::WriteOnly));
        userDirs.write(QStringLiteral("XDG_DOWNLOAD_DIR=\"%1\"\n").arg(captures.path()).toUtf8());
    }
    ASSERT_TRUE(QDir().mkpath(config.path() + QStringLiteral("/tarnel")));
    const QString settings = config.path() + QStringLiteral("/tarnel/quorlin.json");
    ASSERT_TRUE(makeFifo(settings));
    ASSERT_TRUE(config.makeReadOnly());

    QProcessEnvironment environment = RunningApp::defaultEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    environment.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en"));
    RunningApp app(environment);
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        return app.log().contains(QLatin1String("Quorlin: status item installed"));
    })) << qPrintable(app.log());
    EXPECT_TRUE(app.log().contains(QLatin1String("Quorlin: settings start from the defaults and are kept in memory only")))
        << qPrintable(app.log());
    ASSERT_TRUE(waitUntilLaunchSettled(app.log())) << qPrintable(app.log());
    EXPECT_FALSE(fifoHasAReader(settings)) << "something opened the settings FIFO";
    ASSERT_EQ(app.process().state(), QProcess::Running) << qPrintable(app.log());

    quitWithTerm(app);
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(settings).constData(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
}
