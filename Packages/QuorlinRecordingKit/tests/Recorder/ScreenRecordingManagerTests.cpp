#include "MediaProbe.h"

#include <QuorlinPlatform/Audio/FakeAudioCaptureSource.h>
#include <QuorlinPlatform/Capture/FakeRecordingFrameSource.h>
#include <QuorlinPlatform/Media/ScreenVideoWriter.h>
#include <QuorlinRecordingKit/Recorder/ScreenRecordingManager.h>
#include <QuorlinRecordingKit/Recovery/RecordingRecovery.h>

#include <DecodedSound.h>
#include <NoiseImage.h>
#include <ScratchFilesystem.h>
#include <TestEnvironment.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>

namespace {

// Holds new pictures back from the writer while closed: an encoder that fell behind.
class WriterGate {
public:
    void close()
    {
        std::lock_guard lock(mutex_);
        open_ = false;
    }
    void open()
    {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        changed_.notify_all();
    }
    void pass()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = true;
};

// The real writer, whose new pictures pass the gate first.
class GatedWriter : public ScreenVideoWriter {
public:
    GatedWriter(std::unique_ptr<ScreenVideoWriter> writer, WriterGate& gate)
        : writer_(std::move(writer))
        , gate_(gate)
    {
    }
    const ScreenVideoWriterSettings& settings() const override { return writer_->settings(); }
    bool hasSystemAudioInput() const override { return writer_->hasSystemAudioInput(); }
    Status status() const override { return writer_->status(); }
    std::optional<QString> errorDescription() const override { return writer_->errorDescription(); }
    MediaWriteFailure failure() const override { return writer_->failure(); }
    qint64 videoFramesWritten() const override { return writer_->videoFramesWritten(); }
    bool startWriting() override { return writer_->startWriting(); }
    bool appendVideo(const QImage& picture, double seconds) override
    {
        gate_.pass();
        return writer_->appendVideo(picture, seconds);
    }
    bool appendRepeatedVideo(double seconds) override { return writer_->appendRepeatedVideo(seconds); }
    bool appendAudio(const float* interleavedStereo, qsizetype frames, double seconds) override
    {
        return writer_->appendAudio(interleavedStereo, frames, seconds);
    }
    bool finishWriting() override { return writer_->finishWriting(); }
    void cancelWriting() override { writer_->cancelWriting(); }
    bool hasPlayablePart() const override { return writer_->hasPlayablePart(); }

private:
    std::unique_ptr<ScreenVideoWriter> writer_;
    WriterGate& gate_;
};

// A recorder on fake frames and audio, with the real writer, in a folder of its own.
class RecorderHarness {
public:
    RecorderHarness()
    {
        ScreenRecordingManager::Environment environment;
        environment.makeWriter
            = [this](const ScreenVideoWriterSettings& settings) -> std::unique_ptr<ScreenVideoWriter> {
            return std::make_unique<GatedWriter>(ScreenVideoWriter::create(settings), writerGate);
        };
        environment.makeFrameSource = [this] {
            auto source = std::make_unique<FakeRecordingFrameSource>();
            frames = source.get();
            return source;
        };
        environment.makeAudioSource = [this]() -> std::unique_ptr<AudioCaptureSource> {
            auto source = std::make_unique<FakeAudioCaptureSource>();
            source->openedAt = clock;
            audioSources.append(source.get());
            return source;
        };
        environment.audioDevices = [this] { return devices; };
        environment.captureDirectory = [this] { return directory.isEmpty() ? folder.path() : directory; };
        environment.now = [] { return QDateTime(QDate(2025, 3, 1), QTime(14, 5, 9)); };
        environment.clock = [this] { return clock; };
        environment.hasCaptureAccess = [this] { return captureAccess; };
        environment.journalFolder = [this] { return journal.path(); };
        recorder = std::make_unique<ScreenRecordingManager>(std::move(environment), nullptr);
        recorder->onStateChange
            = [this](bool state) { events.append(state ? QStringLiteral("state:1") : QStringLiteral("state:0")); };
        recorder->onPauseChange
            = [this](bool paused) { events.append(paused ? QStringLiteral("pause:1") : QStringLiteral("pause:0")); };
        recorder->onError = [this](const QString& text) {
            events.append(QStringLiteral("error"));
            errors.append(text);
        };
        recorder->onFinished = [this](const QString& path) {
            events.append(QStringLiteral("finished"));
            finished = path;
        };
    }

    ScreenRecordingManager::StartRequest request(QSize points = QSize(320, 240), qreal scale = 1.0) const
    {
        ScreenRecordingManager::StartRequest request;
        request.screen.displayID = 7;
        request.screen.frame = QRect(QPoint(0, 0), points);
        request.screen.scale = scale;
        request.captureSystemAudio = true;
        request.resolutionCap = RecordingResolutionCap::native;
        request.frameRate = RecordingFrameRate::fps30;
        return request;
    }

    QImage picture(QColor color) const
    {
        QImage image(320, 240, QImage::Format_RGB32);
        image.fill(color);
        return image;
    }

    void frame(const QImage& image, double at)
    {
        clock = at;
        frames->deliver(image, at);
        recorder->drainOutputQueue();
    }

    // 10 ms of a stereo tone (440 Hz unless said) at `at`.
    void audio(double at, AudioCaptureSource* source = nullptr, int frequency = 440)
    {
        std::vector<float> samples(480 * 2);
        for (int i = 0; i < 480; ++i)
            samples[i * 2] = samples[i * 2 + 1]
                = 0.3f * float(std::sin(2 * M_PI * frequency * (std::llround(at * 48000) + i) / 48000.0));
        auto* fake = static_cast<FakeAudioCaptureSource*>(source ? source : systemAudio());
        fake->deliver(samples.data(), 480, at);
        recorder->drainOutputQueue();
    }

    AudioCaptureSource* systemAudio() const { return recorder->systemAudioSource(); }

    // Starts a recording of the "usb-mic" microphone without system audio: the microphone's
    // source, or nothing when the recording did not start with it.
    FakeAudioCaptureSource* startWithMicrophone()
    {
        devices = QList<AudioCaptureSource::Device> { { QStringLiteral("usb-mic"), QStringLiteral("USB Audio Device"),
            false } };
        auto started = request();
        started.captureSystemAudio = false;
        started.audioDeviceUID = QStringLiteral("usb-mic");
        recorder->start(started);
        if (!QuorlinTest::waitUntil([this] { return events.contains(QStringLiteral("state:1")); }))
            return nullptr;
        return static_cast<FakeAudioCaptureSource*>(recorder->microphoneSource());
    }

    bool stopAndWait()
    {
        recorder->stop();
        return QuorlinTest::waitUntil(
            [this] { return events.contains(QStringLiteral("state:0")) && events.size() >= 2; }, 60000);
    }

    WriterGate writerGate;
    QTemporaryDir folder;
    // The notes of the recordings under way.
    QTemporaryDir journal;
    // Where recordings go instead of `folder`, when set.
    QString directory;
    double clock = 100.0;
    bool captureAccess = true;
    std::optional<QList<AudioCaptureSource::Device>> devices = QList<AudioCaptureSource::Device> {};
    FakeRecordingFrameSource* frames = nullptr;
    QList<FakeAudioCaptureSource*> audioSources;
    std::unique_ptr<ScreenRecordingManager> recorder;
    QStringList events;
    QStringList errors;
    QString finished;
};

bool waitStarted(RecorderHarness& h)
{
    return QuorlinTest::waitUntil([&] { return h.events.contains(QStringLiteral("state:1")); });
}

} // namespace

TEST(ScreenRecordingManager, IdleFramesStartNothingAndAStopWithoutAPictureSavesNothingAndSaysSo)
{
    // The stream looked at the screen but gave no picture; or it ended before its first look.
    for (const bool streamEnds : { false, true }) {
        SCOPED_TRACE(streamEnds ? "the stream ended" : "idle frames");
        RecorderHarness h;
        h.recorder->start(h.request());
        ASSERT_TRUE(waitStarted(h));
        const QString path = *h.recorder->outputPath();
        EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("Quorlin Recording 2025-03-01 14.05.09.mp4"));
        if (streamEnds) {
            h.recorder->stop();
            h.frames->failStream(QStringLiteral("the X connection broke"));
            ASSERT_TRUE(QuorlinTest::waitUntil([&] { return h.events.size() >= 3; }));
        } else {
            h.frame(QImage(), 100.0);
            h.frame(QImage(), 100.5);
            h.audio(100.6);
            ASSERT_TRUE(h.stopAndWait());
        }
        EXPECT_EQ(
            h.events, (QStringList { QStringLiteral("state:1"), QStringLiteral("state:0"), QStringLiteral("error") }));
        EXPECT_EQ(h.errors, QStringList { ScreenRecordingManager::nothingRecordedText() });
        // The file that held the name is gone; nothing else was written.
        EXPECT_FALSE(QFileInfo::exists(path));
        EXPECT_TRUE(QDir(h.folder.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
}

TEST(ScreenRecordingManager, ARecordingStoppedAtAnyMomentAfterItsStartIsAPlayableFileFromStartToStop)
{
    // Started at 100.0 on the clock, stopped at `stopAt`. The stream's first picture comes at
    // `firstAt`: before the stop and handled, still waiting on the output queue when the stop
    // comes, or only after the stop (the capture was slow to start). The sound comes from
    // `soundFrom` (none: no sound at all) every 10 ms, up to the stop.
    enum class First { handled, queued, afterStop };
    struct Case {
        const char* name;
        double stopAt;
        double firstAt;
        First first;
        std::optional<double> soundFrom;
    };
    const Case cases[] = {
        { "0.2 s, first picture after the stop, no sound", 100.2, 100.4, First::afterStop, std::nullopt },
        { "0.2 s, first picture queued at the stop", 100.2, 100.1, First::queued, 100.0 },
        { "1 s, first picture after 0.8 s, sound from the start", 101.0, 100.8, First::handled, 100.0 },
        { "2 s, first picture at once, sound from 1.5 s", 102.0, 100.0, First::handled, 101.5 },
        { "2 s, first picture after the stop, sound from 0.3 s", 102.0, 102.5, First::afterStop, 100.3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecorderHarness h;
        h.recorder->start(h.request());
        ASSERT_TRUE(waitStarted(h));
        // The sound that comes before the stop, some of it before the first picture.
        auto sound = [&](double from, double to) {
            if (!c.soundFrom)
                return;
            for (double at = std::max(from, *c.soundFrom); at < to - 1e-9; at += 0.01) {
                h.clock = at;
                h.audio(at);
            }
        };
        const double pictureOrStop = std::min(c.firstAt, c.stopAt);
        sound(100.0, pictureOrStop);
        if (c.first == First::handled) {
            h.frame(h.picture(Qt::red), c.firstAt);
            // A still screen after it.
            for (double at = c.firstAt + 0.1; at < c.stopAt - 1e-9; at += 0.1)
                h.frame(QImage(), at);
            sound(pictureOrStop, c.stopAt);
        } else if (c.first == First::queued) {
            h.frames->deliver(h.picture(Qt::red), c.firstAt);
        }
        h.clock = c.stopAt;
        h.recorder->stop();
        if (c.first == First::afterStop) {
            // The stop waits for the stream's first look at the screen.
            h.clock = c.firstAt;
            h.frames->deliver(h.picture(Qt::red), c.firstAt);
        }
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return h.events.contains(QStringLiteral("state:0")); }, 60000));
        ASSERT_FALSE(h.finished.isEmpty()) << h.errors.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(h.errors.isEmpty()) << h.errors.join(QLatin1Char('|')).toStdString();

        const auto probed = MediaProbe::probe(h.finished, true);
        ASSERT_TRUE(probed);
        const QList<double> times = MediaProbe::videoPacketTimes(*probed);
        ASSERT_GE(times.size(), 2);
        const double length = c.stopAt - 100.0;
        EXPECT_NEAR(times.first(), 0.0, 0.002);
        EXPECT_NEAR(times.last(), length, 0.002);
        for (qsizetype i = 1; i < times.size(); ++i)
            EXPECT_LE(times[i] - times[i - 1], ScreenRecordingManager::stillFrameRepeatSeconds + 0.002)
                << "frame " << i;
        const double duration = probed->value(QStringLiteral("format"))
                                    .toObject()
                                    .value(QStringLiteral("duration"))
                                    .toString()
                                    .toDouble();
        EXPECT_NEAR(duration, length + 1.0 / 30, 0.03);
        // A sound track as long as the video, silent where no sound came.
        const QList<QJsonObject> audio = MediaProbe::streams(*probed, QStringLiteral("audio"));
        ASSERT_EQ(audio.size(), 1);
        EXPECT_NEAR(audio[0].value(QStringLiteral("start_time")).toString().toDouble(), 0.0, 0.03);
        EXPECT_NEAR(audio[0].value(QStringLiteral("duration")).toString().toDouble(), length, 0.05);
        if (c.soundFrom && *c.soundFrom < pictureOrStop) {
            EXPECT_GT(MediaProbe::bandLevel(h.finished, 440), 0.03) << "the sound before the first picture is lost";
        }
    }
}

TEST(ScreenRecordingManager, PausedTimeIsCutAndAudioStaysCloseBehindTheVideo)
{
    RecorderHarness h;
    h.recorder->start(h.request());
    ASSERT_TRUE(waitStarted(h));
    h.frame(h.picture(Qt::red), 100.0);
    h.frame(h.picture(Qt::green), 100.5);
    // A pause of 2 s, then a frame captured 2.5 s after the last one lands 0.5 s after it.
    h.clock = 100.5;
    h.recorder->pause();
    h.frame(h.picture(Qt::blue), 101.5); // while paused: dropped
    h.clock = 102.5;
    h.recorder->resume();
    h.frame(h.picture(Qt::yellow), 103.0);
    // Audio: 0.76 s ahead of the last frame is dropped, 0.75 s is kept.
    h.audio(103.0 + 0.76);
    h.audio(103.0 + 0.75 - 2.0); // already past (lies before the written audio): kept only once
    ASSERT_TRUE(h.stopAndWait());
    ASSERT_FALSE(h.finished.isEmpty()) << h.errors.join(QLatin1Char('|')).toStdString();
    const auto probed = MediaProbe::probe(h.finished, true);
    ASSERT_TRUE(probed);
    const QList<double> times = MediaProbe::videoPacketTimes(*probed);
    ASSERT_GE(times.size(), 3);
    EXPECT_NEAR(times[0], 0.0, 0.002);
    EXPECT_NEAR(times[1], 0.5, 0.002);
    EXPECT_NEAR(times[2], 1.0, 0.002);
    const QList<QJsonObject> video = MediaProbe::streams(*probed, QStringLiteral("video"));
    ASSERT_EQ(video.size(), 1);
    EXPECT_EQ(video[0].value(QStringLiteral("codec_name")).toString(), QStringLiteral("h264"));
    EXPECT_EQ(video[0].value(QStringLiteral("profile")).toString(), QStringLiteral("High"));
    EXPECT_EQ(video[0].value(QStringLiteral("has_b_frames")).toInt(), 0);
    EXPECT_EQ(MediaProbe::streams(*probed, QStringLiteral("audio")).size(), 1);
}

TEST(ScreenRecordingManager, AudioLeadLimitKeepsThreeQuartersOfASecond)
{
    for (const auto& [lead, kept] : { std::pair { 0.76, false }, std::pair { 0.75, true } }) {
        RecorderHarness h;
        h.recorder->start(h.request());
        ASSERT_TRUE(waitStarted(h));
        h.frame(h.picture(Qt::red), 100.0);
        h.audio(100.0 + lead);
        ASSERT_TRUE(h.stopAndWait());
        ASSERT_FALSE(h.finished.isEmpty());
        const auto probed = MediaProbe::probe(h.finished, true);
        ASSERT_TRUE(probed);
        int audioPackets = 0;
        for (const QJsonValue& packet : probed->value(QStringLiteral("packets")).toArray()) {
            if (packet.toObject().value(QStringLiteral("codec_type")).toString() == QLatin1String("audio"))
                ++audioPackets;
        }
        EXPECT_EQ(audioPackets > 0, kept) << "lead " << lead;
    }
}

TEST(ScreenRecordingManager, AStillScreenRepeatsItsLastFrameSoTheSoundOverItIsKept)
{
    RecorderHarness h;
    h.recorder->start(h.request());
    ASSERT_TRUE(waitStarted(h));
    h.frame(h.picture(Qt::red), 100.0);
    // Three seconds of a still slide with sound: idle ticks every 0.1 s.
    for (int i = 1; i <= 30; ++i) {
        h.frame(QImage(), 100.0 + i * 0.1);
        h.audio(100.0 + i * 0.1 - 0.05);
    }
    h.clock = 103.0;
    ASSERT_TRUE(h.stopAndWait());
    ASSERT_FALSE(h.finished.isEmpty());
    const auto probed = MediaProbe::probe(h.finished, true);
    ASSERT_TRUE(probed);
    const double duration
        = probed->value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble();
    EXPECT_GE(duration, 2.9);
    const QList<double> times = MediaProbe::videoPacketTimes(*probed);
    EXPECT_GE(times.size(), 6);
    const auto audio = MediaProbe::streams(*probed, QStringLiteral("audio"));
    ASSERT_EQ(audio.size(), 1);
    EXPECT_GE(audio[0].value(QStringLiteral("duration")).toString().toDouble(), 2.5);
}

TEST(ScreenRecordingManager, AStillScreenHasAFrameEveryHalfSecondWhateverTheTicksAndTheStop)
{
    // A red frame, then a still screen whose ticks come every 0.1 s, except for a stretch
    // where none come (the capture thread stalled), then a stop by the user or by the stream.
    struct Case {
        const char* name;
        double stallFrom;
        double stallTo;
        bool streamStop;
        // The first tick after the stall brings a changed picture.
        bool changeAfterStall = false;
    };
    const Case cases[] = {
        { "steady ticks, user stop", 0, 0, false },
        { "a 1.1-s stall, user stop", 0.6, 1.7, false },
        { "a 2-s stall, stream stop", 0.3, 2.3, true },
        { "steady ticks, stream stop", 0, 0, true },
        { "a 1.1-s stall from the start, then a change", 0, 1.1, false, true },
        { "a 1.6-s stall, then a change, stream stop", 0.4, 2.0, true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecorderHarness h;
        h.recorder->start(h.request());
        ASSERT_TRUE(waitStarted(h));
        h.frame(h.picture(Qt::red), 100.0);
        bool changed = false;
        for (int i = 1; i <= 30; ++i) {
            const double at = i * 0.1;
            if (at > c.stallFrom && at < c.stallTo)
                continue;
            const bool change = c.changeAfterStall && !changed && at >= c.stallTo;
            changed = changed || change;
            h.frame(change ? h.picture(Qt::green) : QImage(), 100.0 + at);
        }
        h.clock = 103.4;
        if (c.streamStop) {
            h.recorder->streamDidStop(ScreenRecordingManager::StreamStopReason::system, QStringLiteral("display gone"));
            ASSERT_TRUE(QuorlinTest::waitUntil([&] { return h.events.contains(QStringLiteral("finished")); }, 60000));
        } else {
            ASSERT_TRUE(h.stopAndWait());
        }
        ASSERT_FALSE(h.finished.isEmpty()) << h.errors.join(QLatin1Char('|')).toStdString();
        const auto probed = MediaProbe::probe(h.finished, true);
        ASSERT_TRUE(probed);
        const QList<double> times = MediaProbe::videoPacketTimes(*probed);
        ASSERT_GE(times.size(), 2);
        EXPECT_NEAR(times.first(), 0.0, 0.002);
        // The last frame is the stop's.
        EXPECT_NEAR(times.last(), 3.4, 0.04);
        for (qsizetype i = 1; i < times.size(); ++i)
            EXPECT_LE(times[i] - times[i - 1], ScreenRecordingManager::stillFrameRepeatSeconds + 0.002)
                << "frame " << i;
    }
}

TEST(ScreenRecordingManager, LateTicksAfterAChangeGetTheLastPictureAtTheirOwnTimes)
{
    // At 30 fps: a red frame, then a green one that comes after `missed` ticks went by without a
    // frame, optionally with a still tick in between.
    struct Case {
        const char* name;
        int missed;
        bool stillTickFirst;
        int expectedRepeats;
    };
    const Case cases[] = {
        { "three late ticks", 3, false, 3 },
        { "a long stall repeats at most a second of ticks", 75, false, 30 },
        { "late ticks after a still tick stay out", 3, true, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecorderHarness h;
        h.recorder->start(h.request());
        ASSERT_TRUE(waitStarted(h));
        h.frame(h.picture(Qt::red), 100.0);
        int tick = 1;
        if (c.stillTickFirst)
            h.frame(QImage(), 100.0 + tick++ / 30.0);
        tick += c.missed;
        h.clock = 100.0 + tick / 30.0;
        h.frames->deliver(h.picture(Qt::green), 100.0 + tick / 30.0, c.missed);
        h.recorder->drainOutputQueue();
        ASSERT_TRUE(h.stopAndWait());
        ASSERT_FALSE(h.finished.isEmpty()) << h.errors.join(QLatin1Char('|')).toStdString();
        const auto probed = MediaProbe::probe(h.finished, true);
        ASSERT_TRUE(probed);
        QList<double> expected { 0.0 };
        // Before the ticks written again, a stall longer than that holds the still screen's pace.
        while (
            expected.last() + ScreenRecordingManager::stillFrameRepeatSeconds < (tick - c.expectedRepeats - 0.5) / 30.0)
            expected.append(expected.last() + ScreenRecordingManager::stillFrameRepeatSeconds);
        for (int i = tick - c.expectedRepeats; i <= tick; ++i)
            expected.append(i / 30.0);
        const QList<double> times = MediaProbe::videoPacketTimes(*probed);
        ASSERT_EQ(times.size(), expected.size());
        for (qsizetype i = 0; i < times.size(); ++i)
            EXPECT_NEAR(times[i], expected[i], 0.002) << "frame " << i;
        // The repeats show the red picture; only the last frame is green.
        const QList<double> chroma = MediaProbe::frameRedChroma(h.finished);
        ASSERT_EQ(chroma.size(), expected.size());
        for (qsizetype i = 0; i + 1 < chroma.size(); ++i)
            EXPECT_GT(chroma[i], 200) << "frame " << i;
        EXPECT_LT(chroma.last(), 60);
    }
}

TEST(ScreenRecordingManager, APictureDroppedWhileTheEncoderIsBehindIsInTheVideoOnceTheScreenIsStill)
{
    // At 30 fps: red pictures pile up before an encoder that is behind; the green one after them
    // (a window went) finds the queue full, and the screen then stays still, ticks telling of no
    // change. `stillTicksWhileBehind` of them still find the queue full.
    struct Case {
        const char* name;
        int stillTicksWhileBehind;
    };
    const Case cases[] = {
        { "room again at the next tick", 0 },
        { "room again three ticks later", 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecorderHarness h;
        h.recorder->start(h.request());
        ASSERT_TRUE(waitStarted(h));
        h.frame(h.picture(Qt::red), 100.0);
        h.writerGate.close();
        int tick = 1;
        // One waits at the writer, the others fill the queue.
        for (int i = 0; i <= ScreenRecordingManager::maximumQueuedFrames; ++i) {
            h.clock = 100.0 + tick / 30.0;
            h.frames->deliver(h.picture(Qt::red), h.clock);
            ++tick;
        }
        h.clock = 100.0 + tick / 30.0;
        h.frames->deliver(h.picture(Qt::green), h.clock);
        ++tick;
        for (int i = 0; i < c.stillTicksWhileBehind; ++i) {
            h.clock = 100.0 + tick / 30.0;
            h.frames->deliver(QImage(), h.clock);
            ++tick;
        }
        h.writerGate.open();
        h.recorder->drainOutputQueue();
        // A second of still screen.
        for (int i = 0; i < 30; ++i) {
            h.frame(QImage(), 100.0 + tick / 30.0);
            ++tick;
        }
        ASSERT_TRUE(h.stopAndWait());
        ASSERT_FALSE(h.finished.isEmpty()) << h.errors.join(QLatin1Char('|')).toStdString();
        const QList<double> chroma = MediaProbe::frameRedChroma(h.finished);
        ASSERT_GE(chroma.size(), 2);
        EXPECT_GT(chroma.first(), 150);
        EXPECT_LT(chroma.last(), 100) << "the video ends on the green picture";
    }
}

TEST(ScreenRecordingManager, AFirstFrameTooLargeForTheCapEndsTheRecordingWithTheSafePlan)
{
    RecorderHarness h;
    auto request = h.request(QSize(1512, 982), 2.0);
    request.resolutionCap = RecordingResolutionCap::qhd2k;
    h.recorder->start(request);
    ASSERT_TRUE(waitStarted(h));
    h.frames->lastConfiguration.outputSize = QSize(3024, 1964);
    QImage big(3024, 1964, QImage::Format_RGB32);
    big.fill(Qt::gray);
    h.frame(big, 100.0);
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return h.events.contains(QStringLiteral("error")); }));
    EXPECT_EQ(h.events.first(), QStringLiteral("state:1"));
    EXPECT_EQ(h.events.mid(1), (QStringList { QStringLiteral("state:0"), QStringLiteral("error") }));
    const QStringList lines = h.errors.value(0).split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("Could not start the video file."));
    EXPECT_EQ(lines[1], QStringLiteral("video setup"));
    EXPECT_TRUE(lines[3].contains(QStringLiteral("source=3024x1964 output=2560x1648")));
    EXPECT_TRUE(lines[3].endsWith(QStringLiteral("firstSample=3024x1964 firstSampleRejected=1 safePlan=2560x1648@30")))
        << lines[3].toStdString();
    EXPECT_FALSE(h.recorder->isRecording());
}

TEST(ScreenRecordingManager, AWriterKilledMidRecordingLeavesAPlayableFile)
{
    RecorderHarness h;
    auto request = h.request();
    // Without a second track the muxer holds nothing back for interleaving.
    request.captureSystemAudio = false;
    h.recorder->start(request);
    ASSERT_TRUE(waitStarted(h));
    const QString path = *h.recorder->outputPath();
    for (int i = 0; i < 100; ++i)
        h.frame(h.picture(QColor::fromHsv(i * 4, 200, 200)), 100.0 + i / 30.0);
    // As a crash would: the file is copied now, while the writer still holds it open.
    const QString copy = h.folder.filePath(QStringLiteral("crashed.mp4"));
    ASSERT_TRUE(QFile::copy(path, copy));
    const auto probed = MediaProbe::probe(copy, true);
    ASSERT_TRUE(probed);
    EXPECT_GE(MediaProbe::videoPacketTimes(*probed).size(), 30);
    ASSERT_TRUE(h.stopAndWait());
}

TEST(ScreenRecordingManager, AFullDiskStopsTheRecordingAndSaysPlainlyWhereWhatPlaysIsKept)
{
    struct Case {
        const char* name;
        qint64 diskBytes;
        bool keepsFile;
    };
    const Case cases[] = {
        { "the disk fills after a few seconds", 900 * 1024, true },
        { "the disk fills within the first second", 24 * 1024, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuorlinTest::ScratchFilesystem disk(c.diskBytes);
        if (!disk.isMounted())
            GTEST_SKIP() << qPrintable(disk.whyNotMounted());
        RecorderHarness h;
        h.directory = disk.path();
        h.recorder->start(h.request());
        ASSERT_TRUE(waitStarted(h));
        const QString path = *h.recorder->outputPath();
        // A screen where everything moves, with sound, until the recording stops by itself.
        for (int i = 0; i < 30 * 60 && h.recorder->isRecording(); ++i) {
            h.audio(100.0 + i / 30.0);
            h.frame(noiseImage(QSize(320, 240), quint32(i)), 100.0 + i / 30.0);
        }
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return h.events.contains(QStringLiteral("error")); }, 60000))
            << "the recording went on with a full disk";
        EXPECT_EQ(
            h.events, (QStringList { QStringLiteral("state:1"), QStringLiteral("state:0"), QStringLiteral("error") }));
        ASSERT_EQ(h.errors.size(), 1);
        if (!c.keepsFile) {
            EXPECT_EQ(h.errors[0],
                QStringLiteral("The disk is full, so the recording stopped before anything could be saved."));
            EXPECT_FALSE(QFileInfo::exists(path));
            continue;
        }
        EXPECT_EQ(h.errors[0],
            QStringLiteral("The disk is full, so the recording stopped; what was recorded until then is saved in “%1”.")
                .arg(path));
        const auto probed = MediaProbe::probe(path, true);
        ASSERT_TRUE(probed);
        EXPECT_GE(MediaProbe::videoPacketTimes(*probed).size(), 30);
        EXPECT_EQ(MediaProbe::streams(*probed, QStringLiteral("audio")).size(), 1);
        EXPECT_TRUE(MediaProbe::decodesCleanly(path)) << "what was kept does not play to its end";
    }
}

TEST(ScreenRecordingManager, AFullDiskNeverLosesTheVoiceAndSaysWhereItIs)
{
    // The microphone sings at 660 Hz, the system audio at 440 Hz, over a screen where everything
    // moves (about 250 KB a second).
    struct Case {
        const char* name;
        qint64 diskBytes;
        // Recorded before the stop (none: until the disk is full).
        std::optional<double> seconds;
        // What the disk still has when the user stops.
        qint64 freeAtStop;
        // The voice could not be mixed in: it is kept beside the video.
        bool voiceApart;
    };
    const Case cases[] = {
        { "the disk fills during the recording", 1200 * 1024, std::nullopt, 0, true },
        { "1.5 MB free at the stop", 16 * 1024 * 1024, 8.0, 1536 * 1024, true },
        { "3.5 MB free at the stop", 16 * 1024 * 1024, 8.0, 3584 * 1024, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuorlinTest::ScratchFilesystem disk(c.diskBytes);
        if (!disk.isMounted())
            GTEST_SKIP() << qPrintable(disk.whyNotMounted());
        const QString captures = disk.path() + QStringLiteral("/captures");
        ASSERT_TRUE(QDir().mkpath(captures));
        RecorderHarness h;
        h.directory = captures;
        h.devices = QList<AudioCaptureSource::Device> { { QStringLiteral("usb-mic"), QStringLiteral("USB Mic"), false } };
        auto request = h.request();
        request.audioDeviceUID = QStringLiteral("usb-mic");
        h.recorder->start(request);
        ASSERT_TRUE(waitStarted(h));
        const QString path = *h.recorder->outputPath();
        AudioCaptureSource* microphone = h.recorder->microphoneSource();
        ASSERT_TRUE(microphone);
        const int steps = c.seconds ? int(*c.seconds * 100) : 100 * 60;
        for (int k = 0; k < steps && h.recorder->isRecording(); ++k) {
            const double at = 100.0 + k * 0.01;
            if (k % 3 == 0)
                h.frame(noiseImage(QSize(320, 240), quint32(k)), at);
            h.audio(at);
            h.audio(at, microphone, 660);
        }
        if (c.seconds) {
            ASSERT_TRUE(h.recorder->isRecording()) << "the disk filled before the stop";
            ASSERT_TRUE(disk.fillUntilFree(c.freeAtStop));
            h.clock = 100.0 + *c.seconds;
            ASSERT_TRUE(h.stopAndWait());
        }
        ASSERT_TRUE(QuorlinTest::waitUntil(
            [&] { return h.events.contains(QStringLiteral("state:0")) && (!c.voiceApart || !h.errors.isEmpty()); },
            60000))
            << "the recording did not end";
        const QString voice = captures + QStringLiteral("/Quorlin Recording 2025-03-01 14.05.09 (voice).m4a");
        QString expected;
        if (!c.seconds)
            expected = QStringLiteral("The disk is full, so the recording stopped; what was recorded until then is "
                                      "saved in “%1”, and its voice apart in “%2”.")
                           .arg(path, voice);
        else if (c.voiceApart)
            expected = QStringLiteral("There was no room on the disk to mix the voice into the recording, so the "
                                      "voice is saved beside it in “%1”.")
                           .arg(voice);
        EXPECT_EQ(h.errors.join(QLatin1Char('|')), expected);
        if (c.seconds) {
            EXPECT_EQ(h.finished, path);
        }

        // The picture plays to its end; the voice is in it, or in a file the user sees beside it.
        const auto probed = MediaProbe::probe(path, true);
        ASSERT_TRUE(probed);
        EXPECT_GE(MediaProbe::videoPacketTimes(*probed).size(), 30);
        EXPECT_EQ(MediaProbe::streams(*probed, QStringLiteral("audio")).size(), 1);
        EXPECT_TRUE(MediaProbe::decodesCleanly(path)) << "what was kept does not play to its end";
        EXPECT_GT(MediaProbe::bandLevel(path, 440), 0.03) << "the system audio is lost";
        QStringList left { QFileInfo(path).fileName() };
        if (c.voiceApart) {
            EXPECT_GT(MediaProbe::bandLevel(voice, 660), 0.05) << "the voice is not in its file";
            left.append(QFileInfo(voice).fileName());
        } else {
            EXPECT_GT(MediaProbe::bandLevel(path, 660), 0.03) << "the voice is not in the video";
        }
        // Nothing hidden is left: no side file, no scratch of the mix.
        left.sort();
        QStringList found = QDir(captures).entryList(QDir::Files | QDir::Hidden);
        found.sort();
        EXPECT_EQ(found, left);
    }
}

TEST(ScreenRecordingManager, ClicksInsideTheRegionBecomeVideoPixelsInTheSidecar)
{
    RecorderHarness h;
    auto request = h.request(QSize(1600, 1200), 2.0);
    request.region = QRectF(100, 200, 800, 600);
    request.captureSystemAudio = false;
    h.recorder->start(request);
    ASSERT_TRUE(waitStarted(h));
    QImage image(1600, 1200, QImage::Format_RGB32);
    image.fill(Qt::white);
    h.frame(image, 100.0);
    h.frame(image.copy(0, 0, 1600, 1200), 101.0);
    struct Case {
        QPointF point;
        bool kept;
        QPointF video;
    } cases[] = {
        { { 200, 300 }, true, { 200, 200 } },
        { { 100, 800 }, true, { 0, 1200 } }, // left edge and bottom edge are inside
        { { 900, 500 }, false, {} }, // right edge is outside
        { { 500, 200 }, false, {} }, // top edge is outside
    };
    for (const Case& c : cases)
        h.recorder->logClickIfRecording(false, c.point);
    const QList<ClickEvent> clicks = h.recorder->recordedClicks();
    ASSERT_EQ(clicks.size(), 2);
    EXPECT_EQ(clicks[0], (ClickEvent { 1.0, 200, 200, false }));
    EXPECT_EQ(clicks[1], (ClickEvent { 1.0, 0, 1200, false }));
    ASSERT_TRUE(h.stopAndWait());
    ASSERT_FALSE(h.finished.isEmpty());
    const auto sidecar = ClicksSidecar::load(ClicksSidecar::sidecarPath(h.finished));
    ASSERT_TRUE(sidecar);
    EXPECT_EQ(sidecar->videoFile, QFileInfo(h.finished).fileName());
    EXPECT_EQ(sidecar->clicks, clicks);
    EXPECT_DOUBLE_EQ(*sidecar->videoScaleX, 2.0);
    EXPECT_DOUBLE_EQ(sidecar->videoScale, 2.0);
}

TEST(ScreenRecordingManager, ClicksBeforeALateFirstPictureKeepTheirOwnTimeAndTheScaleThatPictureFixes)
{
    // Started at 100 s; the capture's first picture comes late, and smaller than planned (scale
    // 0.8, not 2). The clicks made before it are held; those a recording drops anyway stay out.
    RecorderHarness h;
    auto request = h.request(QSize(1600, 1200), 2.0);
    request.region = QRectF(100, 200, 800, 600);
    request.captureSystemAudio = false;
    h.recorder->start(request);
    ASSERT_TRUE(waitStarted(h));
    const struct {
        double at;
        QPointF point;
        const char* what; // "click", "pause" or "resume"
    } steps[] = {
        { 100.4, { 150, 250 }, "click" }, // kept at 0.4 s
        { 100.6, {}, "pause" }, { 100.7, { 150, 250 }, "click" }, // paused: dropped
        { 101.0, {}, "resume" }, { 101.5, { 300, 400 }, "click" }, // kept at 1.1 s (0.4 s paused)
        { 101.6, { 950, 400 }, "click" }, // outside the region: dropped
        { 110.5, { 300, 400 }, "click" }, // 10.1 s in, beyond what is held for the first picture
    };
    for (const auto& step : steps) {
        h.clock = step.at;
        const QString what = QString::fromLatin1(step.what);
        if (what == QStringLiteral("pause"))
            h.recorder->pause();
        else if (what == QStringLiteral("resume"))
            h.recorder->resume();
        else
            h.recorder->logClickIfRecording(true, step.point);
    }
    EXPECT_TRUE(h.recorder->recordedClicks().isEmpty());
    // The first picture, taken at 101.2 s, is handled only now.
    h.frames->lastConfiguration.outputSize = QSize(640, 480);
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(Qt::white);
    h.frames->deliver(image, 101.2);
    h.recorder->drainOutputQueue();
    // A click after it takes that picture's time (0.8 s), but never a time before an earlier click.
    h.recorder->logClickIfRecording(false, QPointF(500, 500));
    const QList<ClickEvent> expected {
        { 0.4, 40, 40, true },
        { 1.1, 160, 160, true },
        { 1.1, 320, 240, false },
    };
    const QList<ClickEvent> clicks = h.recorder->recordedClicks();
    ASSERT_EQ(clicks.size(), expected.size());
    for (qsizetype i = 0; i < clicks.size(); ++i) {
        EXPECT_NEAR(clicks[i].t, expected[i].t, 1e-9) << i;
        EXPECT_EQ(QPointF(clicks[i].x, clicks[i].y), QPointF(expected[i].x, expected[i].y)) << i;
        EXPECT_EQ(clicks[i].isLeft, expected[i].isLeft) << i;
    }
    ASSERT_TRUE(h.stopAndWait());
    ASSERT_FALSE(h.finished.isEmpty());
    const auto sidecar = ClicksSidecar::load(ClicksSidecar::sidecarPath(h.finished));
    ASSERT_TRUE(sidecar);
    EXPECT_EQ(sidecar->clicks, clicks);
    EXPECT_DOUBLE_EQ(*sidecar->videoScaleX, 0.8);
}

TEST(ScreenRecordingManager, AClickTakesTheTimeOfTheNewestFrameAlsoOnAStillScreen)
{
    // Ticks every 0.1 s; only the first frame changes. Each case: idle ticks up to `clickAt`, with
    // an optional pause on the still screen before it.
    const struct {
        const char* name;
        double clickAt;
        double pauseFrom;
        double pauseTo;
        double expected;
    } cases[] = {
        { "0.3 s into a still screen", 100.3, 0, 0, 0.3 },
        { "2.7 s into a still screen", 102.7, 0, 0, 2.7 },
        { "just after a 3-s pause on a still screen", 104.1, 100.8, 103.8, 1.1 },
    };
    for (const auto& c : cases) {
        RecorderHarness h;
        auto request = h.request();
        request.captureSystemAudio = false;
        h.recorder->start(request);
        ASSERT_TRUE(waitStarted(h));
        h.frame(h.picture(Qt::white), 100.0);
        for (int tick = 1; 100.0 + tick * 0.1 <= c.clickAt + 1e-9; ++tick) {
            const double at = 100.0 + tick * 0.1;
            h.clock = at;
            if (c.pauseFrom > 0 && std::abs(at - c.pauseFrom) < 1e-9)
                h.recorder->pause();
            if (c.pauseTo > 0 && std::abs(at - c.pauseTo) < 1e-9)
                h.recorder->resume();
            h.frame(QImage(), at);
        }
        h.recorder->logClickIfRecording(true, QPointF(50, 50));
        const QList<ClickEvent> clicks = h.recorder->recordedClicks();
        ASSERT_EQ(clicks.size(), 1) << c.name;
        EXPECT_NEAR(clicks[0].t, c.expected, 1e-6) << c.name;
        ASSERT_TRUE(h.stopAndWait());
    }
}

TEST(ScreenRecordingManager, TwoRecordingsInOneSecondGetTwoFiles)
{
    RecorderHarness h;
    QStringList files;
    for (int i = 0; i < 2; ++i) {
        h.events.clear();
        h.finished.clear();
        h.recorder->start(h.request());
        ASSERT_TRUE(waitStarted(h));
        h.frame(h.picture(i ? Qt::blue : Qt::red), 100.0 + i * 10);
        ASSERT_TRUE(h.stopAndWait());
        ASSERT_FALSE(h.finished.isEmpty());
        files.append(h.finished);
    }
    EXPECT_EQ(QFileInfo(files[1]).fileName(), QStringLiteral("Quorlin Recording 2025-03-01 14.05.09 (2).mp4"));
    EXPECT_TRUE(MediaProbe::probe(files[0]));
    EXPECT_TRUE(MediaProbe::probe(files[1]));
}

TEST(ScreenRecordingManager, TheMicrophoneIsMixedInAndItsSideFileGoes)
{
    RecorderHarness h;
    h.devices
        = QList<AudioCaptureSource::Device> { { QStringLiteral("usb-mic"), QStringLiteral("USB Audio Device"), false },
              { QStringLiteral("sysaudio.monitor"), QStringLiteral("Monitor"), true } };
    auto request = h.request();
    request.captureSystemAudio = false;
    request.audioDeviceUID = QStringLiteral("usb-mic");
    h.recorder->start(request);
    ASSERT_TRUE(waitStarted(h));
    EXPECT_TRUE(h.recorder->activeRecordingDiagnostics()->contains(
        QStringLiteral("mic=USB_Audio_Device micRate=48000 micCh=2 micSettings=fallback")));
    auto* microphone = h.recorder->microphoneSource();
    ASSERT_TRUE(microphone);
    for (int i = 0; i < 100; ++i) {
        if (i % 3 == 0)
            h.frame(h.picture(QColor::fromHsv(i, 200, 200)), 100.0 + i * 0.01);
        h.audio(100.0 + i * 0.01, microphone);
    }
    const QString sideFile = *h.recorder->microphoneFilePath();
    EXPECT_TRUE(
        QFileInfo(sideFile).fileName().startsWith(QStringLiteral(".Quorlin Recording 2025-03-01 14.05.09-mic-")));
    ASSERT_TRUE(h.stopAndWait());
    ASSERT_FALSE(h.finished.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(sideFile));
    const auto probed = MediaProbe::probe(h.finished);
    ASSERT_TRUE(probed);
    EXPECT_EQ(MediaProbe::streams(*probed, QStringLiteral("audio")).size(), 1);
    EXPECT_GT(MediaProbe::bandLevel(h.finished, 440), 0.03);
    // Only the recording is left: no hidden mix files.
    EXPECT_EQ(
        QDir(h.folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList { QFileInfo(h.finished).fileName() });
}

TEST(ScreenRecordingManager, TheMicrophoneBeforeALateFirstPictureIsKept)
{
    // The capture's first picture comes 1.5 s after the start (a busy machine), the voice from
    // the start: the recording holds all of the voice, as it holds all of the system audio.
    RecorderHarness h;
    auto* microphone = h.startWithMicrophone();
    ASSERT_TRUE(microphone);
    for (int i = 0; i < 200; ++i) {
        const double at = 100.0 + i * 0.01;
        if (i == 150)
            h.frame(h.picture(Qt::red), at);
        else if (i > 150 && i % 10 == 0)
            h.frame(QImage(), at);
        h.audio(at, microphone);
    }
    h.clock = 102.0;
    ASSERT_TRUE(h.stopAndWait());
    ASSERT_FALSE(h.finished.isEmpty()) << h.errors.join(QLatin1Char('|')).toStdString();
    // The tone over the whole 2 s measures about 0.1; over its last half second only, half that.
    EXPECT_GT(MediaProbe::bandLevel(h.finished, 440), 0.08) << "the voice before the first picture is lost";
}

// A microphone that hands its sound over in blocks of 2 s (rendered ahead, each in a quick run of
// pieces, as generated and network sources do) is in the video whole: the voice sounds without a
// gap from the start to the stop.
TEST(ScreenRecordingManager, AMicrophoneThatDeliversInBlocksIsInTheVideoWhole)
{
    RecorderHarness h;
    auto* microphone = h.startWithMicrophone();
    ASSERT_TRUE(microphone);
    constexpr int rate = AudioCaptureSource::sampleRate;
    constexpr qsizetype piece = 8000;
    std::vector<float> samples(piece * 2);
    int frame = 0;
    const auto picturesUntil = [&](double until) {
        for (; 100.0 + frame * 0.1 <= until + 1e-9; ++frame)
            h.frame(h.picture(QColor::fromHsv(frame * 7 % 360, 200, 200)), 100.0 + frame * 0.1);
    };
    for (int block = 0; block < 3; ++block) {
        picturesUntil(100.0 + 2.0 * block);
        for (int p = 0; p < 12; ++p) {
            for (qsizetype i = 0; i < piece; ++i) {
                const double t = 2.0 * block + double(p * piece + i) / rate;
                samples[size_t(i) * 2] = samples[size_t(i) * 2 + 1] = 0.3f * float(std::sin(2 * M_PI * 440 * t));
            }
            microphone->arrive(samples.data(), piece, 100.001 + 2.0 * block + p * 1e-5);
            h.recorder->drainOutputQueue();
        }
    }
    picturesUntil(106.0);
    h.clock = 106.0;
    ASSERT_TRUE(h.stopAndWait());
    ASSERT_FALSE(h.finished.isEmpty()) << h.errors.join(QLatin1Char('|')).toStdString();
    const std::optional<std::vector<float>> decoded = DecodedSound::decodeMono(h.finished, rate);
    ASSERT_TRUE(decoded);
    const auto sounding
        = std::find_if(decoded->begin(), decoded->end(), [](float sample) { return std::abs(sample) > 0.01f; });
    ASSERT_NE(sounding, decoded->end());
    EXPECT_LT(double(sounding - decoded->begin()) / rate, 0.05);
    EXPECT_NEAR(double(decoded->size()) / rate, 6.0, 0.1);
    for (const DecodedSound::Silence& silence : DecodedSound::silences(*decoded, rate))
        ADD_FAILURE() << "silent from " << silence.start << " s for " << silence.length << " s";
}

TEST(ScreenRecordingManager, StartFailuresAreReportedOnce)
{
    {
        RecorderHarness h;
        h.captureAccess = false;
        h.recorder->start(h.request());
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !h.errors.isEmpty(); }));
        EXPECT_EQ(h.errors, QStringList { ScreenRecordingManager::permissionErrorText() });
    }
    {
        RecorderHarness h;
        auto request = h.request();
        request.region = QRectF(5000, 5000, 100, 100);
        h.recorder->start(request);
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !h.errors.isEmpty(); }));
        EXPECT_EQ(h.errors.value(0),
            QStringLiteral(
                "Failed to start recording: Cannot create the recording region. {{5000, 5000}, {100, 100}}"));
        EXPECT_FALSE(h.recorder->isRecording());
        EXPECT_TRUE(QDir(h.folder.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
    {
        // An unknown microphone records without one and says nothing.
        RecorderHarness h;
        auto request = h.request();
        request.audioDeviceUID = QStringLiteral("unplugged");
        h.recorder->start(request);
        ASSERT_TRUE(waitStarted(h));
        EXPECT_FALSE(h.recorder->activeRecordingDiagnostics()->contains(QStringLiteral("mic=")));
        EXPECT_FALSE(h.recorder->microphoneSource());
        h.frame(h.picture(Qt::red), 100.0);
        ASSERT_TRUE(h.stopAndWait());
        EXPECT_FALSE(h.finished.isEmpty());
    }
}

TEST(ScreenRecordingManager, StreamStopsFinishTheFileAndOnlyFailuresAddAMessage)
{
    // The message after the finished file: none, the stream's own, or (the recorded display
    // went) the sentence that names the reason and the file.
    enum class Message { none, streamStopped, displayGone };
    struct Case {
        ScreenRecordingManager::StreamStopReason reason;
        QString description;
        Message message;
    } cases[] = {
        { ScreenRecordingManager::StreamStopReason::user, QStringLiteral("ended"), Message::none },
        { ScreenRecordingManager::StreamStopReason::system, QStringLiteral("the recorded display is gone"),
            Message::displayGone },
        { ScreenRecordingManager::StreamStopReason::failed, QStringLiteral("X connection broke"),
            Message::streamStopped },
        { ScreenRecordingManager::StreamStopReason::failed, QStringLiteral("Stream STOPPED BY THE USER"),
            Message::none },
    };
    for (const Case& c : cases) {
        RecorderHarness h;
        h.recorder->start(h.request());
        ASSERT_TRUE(waitStarted(h));
        h.frame(h.picture(Qt::red), 100.0);
        h.recorder->streamDidStop(c.reason, c.description);
        h.recorder->streamDidStop(c.reason, c.description); // a second report is ignored
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return h.events.contains(QStringLiteral("finished")); }));
        // A moment for what the second report would bring, which must not come.
        QuorlinTest::waitUntil([] { return false; }, 100);
        QStringList expected { QStringLiteral("state:1"), QStringLiteral("state:0"), QStringLiteral("finished") };
        if (c.message != Message::none)
            expected << QStringLiteral("error");
        EXPECT_EQ(h.events, expected) << c.description.toStdString();
        if (c.message == Message::streamStopped) {
            EXPECT_EQ(h.errors.value(0), QStringLiteral("Stream stopped: ") + c.description);
        }
        if (c.message == Message::displayGone) {
            EXPECT_EQ(h.errors.value(0),
                QStringLiteral("The recorded display was disconnected, so the recording stopped; it is saved in “%1”.")
                    .arg(h.finished));
        }
    }
}

TEST(ScreenRecordingManager, StopTextsNameTheWriterState)
{
    EXPECT_EQ(ScreenRecordingManager::stopErrorText(false, true, std::nullopt, 3, QStringLiteral(" codec=h264 ")),
        QStringLiteral("Could not finish the recording file.\nwriterStatus=3\ncodec=h264"));
    EXPECT_EQ(ScreenRecordingManager::stopErrorText(false, true, QStringLiteral("disk full"), 3, std::nullopt),
        QStringLiteral("Could not finish the recording file.\ndisk full"));
    EXPECT_FALSE(ScreenRecordingManager::stopErrorText(true, true, std::nullopt, 2, std::nullopt));
    EXPECT_FALSE(ScreenRecordingManager::stopErrorText(false, false, std::nullopt, 0, std::nullopt));
    EXPECT_EQ(ScreenRecordingManager::pipelineErrorText(
                  QStringLiteral("video append"), QStringLiteral("detail"), std::nullopt),
        QStringLiteral("Could not start the video file.\nvideo append\ndetail"));
}

TEST(ScreenRecordingManager, ARecordingIsNotedWhileItRunsAndTheNoteGoesWithItsLastHiddenFile)
{
    RecorderHarness h;
    auto* microphone = h.startWithMicrophone();
    ASSERT_TRUE(microphone);
    const RecordingJournal journal(h.journal.path());
    RecordingJournal::Scan scan = journal.scan();
    ASSERT_EQ(scan.running.size(), 1u);
    EXPECT_TRUE(scan.unfinished.empty());
    EXPECT_EQ(scan.running[0].videoPath, *h.recorder->outputPath());
    EXPECT_EQ(scan.running[0].microphonePath, h.recorder->microphoneFilePath());
    EXPECT_TRUE(h.recorder->isUnfinished(*h.recorder->outputPath()));
    h.frame(h.picture(Qt::red), 100.0);
    for (int i = 0; i < 100; ++i)
        h.audio(100.0 + i * 0.01, microphone);
    h.frame(QImage(), 101.0);
    ASSERT_TRUE(h.stopAndWait());
    ASSERT_FALSE(h.finished.isEmpty());
    EXPECT_FALSE(h.recorder->isUnfinished(h.finished));
    EXPECT_TRUE(QDir(h.journal.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_EQ(
        QDir(h.folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList { QFileInfo(h.finished).fileName() });
}

TEST(ScreenRecordingManager, AStopBeforeTheFirstPictureKeepsTheVoiceUnderANameTheUserSees)
{
    // The voice reaches its side file from the start; no picture ever comes.
    RecorderHarness h;
    auto* microphone = h.startWithMicrophone();
    ASSERT_TRUE(microphone);
    for (int i = 0; i < 150; ++i) {
        if (i % 10 == 0)
            h.frame(QImage(), 100.0 + i * 0.01);
        h.audio(100.0 + i * 0.01, microphone, 1000);
    }
    h.clock = 101.5;
    ASSERT_TRUE(h.stopAndWait());
    const QString voice
        = QDir(h.folder.path()).filePath(QStringLiteral("Quorlin Recording 2025-03-01 14.05.09 (voice).m4a"));
    EXPECT_TRUE(h.finished.isEmpty());
    EXPECT_EQ(h.errors, QStringList { ScreenRecordingManager::onlyVoiceRecordedText(voice) });
    EXPECT_EQ(QDir(h.folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList { QFileInfo(voice).fileName() });
    EXPECT_GT(MediaProbe::bandLevel(voice, 1000), 0.05);
    EXPECT_TRUE(QDir(h.journal.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST(ScreenRecordingManager, AMixDownLeftForTheNextStartIsFinishedThere)
{
    // The quit could not wait (a signal), or the recorder went while its stop was mixing (its
    // thread is joined before anything it uses goes).
    for (const bool recorderGoes : { false, true }) {
        SCOPED_TRACE(recorderGoes ? "the recorder goes" : "the quit leaves it");
        RecorderHarness h;
        auto* microphone = h.startWithMicrophone();
        ASSERT_TRUE(microphone);
        const QString video = *h.recorder->outputPath();
        const QString side = *h.recorder->microphoneFilePath();
        h.frame(h.picture(Qt::red), 100.0);
        for (int i = 0; i < 300; ++i) {
            if (i % 10 == 0)
                h.frame(QImage(), 100.0 + i * 0.01);
            h.audio(100.0 + i * 0.01, microphone, 1000);
        }
        h.clock = 103.0;
        h.recorder->stop();
        if (recorderGoes) {
            h.recorder.reset();
        } else {
            h.recorder->leaveFinishingForNextStart();
            ASSERT_TRUE(QuorlinTest::waitUntil([&] { return h.events.contains(QStringLiteral("state:0")); }));
            EXPECT_FALSE(h.events.contains(QStringLiteral("finished"))) << "the file is not the user's yet";
            EXPECT_TRUE(h.errors.isEmpty()) << qPrintable(h.errors.join(QLatin1Char('|')));
        }
        EXPECT_TRUE(QFileInfo::exists(video));
        EXPECT_TRUE(QFileInfo::exists(side));
        for (const QString& name : QDir(h.folder.path()).entryList(QDir::Files | QDir::Hidden))
            EXPECT_FALSE(name.contains(QStringLiteral("-mixed-"))) << qPrintable(name);

        // The next start.
        std::optional<QList<RecordingRecovery::Report>> reports;
        RecordingRecovery recovery(h.journal.path(), [&h] { return QStringList { h.folder.path() }; });
        recovery.onFinished = [&](const QList<RecordingRecovery::Report>& told) { reports = told; };
        recovery.start();
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return reports.has_value(); }, 60000));
        ASSERT_EQ(reports->size(), 1);
        EXPECT_EQ(reports->first().told, RecoveryPlanner::Told::videoWithVoice);
        EXPECT_EQ(
            QDir(h.folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList { QFileInfo(video).fileName() });
        EXPECT_GT(MediaProbe::bandLevel(video, 1000), 0.05);
        EXPECT_TRUE(QDir(h.journal.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
}
