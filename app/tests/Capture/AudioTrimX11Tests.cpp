// The audio trim editor as a user meets it: a memo opened through the trim command, played on the
// sound server, IN dragged to the middle with the pointer, Return to save.
#include <QuorlinApp/Capture/CaptureFileWindows.h>
#include <QuorlinCore/Modal/QuorlinModalRouter.h>
#include <QuorlinRecordingKit/AudioTrim/AudioTrimButton.h>
#include <QuorlinRecordingKit/AudioTrim/AudioTrimEditorModel.h>
#include <QuorlinRecordingKit/AudioTrim/AudioTrimTimelineView.h>
#include <QuorlinRecordingKit/AudioTrim/AudioTrimWindow.h>

#include <PlatformModeScope.h>

#include <TestEnvironment.h>
#include <X11TestInput.h>

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include "FakeAnnotationSettings.h"
#include "X11Keycodes.h"

#include <gtest/gtest.h>

namespace {

using namespace X11Test::Keycodes;

bool ffmpeg(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("ffmpeg"),
        QStringList { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y") } + arguments);
    return process.waitForFinished(60000) && process.exitCode() == 0;
}

double probedDuration(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("ffprobe"),
        { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-print_format"), QStringLiteral("json"),
            QStringLiteral("-show_format"), path });
    if (!process.waitForFinished(QuorlinTest::loadedMachineCeilingMs) || process.exitCode() != 0)
        return -1;
    const QJsonObject format
        = QJsonDocument::fromJson(process.readAllStandardOutput()).object().value(QStringLiteral("format")).toObject();
    return format.value(QStringLiteral("duration")).toString().toDouble();
}

bool waitFor(const std::function<bool()>& condition, int ms = 15000)
{
    for (int waited = 0; waited < ms && !condition(); waited += 20)
        QTest::qWait(20);
    return condition();
}

} // namespace

TEST(AudioTrimX11, AMemoPlaysAndItsSecondHalfIsSavedBesideIt)
{
    QUORLIN_REQUIRE_X11();
    const QuorlinTest::PlatformModeScope realPlatform(false);
    QuorlinModalRouter::setRunAlert([](QMessageBox&) { return 0; });
    // Also when a check stops the case early.
    const auto restoreAlerts = qScopeGuard([] { QuorlinModalRouter::setRunAlert(nullptr); });

    QTemporaryDir folder;
    const QString memo = folder.filePath(QStringLiteral("Quorlin Voice 2026-12-13 01.00.00.m4a"));
    ASSERT_TRUE(ffmpeg({ QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
        QStringLiteral("sine=frequency=440:duration=8:sample_rate=48000"), QStringLiteral("-c:a"),
        QStringLiteral("aac"), memo }));

    FakeAnnotationSettings annotationSettings;
    CaptureFileWindows files(annotationSettings);
    files.openTrim(QUrl::fromLocalFile(memo));
    ASSERT_EQ(files.audioTrimWindows().size(), 1);
    AudioTrimWindow* window = files.audioTrimWindows().first();
    EXPECT_EQ(window->windowTitle(), QFileInfo(memo).fileName());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, QuorlinTest::loadedMachineCeilingMs));
    AudioTrimEditorModel& model = window->model();
    ASSERT_TRUE(waitFor([&] { return model.duration() > 7.5; })) << "the player reports the length";
    ASSERT_TRUE(waitFor([&] { return !model.waveformLoading(); }));
    // Before any play the waveform and the playhead show (nothing waits for the player's output).
    window->repaint();
    QGuiApplication::primaryScreen()
        ->grabWindow(0, window->frameGeometry().x(), window->frameGeometry().y(), window->frameGeometry().width(),
            window->frameGeometry().height())
        .save(QStringLiteral(QUORLIN_BINARY_DIR "/audio-trim-x11-opened.png"));

    // Play on the sound server: the playhead moves, then pause.
    const QPoint play = window->playButton()->mapToGlobal(window->playButton()->rect().center());
    ASSERT_TRUE(X11Test::movePointerTo(play.x(), play.y()));
    ASSERT_TRUE(X11Test::clickButton(1));
    ASSERT_TRUE(waitFor([&] { return model.isPlaying() && model.currentTime() > 0.3; })) << model.currentTime();
    ASSERT_TRUE(X11Test::clickButton(1));
    ASSERT_TRUE(waitFor([&] { return !model.isPlaying(); }));

    // IN from the start to the middle of the time line, as a hand drags it.
    AudioTrimTimelineView* timeline = window->timeline();
    const QPoint grab = timeline->mapToGlobal(QPoint(20, 28));
    const QPoint middle = timeline->mapToGlobal(QPoint(timeline->width() / 2, 28));
    ASSERT_TRUE(X11Test::movePointerTo(grab.x(), grab.y()));
    ASSERT_TRUE(X11Test::pressButton(1));
    for (int step = 1; step <= 10; ++step) {
        ASSERT_TRUE(X11Test::movePointerTo(grab.x() + (middle.x() - grab.x()) * step / 10, grab.y()));
        QTest::qWait(15);
    }
    ASSERT_TRUE(X11Test::releaseButton(1));
    ASSERT_TRUE(waitFor([&] { return std::abs(model.trimIn() - 4) < 0.1; })) << model.trimIn();

    ASSERT_TRUE(X11Test::typeKeyCombination({}, returnKey));
    const QString saved = folder.filePath(QStringLiteral("Quorlin Voice 2026-12-13 01.00.00 Trimmed.m4a"));
    ASSERT_TRUE(waitFor([&] {
        return !model.isExporting() && model.exportMessage().has_value() && QFileInfo::exists(saved);
    })) << model.exportMessage().value_or(QString()).toStdString();
    EXPECT_NEAR(probedDuration(saved), 8 - model.trimIn(), 0.03);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 2) << "the memo and its trimmed copy";

    // Escape closes the editor, which leaves the list.
    ASSERT_TRUE(X11Test::typeKeyCombination({}, 9));
    ASSERT_TRUE(waitFor([&] { return files.audioTrimWindows().isEmpty(); }));
}
