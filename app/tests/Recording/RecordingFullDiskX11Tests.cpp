// A screen recording with the microphone on, in the built application, into a disk that fills
// while it runs or has little room left when the user stops it: Quorlin goes on, the part
// recorded and its voice play to their end, the voice is kept in a file the user sees beside it,
// and the alert says so in one sentence; nothing hidden is left in the folder. A save folder
// that cannot take a recording refuses its start in one sentence of the interface language under
// a title shown whole.
#include "App/DesktopProbe.h"
#include "X11Keycodes.h"

#include "../../../Packages/QuorlinRecordingKit/tests/Recorder/MediaProbe.h"

#include <QuorlinCore/Localization/AppLanguage.h>
#include <QuorlinCore/Localization/PlainReasons.h>

#include <InterfaceLanguageScope.h>
#include <ScratchFilesystem.h>
#include <SoundServerTone.h>
#include <TestEnvironment.h>
#include <WindowTitleBar.h>
#include <X11TestInput.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <optional>

namespace {
using namespace X11Test::Keycodes;

} // namespace

TEST(RecordingFullDiskX11, AFullDiskKeepsThePictureAndTheVoiceAndQuorlinGoesOn)
{
    QUORLIN_REQUIRE_X11();
    ASSERT_TRUE(QFileInfo(RunningApp::binaryPath()).isExecutable()) << qPrintable(RunningApp::binaryPath());
    ASSERT_TRUE(runningInstances(RunningApp::binaryPath()).isEmpty()) << "an earlier instance still runs";
    QuorlinTest::ScratchFilesystem disk(24 * 1024 * 1024);
    if (!disk.isMounted()) {
        GTEST_SKIP() << qPrintable(disk.whyNotMounted());
    }
    const QString captures = disk.path() + QStringLiteral("/captures");
    ASSERT_TRUE(QDir().mkpath(captures));

    // The recordings go to the small disk; the whole display, the microphone, no system audio.
    const AppHome home;
    ASSERT_TRUE(home.isValid());
    {
        QFile userDirs(home.config() + QStringLiteral("/user-dirs.dirs"));
        ASSERT_TRUE(userDirs.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_GT(userDirs.write(QStringLiteral("XDG_DOWNLOAD_DIR=\"%1\"\n").arg(captures).toUtf8()), 0);
    }
    ASSERT_TRUE(home.writeSettings(
        R"({"recordingAudioDeviceUID":"mic","recordingAudioDeviceInitialized":true,"recordingCountdownSeconds":0,)"
        R"("recordingRegionEnabled":false,"recordingCaptureSystemAudio":false,"recordingMaxFPS":30})"));
    RunningApp app(home.environment());
    ASSERT_TRUE(app.started());
    const QString& log = app.log();
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return log.contains(QLatin1String("Quorlin: mode applied")); }))
        << qPrintable(log);
    ASSERT_TRUE(waitUntilLaunchSettled(log)) << qPrintable(log);
    const SoundServerTone voice(QStringLiteral("micfeed"), 660);
    ASSERT_TRUE(voice.playing());
    const DesktopProbe probe;

    struct Case {
        const char* name;
        // Room left on the disk a few seconds into the recording.
        qint64 roomLeft;
        // The user stops the recording then (else the full disk stops it).
        bool userStops;
    };
    const Case cases[] = {
        { "the disk fills during the recording", 32 * 1024, false },
        { "less room than the recording takes when the user stops", 160 * 1024, true },
    };
    const QString errorLine = QStringLiteral("Quorlin Recording: error — ");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(disk.release() || !QFileInfo::exists(disk.path() + QStringLiteral("/filler")));
        const QStringList before = QDir(captures).entryList(QDir::Files | QDir::Hidden);
        const qsizetype started = log.count(QLatin1String("Quorlin Recording: state recording=1"));
        const qsizetype errors = log.count(errorLine);
        pauseAsAPersonDoes();
        ASSERT_TRUE(X11Test::typeKeyCombination({ altKey, shiftKey }, rKey));
        ASSERT_TRUE(QuorlinTest::waitUntil(
            [&] { return log.count(QLatin1String("Quorlin Recording: state recording=1")) == started + 1; }))
            << qPrintable(log);
        QTest::qWait(3000);
        ASSERT_TRUE(disk.fillUntilFree(c.roomLeft));
        if (c.userStops) {
            pauseAsAPersonDoes();
            ASSERT_TRUE(X11Test::typeKeyCombination({ altKey, shiftKey }, rKey));
        }
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return log.count(errorLine) == errors + 1; }, 60000))
            << qPrintable(log);
        EXPECT_EQ(app.process().state(), QProcess::Running) << "Quorlin ended";

        // The recording and its voice, under names the user sees; nothing hidden.
        QStringList added = QDir(captures).entryList(QDir::Files | QDir::Hidden);
        for (const QString& name : before)
            added.removeAll(name);
        ASSERT_EQ(added.size(), 2) << qPrintable(added.join(QLatin1Char('|')));
        const QStringList movies = added.filter(QRegularExpression(QStringLiteral("^Quorlin Recording .*\\.mp4$")));
        ASSERT_EQ(movies.size(), 1) << qPrintable(added.join(QLatin1Char('|')));
        const QString video = QDir(captures).filePath(movies.first());
        const QString voiceFile
            = QDir(captures).filePath(QFileInfo(video).completeBaseName() + QStringLiteral(" (voice).m4a"));
        EXPECT_TRUE(added.contains(QFileInfo(voiceFile).fileName())) << qPrintable(added.join(QLatin1Char('|')));
        const QString expected = c.userStops
            ? QStringLiteral("There was no room on the disk to mix the voice into the recording, so the voice is "
                             "saved beside it in “%1”.")
                  .arg(voiceFile)
            : QStringLiteral("The disk is full, so the recording stopped; what was recorded until then is saved in "
                             "“%1”, and its voice apart in “%2”.")
                  .arg(video, voiceFile);
        EXPECT_EQ(lastLogValue(log, errorLine), expected);

        // The alert says so; OK closes it.
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            return !probe.visibleWindows({ QStringLiteral("--name"), QStringLiteral("^Quorlin$") }).isEmpty()
                && X11Test::focusedWindowTitleContains(QStringLiteral("Quorlin"));
        })) << qPrintable(log);
        QTest::qWait(300);
        ASSERT_TRUE(X11Test::typeKeyCombination({}, returnKey));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            return probe.visibleWindows({ QStringLiteral("--name"), QStringLiteral("^Quorlin$") }).isEmpty();
        })) << "the alert stays";

        const auto probed = MediaProbe::probe(video);
        ASSERT_TRUE(probed) << qPrintable(video);
        EXPECT_GE(
            probed->value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble(),
            1.0);
        // Both files play to their end: a part cut by the disk ends at its last whole fragment.
        for (const QString& file : { video, voiceFile }) {
            const QString decoding = MediaProbe::decodeErrors(file);
            EXPECT_TRUE(decoding.isEmpty()) << qPrintable(QFileInfo(file).fileName()) << ": " << qPrintable(decoding);
        }
        EXPECT_GT(MediaProbe::bandLevel(voiceFile, 660), 0.05) << "the voice is not in its file";
    }
    EXPECT_TRUE(app.quit()) << qPrintable(app.log());
}

TEST(RecordingFullDiskX11, ASaveFolderThatCannotTakeTheRecordingRefusesItInOneSentenceUnderAWholeTitle)
{
    QUORLIN_REQUIRE_X11();
    ASSERT_TRUE(QFileInfo(RunningApp::binaryPath()).isExecutable()) << qPrintable(RunningApp::binaryPath());
    ASSERT_TRUE(runningInstances(RunningApp::binaryPath()).isEmpty()) << "an earlier instance still runs";
    QuorlinTest::ScratchFilesystem disk(1024 * 1024);
    if (!disk.isMounted()) {
        GTEST_SKIP() << qPrintable(disk.whyNotMounted());
    }
    const QString captures = disk.path() + QStringLiteral("/captures");
    ASSERT_TRUE(QDir().mkpath(captures));
    ASSERT_TRUE(disk.makeReadOnly());
    const DesktopProbe probe;

    // The title "Quorlin" as the window manager draws it whole, and how far the probe's places of
    // framed windows lie from Qt's (it counts a window's place inside its frame twice).
    QTemporaryDir shots;
    const std::optional<qint64> wholeTitle = QuorlinTest::wholeTitleInk(QStringLiteral("Quorlin"));
    ASSERT_TRUE(wholeTitle && *wholeTitle > 0) << "no title bar to read";
    QPoint probeBias;
    {
        QWidget framed;
        framed.resize(300, 100);
        framed.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&framed, QuorlinTest::loadedMachineCeilingMs));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return framed.frameGeometry() != framed.geometry(); }))
            << "the window manager does not frame windows";
        probeBias = probe.windowRect(QString::number(framed.winId())).topLeft() - framed.mapToGlobal(QPoint(0, 0));
    }

    struct Language {
        const char* name;
        AppLanguage language;
    };
    const Language languages[] = {
        { "ko", AppLanguage::korean },
        { "en", AppLanguage::english },
        { "km", AppLanguage::khmer },
    };
    const QString errorLine = QStringLiteral("Quorlin Recording: error — ");
    for (const Language& l : languages) {
        SCOPED_TRACE(l.name);
        const AppHome home;
        ASSERT_TRUE(home.isValid());
        {
            QFile userDirs(home.config() + QStringLiteral("/user-dirs.dirs"));
            ASSERT_TRUE(userDirs.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_GT(userDirs.write(QStringLiteral("XDG_DOWNLOAD_DIR=\"%1\"\n").arg(captures).toUtf8()), 0);
        }
        ASSERT_TRUE(home.writeSettings(R"({"recordingAudioDeviceInitialized":true,"recordingCountdownSeconds":0,)"
                                       R"("recordingRegionEnabled":false,"recordingCaptureSystemAudio":false})"));
        QProcessEnvironment environment = home.environment();
        environment.insert(QStringLiteral("LANGUAGE"), QLatin1String(l.name));
        RunningApp app(environment);
        ASSERT_TRUE(app.started());
        const QString& log = app.log();
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return log.contains(QLatin1String("Quorlin: mode applied")); }))
            << qPrintable(log);
        ASSERT_TRUE(waitUntilLaunchSettled(log)) << qPrintable(log);

        // What the user reads: the folder, and why in the words of the interface language.
        QString reason;
        {
            const InterfaceLanguageScope scope(l.language);
            reason = PlainReasons::of(SystemFailure::readOnly);
        }
        // Twice in one launch: the refusal leaves Quorlin ready to try again.
        for (int attempt = 0; attempt < 2; ++attempt) {
            SCOPED_TRACE(attempt);
            const qsizetype errors = log.count(errorLine);
            pauseAsAPersonDoes();
            ASSERT_TRUE(X11Test::typeKeyCombination({ altKey, shiftKey }, rKey));
            ASSERT_TRUE(QuorlinTest::waitUntil([&] { return log.count(errorLine) == errors + 1; })) << qPrintable(log);
            const QString said = lastLogValue(log, errorLine);
            if (l.language == AppLanguage::english) {
                EXPECT_EQ(said.toStdString(),
                    QStringLiteral("The recording did not start because it cannot be saved in “%1”: the disk is "
                                   "read-only.")
                        .arg(captures)
                        .toStdString());
            }
            EXPECT_TRUE(said.contains(QStringLiteral("“%1”").arg(captures))) << qPrintable(said);
            EXPECT_TRUE(said.contains(reason)) << qPrintable(said);
            EXPECT_FALSE(said.contains(QLatin1String("file system"), Qt::CaseInsensitive)) << qPrintable(said);
            EXPECT_EQ(log.count(QLatin1String("Quorlin Recording: state recording=1")), 0) << "it started";

            // The alert: its title bar shows "Quorlin" as a wide window shows it; OK closes it.
            QString alert;
            ASSERT_TRUE(QuorlinTest::waitUntil([&] {
                const QStringList shown = probe.visibleWindows({ QStringLiteral("--name"), QStringLiteral("^Quorlin$") });
                // The alert among our windows: not the capture panel nor the one-pixel ones.
                for (const QString& window : shown) {
                    const QRect rect = probe.windowRect(window);
                    if (rect.width() >= 100 && rect.height() >= 60 && rect.height() < 400)
                        alert = window;
                }
                return !alert.isEmpty() && X11Test::focusedWindowTitleContains(QStringLiteral("Quorlin"));
            })) << qPrintable(log);
            QTest::qWait(500);
            const std::optional<qint64> title
                = QuorlinTest::titleInk(probe.screenshot(shots), probe.windowRect(alert).translated(-probeBias));
            ASSERT_TRUE(title);
            EXPECT_GE(*title, *wholeTitle * 9 / 10) << "the title is cut: " << *title << " of " << *wholeTitle;
            EXPECT_LE(*title, *wholeTitle * 11 / 10) << "more than the title in its bar";
            ASSERT_TRUE(X11Test::typeKeyCombination({}, returnKey));
            ASSERT_TRUE(QuorlinTest::waitUntil([&] { return probe.windowRect(alert).isEmpty(); })) << "the alert stays";
        }
        EXPECT_TRUE(QDir(captures).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
        EXPECT_EQ(app.process().state(), QProcess::Running) << "Quorlin ended";
        EXPECT_TRUE(app.quit()) << qPrintable(app.log());
    }
}
