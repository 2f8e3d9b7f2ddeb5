// What the built application checks and shows around a screen recording, as a user meets it: the
// microphone is checked before every recording (a missing or unplugged one brings the alert that
// offers "Turn Mic Off" and records nothing; a present one records), the display recorded is the
// one under the pointer, the HUD gives way to the drawing control bar while drawing, and the
// status handle shows the recording symbol (red, orange while paused) instead of the logo, in the
// tray's own pixels.
#include "App/DesktopProbe.h"
#include "X11Keycodes.h"

#include <SplitMonitors.h>
#include <TestEnvironment.h>
#include <X11TestInput.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>

namespace {

using namespace X11Test::Keycodes;

// Types a key combination after a person's pause.
bool press(const QList<int>& modifiers, int key)
{
    pauseAsAPersonDoes();
    return X11Test::typeKeyCombination(modifiers, key);
}

QString pactl(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("pactl"), arguments);
    if (!process.waitForFinished(QuorlinTest::loadedMachineCeilingMs) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The module that makes the virtual microphone "mic", if loaded.
QString microphoneModule()
{
    for (const QString& line : pactl({ QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("modules") })
                                   .split(QLatin1Char('\n'))) {
        if (line.contains(QLatin1String("module-remap-source")) && line.contains(QLatin1String("source_name=mic")))
            return line.section(QLatin1Char('\t'), 0, 0);
    }
    return {};
}

class RecordingSession {
public:
    explicit RecordingSession(const QString& log)
        : log_(log)
    {
    }

    qsizetype count(const QString& text) const { return log_.count(text); }

    // Alt+Shift+R, as a person types it.
    bool toggle() const { return press({ altKey, shiftKey }, rKey); }

    // The alert of a missing microphone comes up and no recording starts; Escape answers it with
    // Cancel, which changes nothing: the chosen microphone stays chosen.
    void expectMicrophoneAlert(const QString& device) const
    {
        const qsizetype answers = count(QStringLiteral("Quorlin: microphone alert answer=cancel"));
        const qsizetype started = count(QStringLiteral("Quorlin Recording: display="));
        ASSERT_TRUE(toggle());
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            return log_.contains(QStringLiteral("Quorlin: microphone unavailable uid=%1 reason=").arg(device));
        })) << qPrintable(log_);
        ASSERT_TRUE(
            QuorlinTest::waitUntil([] { return X11Test::focusedWindowTitleContains(QStringLiteral("Quorlin")); }));
        QTest::qWait(300);
        ASSERT_TRUE(X11Test::typeKeyCombination({}, escapeKey));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            return count(QStringLiteral("Quorlin: microphone alert answer=cancel")) == answers + 1;
        })) << qPrintable(log_);
        EXPECT_EQ(count(QStringLiteral("Quorlin Recording: display=")), started) << qPrintable(log_);
    }

    // Starts a full-display recording and answers the line that names its display and microphone.
    QString start() const
    {
        const qsizetype started = count(QStringLiteral("Quorlin Recording: state recording=1"));
        if (!toggle())
            return {};
        if (!QuorlinTest::waitUntil(
                [&] { return count(QStringLiteral("Quorlin Recording: state recording=1")) == started + 1; }))
            return {};
        // A few frames into the file before anything stops it.
        QTest::qWait(2000);
        const QRegularExpression line(QStringLiteral("Quorlin Recording: display=[^\n]*"));
        QString last;
        for (auto it = line.globalMatch(log_); it.hasNext();)
            last = it.next().captured(0);
        return last;
    }

    // Stops the running recording and closes the trim editor of its file.
    void stop() const
    {
        const qsizetype finished = count(QStringLiteral("Quorlin Recording: finished file="));
        const qsizetype closed = count(QStringLiteral("Quorlin: video trim editor closed"));
        ASSERT_TRUE(toggle());
        ASSERT_TRUE(QuorlinTest::waitUntil(
            [&] { return count(QStringLiteral("Quorlin Recording: finished file=")) == finished + 1; }, 60000))
            << qPrintable(log_);
        const QString file
            = log_.section(QStringLiteral("Quorlin Recording: finished file="), -1).section(QLatin1Char('\n'), 0, 0);
        ASSERT_TRUE(QuorlinTest::waitUntil(
            [&] { return log_.contains(QLatin1String("Quorlin: video trim editor opened file=") + file); }));
        const QString title = QFileInfo(file).fileName();
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return X11Test::focusedWindowTitleContains(title); }));
        ASSERT_TRUE(X11Test::typeKeyCombination({}, escapeKey));
        ASSERT_TRUE(QuorlinTest::waitUntil(
            [&] { return count(QStringLiteral("Quorlin: video trim editor closed")) == closed + 1; }));
        QTest::qWait(500);
    }

private:
    const QString& log_;
};

// The symbol's colours as the tray shows them: red while recording, orange while paused.
const QColor recordingRed(255, 59, 48);
const QColor pausedOrange(255, 149, 0);

// How many pixels of the application's icon in the tray are near `colour` (none without an icon).
int trayIconPixels(const DesktopProbe& probe, qint64 pid, const QColor& colour)
{
    const std::optional<QRect> icon = probe.trayIcon(pid);
    if (!icon)
        return 0;
    const QImage shown = QGuiApplication::primaryScreen()
                             ->grabWindow(0, icon->x(), icon->y(), icon->width(), icon->height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            if (X11Test::colourNear(shown.pixel(x, y), colour, 30))
                ++count;
        }
    }
    return count;
}

// Waits until the tray icon shows `shown` (a symbol of some size; none: the logo) with at most
// `otherAtMost` pixels of `other`.
::testing::AssertionResult trayIconShows(const DesktopProbe& probe, qint64 pid, const std::optional<QColor>& shown,
    const QColor& other, int otherAtMost, const char* what)
{
    constexpr int symbol = 15;
    int seen = 0;
    int seenOther = 0;
    std::optional<QRect> icon;
    const bool ok = QuorlinTest::waitUntil(
        [&] {
            icon = probe.trayIcon(pid);
            seen = shown ? trayIconPixels(probe, pid, *shown) : 0;
            seenOther = trayIconPixels(probe, pid, other);
            return (shown ? seen >= symbol : true) && seenOther <= otherAtMost;
        });
    if (ok)
        return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure();
    if (!icon)
        failure << "no icon of the application in the tray, ";
    else
        failure << "the icon at " << icon->x() << "," << icon->y() << " " << icon->width() << "x" << icon->height()
                << ", ";
    return failure << "the tray icon does not show " << what << ": " << seen << " pixels of its colour, "
                   << seenOther << " of the other (at most " << otherAtMost << ")";
}

const QString hudTitle = QStringLiteral("Quorlin Recording");

// Where the X server shows the process's windows of this exact title.
QList<QRect> shownWindows(const DesktopProbe& probe, qint64 pid, const QString& title)
{
    QList<QRect> shown;
    for (const QString& window : probe.appWindows(pid)) {
        const std::optional<QString> name = probe.windowName(window);
        if (name && name->trimmed() == title)
            shown.append(probe.windowRect(window));
    }
    return shown;
}

bool startApp(const AppHome& home, const QByteArray& settings, std::unique_ptr<RunningApp>& app)
{
    if (!home.isValid() || !home.writeSettings(settings))
        return false;
    app = std::make_unique<RunningApp>(home.environment());
    if (!app->started())
        return false;
    if (!QuorlinTest::waitUntil([&] { return app->log().contains(QLatin1String("Quorlin: mode applied")); }))
        return false;
    // The keys come once the launch has settled: its capture panel, coming in its own time, does not
    // come up then over the alert or the recording's windows that the cases look at.
    return waitUntilLaunchSettled(app->log());
}

} // namespace

TEST(RecordingChecksX11, AMissingOrUnpluggedMicrophoneBringsTheAlertAndAPresentOneRecords)
{
    QUORLIN_REQUIRE_X11();
    ASSERT_TRUE(QFileInfo(RunningApp::binaryPath()).isExecutable()) << qPrintable(RunningApp::binaryPath());
    ASSERT_TRUE(runningInstances(RunningApp::binaryPath()).isEmpty()) << "an earlier instance still runs";
    ASSERT_FALSE(microphoneModule().isEmpty()) << "the test services' virtual microphone is missing";

    const QByteArray base = R"("recordingAudioDeviceInitialized":true,"recordingCountdownSeconds":0,)"
                            R"("recordingRegionEnabled":false,"recordingMaxFPS":30)";
    struct Case {
        const char* name;
        QString device;
        bool unplug;
    };
    const Case cases[] = {
        { "a microphone that was never there", QStringLiteral("usb-headset-gone"), false },
        { "the microphone unplugged", QStringLiteral("mic"), true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AppHome home;
        std::unique_ptr<RunningApp> app;
        ASSERT_TRUE(startApp(home, "{\"recordingAudioDeviceUID\":\"" + c.device.toUtf8() + "\"," + base + "}", app));
        const RecordingSession session(app->log());
        if (c.unplug) {
            // Present first: it records with the microphone.
            const QString line = session.start();
            EXPECT_TRUE(line.endsWith(QLatin1String("microphone=mic"))) << qPrintable(line);
            ASSERT_NO_FATAL_FAILURE(session.stop());
            ASSERT_EQ(pactl({ QStringLiteral("unload-module"), microphoneModule() }), QString());
        }
        // Twice in the launch: each start checks again, and Escape took nothing away.
        ASSERT_NO_FATAL_FAILURE(session.expectMicrophoneAlert(c.device));
        ASSERT_NO_FATAL_FAILURE(session.expectMicrophoneAlert(c.device));
        if (c.unplug) {
            pactl({ QStringLiteral("load-module"), QStringLiteral("module-remap-source"),
                QStringLiteral("master=micfeed.monitor"), QStringLiteral("source_name=mic") });
            ASSERT_FALSE(microphoneModule().isEmpty());
            // Plugged back in, the microphone the user chose records again.
            const QString line = session.start();
            EXPECT_TRUE(line.endsWith(QLatin1String("microphone=mic"))) << qPrintable(line);
            ASSERT_NO_FATAL_FAILURE(session.stop());
        }
        EXPECT_TRUE(app->quit()) << qPrintable(app->log());
    }
}

TEST(RecordingChecksX11, TheDisplayUnderThePointerIsRecordedTheHudGivesWayToDrawingAndTheHandleShowsTheState)
{
    QUORLIN_REQUIRE_X11();
    ASSERT_TRUE(QFileInfo(RunningApp::binaryPath()).isExecutable()) << qPrintable(RunningApp::binaryPath());
    ASSERT_TRUE(runningInstances(RunningApp::binaryPath()).isEmpty()) << "an earlier instance still runs";

    X11Test::SplitMonitors monitors(QStringLiteral("RecordingChecks"));
    ASSERT_TRUE(monitors.isSet());
    const AppHome home;
    std::unique_ptr<RunningApp> app;
    ASSERT_TRUE(startApp(home,
        R"({"recordingAudioDeviceUID":null,"recordingAudioDeviceInitialized":true,"recordingCountdownSeconds":0,)"
        R"("recordingRegionEnabled":false,"recordingMaxFPS":30})",
        app));
    const QString& log = app->log();
    const RecordingSession session(log);
    const DesktopProbe probe(home.environment());
    // The whole X screen, split in two monitors.
    QRect all;
    for (const QScreen* screen : QGuiApplication::screens())
        all |= screen->geometry();
    const QSize display = all.size();
    const int half = display.width() / 2;

    // The pointer on each display in turn, twice: the recording is of that display.
    struct Case {
        const char* name;
        QPoint pointer;
        QString frame;
    };
    const Case cases[] = {
        { "right", QPoint(half + 300, 400), QStringLiteral("frame=%1,0 %1x%2").arg(half).arg(display.height()) },
        { "left", QPoint(300, 400), QStringLiteral("frame=0,0 %1x%2").arg(half).arg(display.height()) },
        { "right again", QPoint(half + 600, 700), QStringLiteral("frame=%1,0 %1x%2").arg(half).arg(display.height()) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(X11Test::movePointerTo(c.pointer.x() - 10, c.pointer.y()));
        ASSERT_TRUE(X11Test::movePointerBy(10, 0));
        QTest::qWait(300);
        const qsizetype symbols = session.count(QStringLiteral("Quorlin: status icon recording\n"));
        const qsizetype huds = session.count(QStringLiteral("Quorlin Recording: HUD shown"));
        const QString line = session.start();
        EXPECT_TRUE(line.contains(c.frame)) << qPrintable(line) << " wanted " << qPrintable(c.frame);
        // The handle shows the red recording symbol, then the orange one while paused.
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            return session.count(QStringLiteral("Quorlin: status icon recording\n")) == symbols + 1;
        })) << qPrintable(log);
        // No orange in the tray while recording. The recording border along the recorded display's
        // edge may lie over the tray: its red stays, the symbol's red goes when paused.
        constexpr int stray = 2;
        ASSERT_TRUE(
            trayIconShows(probe, app->processId(), recordingRed, pausedOrange, stray, "the red recording symbol"))
            << qPrintable(log);
        const int redWhileRecording = trayIconPixels(probe, app->processId(), recordingRed);
        const int redWithoutSymbol = std::max(stray, redWhileRecording - 15);
        const qsizetype paused = session.count(QStringLiteral("Quorlin: status icon recording paused\n"));
        ASSERT_TRUE(press({ altKey, shiftKey }, spaceKey));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            return session.count(QStringLiteral("Quorlin: status icon recording paused\n")) == paused + 1;
        })) << qPrintable(log);
        EXPECT_TRUE(trayIconShows(
            probe, app->processId(), pausedOrange, recordingRed, redWithoutSymbol, "the orange paused symbol"));
        ASSERT_TRUE(press({ altKey, shiftKey }, spaceKey));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            return session.count(QStringLiteral("Quorlin: status icon recording\n")) == symbols + 2;
        })) << qPrintable(log);
        EXPECT_TRUE(trayIconShows(probe, app->processId(), recordingRed, pausedOrange, stray, "the red symbol again"));

        // Drawing on and off while recording: the HUD gives way to the control bar and returns.
        const qsizetype out = session.count(QStringLiteral("Quorlin Recording: HUD ordered out for the control bar"));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            return session.count(QStringLiteral("Quorlin Recording: HUD shown")) == huds + 1;
        })) << qPrintable(log);
        // The X server shows the HUD.
        ASSERT_TRUE(
            QuorlinTest::waitUntil([&] { return shownWindows(probe, app->processId(), hudTitle).size() == 1; }));
        ASSERT_TRUE(press({ controlKey, shiftKey }, dKey));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            return session.count(QStringLiteral("Quorlin Recording: HUD ordered out for the control bar")) == out + 1;
        })) << qPrintable(log);
        // The control bar holds the recording controls; the HUD is off the screen.
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            return shownWindows(probe, app->processId(), hudTitle).isEmpty()
                && !shownWindows(probe, app->processId(), QStringLiteral("Quorlin Control Bar")).isEmpty();
        })) << "the HUD is still shown beside the control bar";
        ASSERT_TRUE(press({ controlKey, shiftKey }, dKey));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            return session.count(QStringLiteral("Quorlin Recording: HUD shown")) == huds + 2;
        })) << qPrintable(log);
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return shownWindows(probe, app->processId(), hudTitle).size() == 1; }))
            << "the HUD did not come back after drawing";

        const qsizetype logos = session.count(QStringLiteral("Quorlin: status icon logo\n"));
        ASSERT_NO_FATAL_FAILURE(session.stop());
        EXPECT_EQ(session.count(QStringLiteral("Quorlin: status icon logo\n")), logos + 1);
        EXPECT_TRUE(trayIconShows(probe, app->processId(), std::nullopt, recordingRed, redWithoutSymbol, "the logo"));
        EXPECT_TRUE(trayIconShows(probe, app->processId(), std::nullopt, pausedOrange, stray, "the logo"));
    }
    EXPECT_TRUE(app->quit()) << qPrintable(app->log());
}
