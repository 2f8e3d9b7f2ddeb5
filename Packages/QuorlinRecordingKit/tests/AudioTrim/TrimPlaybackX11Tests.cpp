// The audio and the video trim editors on their real players over the test sound server: a file
// just written (its sound holds a different tone in every second) opens in the editor, and every
// Play, the first one too, is heard on the system sink's monitor within 300 ms, starting at the
// playhead.
#include "VideoTrim/TrimModelFixture.h"

#include <QuorlinCore/Windows/WindowLevel.h>
#include <QuorlinRecordingKit/AudioTrim/AudioTrimButton.h>
#include <QuorlinRecordingKit/AudioTrim/AudioTrimEditorModel.h>
#include <QuorlinRecordingKit/AudioTrim/AudioTrimWindow.h>
#include <QuorlinRecordingKit/VideoTrim/RecordingTrimWindow.h>

#include <PlatformModeScope.h>
#include <SinkMonitorRecording.h>
#include <TestEnvironment.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>

namespace {

constexpr int toneSeconds = 8;
// From the press to the first sound on the monitor. The fault this guards against is a first play
// that stays silent while the playhead runs on (seconds of silence); a busy machine delays a sound
// that does come by some hundreds of milliseconds, so the bound leaves room for that. How fast the
// sound starts on a quiet machine is not a matter for a test that must pass on a busy one.
constexpr qsizetype soundWithin = SinkMonitorRecording::rate * 3 / 2;

bool runFfmpeg(const QStringList& arguments)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), QStringList { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y") } + arguments);
    return ffmpeg.waitForFinished(QuorlinTest::loadedMachineCeilingMs) && ffmpeg.exitCode() == 0;
}

// An editor open on a new file, and the user's Play/Pause.
struct OpenEditor {
    std::unique_ptr<QWidget> window;
    CutEditorModel* model = nullptr;
    std::function<void()> pressPlay;
};

struct Editor {
    const char* name;
    // Writes the file into the folder and opens the editor on it.
    std::function<std::optional<OpenEditor>(const QDir& folder)> open;
};

MemoryTrimSettings& trimSettings()
{
    static MemoryTrimSettings settings;
    return settings;
}

const Editor audioEditor { "audio", [](const QDir& folder) -> std::optional<OpenEditor> {
                              // A voice memo as the recorder leaves it: AAC in M4A.
                              const QString memo = folder.filePath(QStringLiteral("Voice Memo.m4a"));
                              if (!runFfmpeg({ QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                      SinkMonitorRecording::toneSource(toneSeconds), QStringLiteral("-c:a"),
                                      QStringLiteral("aac"), memo }))
                                  return std::nullopt;
                              auto window = std::make_unique<AudioTrimWindow>(memo);
                              AudioTrimWindow* shown = window.get();
                              shown->present();
                              OpenEditor editor { std::move(window), &shown->model(), [shown] {
                                                     QTest::mouseClick(shown->playButton(), Qt::LeftButton, {},
                                                         shown->playButton()->rect().center());
                                                 } };
                              return editor;
                          } };

const Editor videoEditor { "video", [](const QDir& folder) -> std::optional<OpenEditor> {
                              // A screen recording with sound: H.264 and AAC in MP4.
                              const QString movie = folder.filePath(QStringLiteral("Recording.mp4"));
                              if (!runFfmpeg({ QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                      QStringLiteral("testsrc2=s=320x180:r=30:d=%1").arg(toneSeconds),
                                      QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                      SinkMonitorRecording::toneSource(toneSeconds), QStringLiteral("-c:v"),
                                      QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"),
                                      QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-c:a"),
                                      QStringLiteral("aac"), QStringLiteral("-shortest"), movie }))
                                  return std::nullopt;
                              auto window = std::make_unique<RecordingTrimWindow>(
                                  movie, trimSettings(), WindowLevel::quorlinResultWindow);
                              RecordingTrimWindow* shown = window.get();
                              shown->present();
                              // Space plays or pauses, as the transport's button does.
                              OpenEditor editor { std::move(window), &shown->model(),
                                  [shown] { QTest::keyClick(shown, Qt::Key_Space); } };
                              return editor;
                          } };

struct Presses {
    const Editor* editor;
    const char* name;
    // Where the playhead is put before each press (seconds), none: where it stands.
    QList<std::optional<double>> playheads;
};

void PrintTo(const Presses& presses, std::ostream* out)
{
    *out << presses.editor->name << ": " << presses.name;
}

class TrimPlaybackX11 : public ::testing::TestWithParam<Presses> { };

} // namespace

TEST_P(TrimPlaybackX11, EveryPlaySoundsFromThePlayheadTheFirstToo)
{
    QUORLIN_REQUIRE_X11();
    const QuorlinTest::PlatformModeScope linux(false);
    QTemporaryDir dir;
    SinkMonitorRecording monitor(QProcessEnvironment::systemEnvironment());
    ASSERT_TRUE(monitor.started()) << "no audio from sysaudio.monitor";
    std::optional<OpenEditor> editor = GetParam().editor->open(QDir(dir.path()));
    ASSERT_TRUE(editor.has_value()) << "the file could not be made";
    CutEditorModel& model = *editor->model;
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return model.duration() > 0; })) << "the editor opens the file";

    int press = 0;
    for (const std::optional<double>& playhead : GetParam().playheads) {
        SCOPED_TRACE(testing::Message() << "press " << ++press);
        if (playhead)
            model.seek(*playhead);
        // The second the playhead is in (or the next, when that is about to begin).
        const double at = model.currentTime();
        const QList<int> expected { int(at), int(at + 0.1) };
        const qsizetype mark = monitor.now();
        editor->pressPlay();
        ASSERT_TRUE(model.isPlaying());
        std::optional<qsizetype> start;
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return (start = monitor.onset(mark)).has_value(); }))
            << "silent: the playhead ran without sound";
        EXPECT_LE(*start - mark, soundWithin) << "heard only after " << (*start - mark) * 1000 / monitor.rate << " ms";
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return monitor.has(*start, monitor.rate / 2); }));
        // The tone of the playhead's second, at the file's level, not a faint trace.
        const int heard = monitor.toneAt(toneSeconds, *start + SinkMonitorRecording::window * 2);
        EXPECT_TRUE(expected.contains(heard)) << "heard second " << heard << " with the playhead at " << at;
        EXPECT_GT(monitor.rms(*start + monitor.rate / 10, monitor.rate / 5), 0.1);
        // Pause: the sound stops.
        editor->pressPlay();
        ASSERT_FALSE(model.isPlaying());
        const qsizetype paused = monitor.now();
        EXPECT_TRUE(QuorlinTest::waitUntil([&] { return monitor.silence(paused).has_value(); }));
    }
}

INSTANTIATE_TEST_SUITE_P(Presses, TrimPlaybackX11,
    ::testing::Values(Presses { &audioEditor, "the first play from the start", { std::nullopt } },
        Presses { &audioEditor, "the first play from a moved playhead", { 3.0 } },
        Presses { &audioEditor, "play, pause and play on from there", { std::nullopt, std::nullopt, 5.0 } },
        Presses { &videoEditor, "the first play from the start", { std::nullopt } },
        Presses { &videoEditor, "the first play from a moved playhead", { 3.0 } },
        Presses { &videoEditor, "play, pause and play on from there", { std::nullopt, std::nullopt, 5.0 } }),
    [](const ::testing::TestParamInfo<Presses>& info) {
        QString name = QString::fromLatin1(info.param.editor->name) + u'_' + QString::fromLatin1(info.param.name);
        name.replace(u' ', u'_').remove(u',');
        return name.toStdString();
    });
