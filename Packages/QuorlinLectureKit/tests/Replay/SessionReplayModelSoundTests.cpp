// The replay model on its real player (decoded sound on a thread of its own) over a sound server
// that is slow to answer: whatever order the teacher's seeks, drags and plays come in, and however
// late the player's thread takes them, the sound starts from the playhead and the clock runs on
// from there.
#include <QuorlinLectureKit/Replay/SessionReplayModel.h>

#include <QuorlinPlatform/Media/AudioPlaybackSink.h>
#include <QuorlinPlatform/Media/DecodedAudioPlaybackEngine.h>

#include "TestEnvironment.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <ostream>
#include <thread>
#include <vector>

namespace {

constexpr int rate = 8000;
constexpr double fileSeconds = 10;

// A door on the player's thread that a test may hold shut: the sound server answering late.
struct Door {
    std::mutex mutex;
    std::condition_variable changed;
    bool shut = false;
    int waiting = 0;
    void pass()
    {
        std::unique_lock guard(mutex);
        ++waiting;
        changed.notify_all();
        changed.wait(guard, [&] { return !shut; });
        --waiting;
    }
    void close()
    {
        std::lock_guard guard(mutex);
        shut = true;
    }
    void open()
    {
        std::lock_guard guard(mutex);
        shut = false;
        changed.notify_all();
    }
    bool someoneWaits()
    {
        std::lock_guard guard(mutex);
        return waiting > 0;
    }
};

// What the sound server was given: every run of sound written after a flush, by its first sample
// (the fixture's samples say their own time) and its length.
struct Heard {
    std::mutex mutex;
    struct Run {
        double start = 0;
        qint64 frames = 0;
    };
    std::vector<Run> runs;
    int flushes = 0;
    Door opening;
    Door flushing;

    std::optional<Run> lastRun()
    {
        std::lock_guard guard(mutex);
        if (runs.empty())
            return std::nullopt;
        return runs.back();
    }
    int flushCount()
    {
        std::lock_guard guard(mutex);
        return flushes;
    }
};

// A sound server on the wall clock: a write takes as long as its sound lasts, and a tenth of a
// second stays queued unheard behind it; opening and flushing wait at the test's doors.
class SlowServerSink : public AudioPlaybackSink {
public:
    explicit SlowServerSink(std::shared_ptr<Heard> heard)
        : heard_(std::move(heard))
    {
    }
    bool open(int sampleRate, int channels, QString*) override
    {
        heard_->opening.pass();
        rate_ = sampleRate;
        channels_ = channels;
        return true;
    }
    bool isOpen() const override { return rate_ > 0; }
    bool write(const float* interleaved, qsizetype frames) override
    {
        {
            std::lock_guard guard(heard_->mutex);
            if (newRun_)
                heard_->runs.push_back({ interleaved[0] * 10.0, 0 });
            heard_->runs.back().frames += frames;
        }
        newRun_ = false;
        written_ += frames;
        std::this_thread::sleep_for(std::chrono::duration<double>(double(frames) / rate_));
        return true;
    }
    void flush() override
    {
        heard_->flushing.pass();
        std::lock_guard guard(heard_->mutex);
        ++heard_->flushes;
        newRun_ = true;
        written_ = 0;
    }
    double latency() override { return std::min(0.1, double(written_) / std::max(1, rate_)); }

private:
    std::shared_ptr<Heard> heard_;
    int rate_ = 0;
    int channels_ = 0;
    bool newRun_ = true;
    qint64 written_ = 0;
};

// A session of ten seconds whose audio's every sample is its own time in tenths of the file.
struct Lesson {
    QTemporaryDir dir;
    std::shared_ptr<Heard> heard = std::make_shared<Heard>();
    SessionReplayModel model { nullptr, [heard = heard] {
                                  return std::make_unique<DecodedAudioPlaybackEngine>(
                                      [heard] { return std::make_unique<SlowServerSink>(heard); });
                              } };

    QUrl write(std::optional<double> audioStartOffset = std::nullopt)
    {
        const QString audio = QDir(dir.path()).filePath(QStringLiteral("ramp.wav"));
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
            { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                QStringLiteral("-i"), QStringLiteral("aevalsrc=t/10:s=%1:d=%2").arg(rate).arg(fileSeconds),
                QStringLiteral("-c:a"), QStringLiteral("pcm_f32le"), audio });
        EXPECT_TRUE(ffmpeg.waitForFinished(QuorlinTest::loadedMachineCeilingMs) && ffmpeg.exitCode() == 0);
        LectureSession session;
        session.startedAt = QDateTime(QDate(2024, 3, 5), QTime(9, 0), QTimeZone::utc());
        session.audioFile = QStringLiteral("ramp.wav");
        session.audioStartOffset = audioStartOffset;
        session.events = { { 0.0, SessionEvent::slideChanged(0) }, { fileSeconds, SessionEvent::slideChanged(1) } };
        const QString json = QDir(dir.path()).filePath(QStringLiteral("lesson.json"));
        EXPECT_TRUE(session.write(json));
        return QUrl::fromLocalFile(json);
    }

    // Waits until the player's thread is held at `door`.
    static void waitAt(Door& door)
    {
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return door.someoneWaits(); }));
    }
    // Waits until the player's thread has flushed its output again since `flushes` were counted.
    void waitForFlushesBeyond(int flushes)
    {
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return heard->flushCount() > flushes; }));
    }
};

struct Ordering {
    const char* name;
    // Run after the session is loaded (its player may still be opening); ends with the play.
    std::function<void(Lesson&)> steps;
    double expected;
};

void PrintTo(const Ordering& ordering, std::ostream* out)
{
    *out << ordering.name;
}

class SessionReplayModelSound : public ::testing::TestWithParam<Ordering> { };

TEST_P(SessionReplayModelSound, PlayStartsTheSoundAtThePlayheadAndTheClockRunsOnFromThere)
{
    const Ordering& ordering = GetParam();
    Lesson lesson;
    const QUrl url = lesson.write();
    // The sound server is slow to open the output, as on a busy machine.
    lesson.heard->opening.close();
    lesson.model.load(url);
    ASSERT_TRUE(lesson.model.audioPlayer());
    ordering.steps(lesson);
    lesson.heard->opening.open();
    lesson.heard->flushing.open();
    ASSERT_TRUE(lesson.model.isPlaying());

    // The run of sound the play started: once it has lasted a quarter of a second, nothing
    // replaces it any more (no seek follows the play).
    std::optional<Heard::Run> run;
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        run = lesson.heard->lastRun();
        return run && run->frames >= rate / 4;
    })) << ordering.name
        << ": no sound";
    EXPECT_NEAR(run->start, ordering.expected, 0.01) << ordering.name << ": the sound starts elsewhere";
    // The clock, on the model's own timer, runs on from the playhead: never back before it.
    double lowest = lesson.model.currentTime();
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        lowest = std::min(lowest, lesson.model.currentTime());
        return lesson.model.currentTime() > ordering.expected + 0.3;
    })) << ordering.name
        << ": the clock stands at " << lesson.model.currentTime();
    EXPECT_GE(lowest, ordering.expected - 0.01) << ordering.name << ": the clock went back";
    EXPECT_LT(lesson.model.currentTime(), ordering.expected + 3) << ordering.name;
    lesson.model.pause();
}

// Plays from the start until the sound runs, and pauses there (the player's thread has taken it).
void playABitAndPause(Lesson& lesson)
{
    lesson.heard->opening.open();
    lesson.model.play();
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        const auto run = lesson.heard->lastRun();
        return run && run->frames >= rate / 10;
    }));
    const int flushes = lesson.heard->flushCount();
    lesson.model.pause();
    lesson.waitForFlushesBeyond(flushes);
}

// A knob dragged from 8 s to 5 s: a seek, and a short burst of sound, at every step.
void dragTo5(Lesson& lesson)
{
    for (const double at : { 8.0, 7.0, 6.0, 5.0 })
        lesson.model.seek(at);
}

const Ordering orderings[] = {
    { "a drag while the output opens, then Play at once",
        [](Lesson& lesson) {
            dragTo5(lesson);
            lesson.model.play();
        },
        5.0 },
    { "Play asked while the output opens, then a drag",
        [](Lesson& lesson) {
            lesson.model.play();
            dragTo5(lesson);
        },
        5.0 },
    { "a drag whose bursts have ended on the player's thread, then Play",
        [](Lesson& lesson) {
            playABitAndPause(lesson);
            const int flushes = lesson.heard->flushCount();
            dragTo5(lesson);
            lesson.model.endScrubBurst();
            // The drag's seeks may come together on the player's thread: at least one is taken.
            lesson.waitForFlushesBeyond(flushes);
            lesson.model.play();
        },
        5.0 },
    { "a drag ended and Play asked while the player's thread still flushes an earlier step",
        [](Lesson& lesson) {
            playABitAndPause(lesson);
            lesson.heard->flushing.close();
            lesson.model.seek(8);
            Lesson::waitAt(lesson.heard->flushing);
            for (const double at : { 7.0, 6.0, 5.0 })
                lesson.model.seek(at);
            lesson.model.endScrubBurst();
            lesson.model.play();
        },
        5.0 },
    { "a pause still being carried out on the player's thread when a seek and Play follow",
        [](Lesson& lesson) {
            lesson.heard->opening.open();
            lesson.model.seek(8);
            lesson.model.play();
            ASSERT_TRUE(QuorlinTest::waitUntil([&] {
                const auto run = lesson.heard->lastRun();
                return run && std::abs(run->start - 8.0) < 0.01 && run->frames > 0;
            }));
            lesson.heard->flushing.close();
            lesson.model.pause();
            Lesson::waitAt(lesson.heard->flushing);
            lesson.model.seek(5);
            lesson.model.play();
        },
        5.0 },
    { "a drag while playing, ended where the sound then plays on",
        [](Lesson& lesson) {
            lesson.heard->opening.open();
            lesson.model.play();
            ASSERT_TRUE(QuorlinTest::waitUntil([&] {
                const auto run = lesson.heard->lastRun();
                return run && run->frames >= rate / 10;
            }));
            dragTo5(lesson);
        },
        5.0 },
};

INSTANTIATE_TEST_SUITE_P(Orderings, SessionReplayModelSound, ::testing::ValuesIn(orderings),
    [](const ::testing::TestParamInfo<Ordering>& info) { return "Ordering" + std::to_string(info.index); });

// A microphone that started 1.25 s after the session, on the real player with its decoded file:
// nothing sounds before the clock reaches the voice, and at an event of the session (here 4.25 s,
// a moment of the audio 3 s in) the sound heard is of that moment of the audio, as in the film.
TEST(SessionReplayModelSoundOffset, TheVoiceOfALateMicrophoneIsHeardWithTheEventsOfItsMoment)
{
    constexpr double offset = 1.25;
    Lesson lesson;
    const QUrl url = lesson.write(offset);
    lesson.heard->opening.open();
    lesson.heard->flushing.open();
    lesson.model.load(url);
    ASSERT_TRUE(lesson.model.audioPlayer());
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return lesson.model.audioPlayer()->duration() > 0; }));
    lesson.model.play();
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return lesson.model.currentTime() > 0.8; }));
    EXPECT_FALSE(lesson.heard->lastRun()) << "sound before the microphone started";

    // Where the sound heard is on the audio's time line: the end of what was written, less what
    // the output still holds (the fixture's sink holds a tenth of a second).
    const auto heardAudioTime = [&]() -> std::optional<double> {
        const std::optional<Heard::Run> run = lesson.heard->lastRun();
        if (!run || run->frames < rate / 5)
            return std::nullopt;
        return run->start + double(run->frames) / rate - 0.1;
    };
    std::optional<double> heard;
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        if (lesson.model.currentTime() < 4.25)
            return false;
        heard = heardAudioTime();
        return true;
    })) << "the clock stands at " << lesson.model.currentTime();
    ASSERT_TRUE(heard) << "no sound by the event";
    EXPECT_NEAR(*heard, lesson.model.currentTime() - offset, 0.15) << "at the clock's " << lesson.model.currentTime();
    EXPECT_LT(lesson.model.currentTime(), 4.25 + 0.2);
    const std::optional<Heard::Run> first = lesson.heard->lastRun();
    EXPECT_LT(first->start, 0.1) << "the voice starts from its beginning";

    // A seek while playing: the sound goes on from the seeked moment of the voice.
    lesson.model.seek(7.25);
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        const std::optional<Heard::Run> run = lesson.heard->lastRun();
        return run && std::abs(run->start - 6.0) < 0.05 && run->frames >= rate / 5;
    })) << "the sound after the seek starts at " << lesson.heard->lastRun()->start;
    lesson.model.pause();
}

} // namespace
