// Voice memos: the gain rule, the gain pass on real M4A files (ffmpeg judges the result) with its
// faults, and the recorder fed by a scripted microphone.
#include "AudioTrim/AudioFixtures.h"

#include <QuorlinPlatform/Audio/FakeAudioCaptureSource.h>
#include <QuorlinPlatform/Media/AudioFileWriter.h>
#include <QuorlinRecordingKit/Voice/VoiceMemoGainProcessor.h>
#include <QuorlinRecordingKit/Voice/VoiceMemoRecorder.h>
#include <QuorlinRecordingKit/Voice/VoiceRecordingGain.h>

#include <TestEnvironment.h>

#include <FileContents.h>
#include <ScratchFilesystem.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

namespace {

constexpr double pi = 3.14159265358979323846;

// Interleaved stereo of a sine at the given amplitude.
std::vector<float> stereoTone(int rate, double seconds, double amplitude, int frequency = 1000)
{
    const qsizetype frames = qsizetype(rate * seconds);
    std::vector<float> samples(size_t(frames) * 2);
    for (qsizetype i = 0; i < frames; ++i)
        samples[2 * i] = samples[2 * i + 1] = float(amplitude * std::sin(2 * pi * frequency * double(i) / rate));
    return samples;
}

// A memo as the recorder writes it: mono AAC at the quality's rate.
bool writeMemo(const QString& path, double amplitude, VoiceRecordingQuality quality = VoiceRecordingQuality::high,
    double seconds = 1.0)
{
    const int rate = int(sampleRate(quality));
    auto writer = AudioFileWriter::create(path, rate, 1, bitRate(quality));
    const std::vector<float> tone = stereoTone(rate, seconds, amplitude);
    return writer->append(tone.data(), qsizetype(tone.size() / 2), 0.0) && writer->finish();
}

QStringList hiddenFiles(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden).filter(QRegularExpression(QStringLiteral("^\\.")));
}

float peak(const std::vector<float>& samples, size_t skip)
{
    float highest = 0;
    for (size_t i = std::min(skip, samples.size()); i + skip < samples.size(); ++i)
        highest = std::max(highest, std::abs(samples[i]));
    return highest;
}

} // namespace

TEST(VoiceRecordingGain, ClampsAndDecidesThePass)
{
    const struct {
        double gain;
        double clamped;
        bool startsPass;
        bool rewrites;
    } cases[] = {
        { 0.2, 0.5, true, true },
        { 9, 4.0, true, true },
        { std::numeric_limits<double>::quiet_NaN(), 1.0, false, false },
        { std::numeric_limits<double>::infinity(), 1.0, false, false },
        { 1.0, 1.0, false, false },
        { 1.005, 1.005, false, false },
        { 0.995, 0.995, false, false },
        // Just over 0.01 away in 64 bits, within it in 32 bits: the pass starts and changes nothing.
        { 1.01, 1.01, true, false },
        { 0.99, 0.99, true, false },
        { 1.02, 1.02, true, true },
        { 0.98, 0.98, true, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gain);
        EXPECT_DOUBLE_EQ(VoiceRecordingGain::clamped(c.gain), c.clamped);
        EXPECT_EQ(VoiceRecordingGain::startsPass(c.gain), c.startsPass);
        EXPECT_EQ(VoiceRecordingGain::rewrites(c.gain), c.rewrites);
    }
}

TEST(VoiceMemoGainProcessor, GainsNearOneLeaveTheBytesAndNoTemporaryFile)
{
    QTemporaryDir dir;
    const QString memo = dir.filePath(QStringLiteral("Quorlin Voice 2026-03-03 14.05.09.m4a"));
    ASSERT_TRUE(writeMemo(memo, 0.2));
    const QByteArray before = QuorlinTest::fileContents(memo);
    for (const double gain : { 1.0, 1.005, 0.995, 1.01, 0.99 }) {
        SCOPED_TRACE(gain);
        const auto outcome = VoiceMemoGainProcessor::applyGain(gain, memo, VoiceRecordingQuality::high);
        EXPECT_FALSE(outcome.error);
        EXPECT_EQ(QuorlinTest::fileContents(memo), before);
        EXPECT_TRUE(hiddenFiles(dir.path()).isEmpty());
    }
    const auto outcome = VoiceMemoGainProcessor::applyGain(1.02, memo, VoiceRecordingQuality::high);
    EXPECT_FALSE(outcome.error);
    EXPECT_NE(QuorlinTest::fileContents(memo), before);
    EXPECT_TRUE(hiddenFiles(dir.path()).isEmpty()) << qPrintable(hiddenFiles(dir.path()).join(' '));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

TEST(VoiceMemoGainProcessor, ScalesAndClipsAtFullScale)
{
    EXPECT_FLOAT_EQ(VoiceMemoGainProcessor::scaled(0.3f, 4.0f), 1.0f);
    EXPECT_FLOAT_EQ(VoiceMemoGainProcessor::scaled(-0.4f, 4.0f), -1.0f);
    EXPECT_FLOAT_EQ(VoiceMemoGainProcessor::scaled(0.2f, 4.0f), 0.8f);

    // Decoded by ffmpeg: a tone of 0.2 comes back at 0.8, one of 0.3 clipped near full scale (not
    // 1.2; AAC rounds the flattened peaks a little); the file keeps the memo's format.
    QTemporaryDir dir;
    const struct {
        double amplitude;
        float low;
        float high;
    } cases[] = { { 0.2, 0.74f, 0.86f }, { 0.3, 0.88f, 1.12f } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amplitude);
        const QString memo = dir.filePath(QStringLiteral("memo %1.m4a").arg(c.amplitude));
        ASSERT_TRUE(writeMemo(memo, c.amplitude, VoiceRecordingQuality::compact));
        ASSERT_FALSE(VoiceMemoGainProcessor::applyGain(4.0, memo, VoiceRecordingQuality::compact).error);
        const std::vector<float> decoded = AudioFixtures::decodeMono(memo);
        ASSERT_GT(decoded.size(), 20000u);
        const float highest = peak(decoded, 4000);
        EXPECT_GT(highest, c.low);
        EXPECT_LT(highest, c.high);
        const auto probed = MediaProbe::probe(memo);
        ASSERT_TRUE(probed);
        const auto audio = MediaProbe::streams(*probed, QStringLiteral("audio"));
        ASSERT_EQ(audio.size(), 1);
        EXPECT_EQ(audio[0].value(QStringLiteral("sample_rate")).toString(), QStringLiteral("32000"));
        EXPECT_EQ(audio[0].value(QStringLiteral("channels")).toInt(), 1);
        EXPECT_EQ(audio[0].value(QStringLiteral("codec_name")).toString(), QStringLiteral("aac"));
    }
}

TEST(VoiceMemoGainProcessor, AFileWithoutSoundIsLeftAlone)
{
    QTemporaryDir dir;
    const QString memo = dir.filePath(QStringLiteral("silent.m4a"));
    ASSERT_TRUE(MediaProbe::ffmpeg({ QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
        QStringLiteral("color=c=black:s=64x64:d=1"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
        QStringLiteral("-f"), QStringLiteral("mp4"), memo }));
    const QByteArray before = QuorlinTest::fileContents(memo);
    EXPECT_FALSE(VoiceMemoGainProcessor::applyGain(2.0, memo, VoiceRecordingQuality::high).error);
    EXPECT_EQ(QuorlinTest::fileContents(memo), before);
    EXPECT_TRUE(hiddenFiles(dir.path()).isEmpty());
}

TEST(VoiceMemoGainProcessor, AFailedSwapKeepsTheMemo)
{
    // Which moves fail, counted from the first (memo aside, gain file in, memo back, memo kept).
    const struct {
        const char* name;
        QList<int> failing;
        bool memoHoldsOriginal;
        bool keptVisibleCopy;
    } cases[] = {
        { "memo cannot be moved aside", { 1 }, true, false },
        { "gain file cannot be moved in", { 2 }, true, false },
        { "neither in nor back", { 2, 3 }, false, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString memo = dir.filePath(QStringLiteral("Quorlin Voice 2026-03-03 14.05.09.m4a"));
        ASSERT_TRUE(writeMemo(memo, 0.2));
        const QByteArray before = QuorlinTest::fileContents(memo);
        int call = 0;
        VoiceMemoGainProcessor::Environment environment;
        environment.move = [&](const QString& from, const QString& to) {
            ++call;
            if (c.failing.contains(call))
                return false;
            return QFile::rename(from, to);
        };
        const auto outcome = VoiceMemoGainProcessor::applyGain(2.0, memo, VoiceRecordingQuality::high, environment);
        EXPECT_TRUE(outcome.error);
        if (c.memoHoldsOriginal) {
            EXPECT_EQ(QuorlinTest::fileContents(memo), before);
            EXPECT_TRUE(hiddenFiles(dir.path()).isEmpty());
            EXPECT_FALSE(outcome.keptCopy);
        }
        if (c.keptVisibleCopy) {
            ASSERT_TRUE(outcome.keptCopy);
            EXPECT_EQ(
                QFileInfo(*outcome.keptCopy).fileName(), QStringLiteral("Quorlin Voice 2026-03-03 14.05.09 (2).m4a"));
            EXPECT_EQ(QuorlinTest::fileContents(*outcome.keptCopy), before);
            EXPECT_TRUE(hiddenFiles(dir.path()).isEmpty());
        }
    }
}

namespace {

// A recorder over a scripted microphone list and fake streams the test feeds.
struct RecorderRig {
    QList<AudioCaptureSource::Device> devices { { QStringLiteral("mic"), QStringLiteral("Virtual Mic"), false },
        { QStringLiteral("sysaudio.monitor"), QStringLiteral("Monitor"), true } };
    FakeAudioCaptureSource* source = nullptr;
    int captureRate = 0;
    int gainPasses = 0;
    std::optional<VoiceMemoGainProcessor::Outcome> scriptedGainOutcome;
    std::unique_ptr<VoiceMemoRecorder> recorder;
    QList<std::pair<QString, std::optional<VoiceMemoFailure>>> finished;
    // Now on the capture clock; feed() hands over the samples taken until now and moves it on.
    double now = 1000.0;

    RecorderRig()
    {
        VoiceMemoRecorder::Environment environment;
        environment.clock = [this] { return now; };
        environment.devices = [this] { return devices; };
        environment.makeSource = [this] {
            auto fake = std::make_unique<FakeAudioCaptureSource>();
            source = fake.get();
            return std::unique_ptr<AudioCaptureSource>(std::move(fake));
        };
        environment.gainPass = [this](double gain, const QString& path, VoiceRecordingQuality quality) {
            ++gainPasses;
            if (scriptedGainOutcome)
                return *scriptedGainOutcome;
            return VoiceMemoGainProcessor::applyGain(gain, path, quality);
        };
        recorder = std::make_unique<VoiceMemoRecorder>(environment);
        recorder->onFinish = [this](const QString& path, const std::optional<VoiceMemoFailure>& failure) {
            finished.append({ path, failure });
        };
    }

    void feed(double seconds, double amplitude = 0.3)
    {
        now += seconds;
        deliverTaken(now - seconds, seconds, amplitude);
    }

    // Samples taken over `seconds` from `from` on the capture clock, handed over now (late, when
    // `from` is well before now).
    void deliverTaken(double from, double seconds, double amplitude = 0.3)
    {
        const int rate = source->captureRate();
        const std::vector<float> tone = stereoTone(rate, seconds, amplitude);
        // In 10-ms buffers, as the sound server hands them over.
        const qsizetype step = rate / 100;
        for (qsizetype at = 0; at < qsizetype(tone.size() / 2); at += step)
            source->deliver(tone.data() + at * 2, std::min<qsizetype>(step, qsizetype(tone.size() / 2) - at),
                from + double(at) / rate);
    }

    bool stopAndWait()
    {
        const int before = int(finished.size());
        recorder->stop();
        return QuorlinTest::waitUntil([&] {
            recorder->waitForGainPasses();
            return finished.size() > before;
        });
    }
};

double durationOf(const QString& path)
{
    const auto probed = MediaProbe::probe(path);
    return probed
        ? probed->value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble()
        : -1;
}

} // namespace

TEST(VoiceMemoRecorder, ResolvesOnlyListedMicrophones)
{
    QTemporaryDir dir;
    RecorderRig rig;
    QString error;
    EXPECT_FALSE(rig.recorder->start(
        QStringLiteral("usb-gone"), dir.filePath(QStringLiteral("a.m4a")), VoiceRecordingQuality::high, 1.0, &error));
    EXPECT_EQ(error, QStringLiteral("No microphone was found."));
    EXPECT_FALSE(rig.recorder->start(QStringLiteral("sysaudio.monitor"), dir.filePath(QStringLiteral("a.m4a")),
        VoiceRecordingQuality::high, 1.0, &error));
    EXPECT_EQ(error, QStringLiteral("No microphone was found."));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());

    for (const std::optional<QString>& uid :
        { std::optional<QString>(), std::optional<QString>(QStringLiteral("default")) }) {
        ASSERT_TRUE(rig.recorder->start(uid, dir.filePath(QStringLiteral("a.m4a")), VoiceRecordingQuality::high, 1.0));
        EXPECT_FALSE(rig.source->openedDevice);
        rig.feed(0.5);
        ASSERT_TRUE(rig.stopAndWait());
    }
    ASSERT_TRUE(rig.recorder->start(
        QStringLiteral("mic"), dir.filePath(QStringLiteral("a.m4a")), VoiceRecordingQuality::high, 1.0));
    EXPECT_EQ(rig.source->openedDevice, QStringLiteral("mic"));
    rig.feed(0.5);
    ASSERT_TRUE(rig.stopAndWait());

    // Without any microphone even the default fails.
    rig.devices = { { QStringLiteral("sysaudio.monitor"), QStringLiteral("Monitor"), true } };
    EXPECT_FALSE(rig.recorder->start(
        std::nullopt, dir.filePath(QStringLiteral("b.m4a")), VoiceRecordingQuality::high, 1.0, &error));
    EXPECT_EQ(error, QStringLiteral("No microphone was found."));
}

TEST(VoiceMemoRecorder, PresetsGiveTheirRateAndBitRateInMono)
{
    QTemporaryDir dir;
    RecorderRig rig;
    const struct {
        VoiceRecordingQuality quality;
        int rate;
        int bitRate;
    } cases[] = {
        { VoiceRecordingQuality::compact, 32000, 64000 },
        { VoiceRecordingQuality::standard, 44100, 128000 },
        { VoiceRecordingQuality::high, 48000, 192000 },
        { VoiceRecordingQuality::studio, 48000, 256000 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        const QString wanted = dir.filePath(QStringLiteral("memo %1.m4a").arg(c.bitRate));
        ASSERT_TRUE(rig.recorder->start(QStringLiteral("mic"), wanted, c.quality, 1.0));
        EXPECT_EQ(rig.source->captureRate(), c.rate);
        // Noise, so that the encoder spends its bit rate.
        const std::vector<float> mono = AudioFixtures::noise(c.rate * 3, 7, 0.6f);
        std::vector<float> stereo(mono.size() * 2);
        for (size_t i = 0; i < mono.size(); ++i)
            stereo[2 * i] = stereo[2 * i + 1] = mono[i];
        rig.source->deliver(stereo.data(), qsizetype(mono.size()), rig.now);
        rig.now += 3.0;
        ASSERT_TRUE(rig.stopAndWait());
        EXPECT_FALSE(rig.finished.last().second);
        EXPECT_EQ(rig.finished.last().first, wanted);
        const auto probed = MediaProbe::probe(wanted);
        ASSERT_TRUE(probed);
        const auto audio = MediaProbe::streams(*probed, QStringLiteral("audio"));
        ASSERT_EQ(audio.size(), 1);
        EXPECT_EQ(audio[0].value(QStringLiteral("codec_name")).toString(), QStringLiteral("aac"));
        EXPECT_EQ(audio[0].value(QStringLiteral("channels")).toInt(), 1);
        EXPECT_EQ(audio[0].value(QStringLiteral("sample_rate")).toString().toInt(), c.rate);
        const double measured = probed->value(QStringLiteral("format"))
                                    .toObject()
                                    .value(QStringLiteral("bit_rate"))
                                    .toString()
                                    .toDouble();
        EXPECT_NEAR(measured, c.bitRate, c.bitRate * 0.25);
        EXPECT_NEAR(durationOf(wanted), 3.0, 0.1);
    }
}

TEST(VoiceMemoRecorder, PauseKeepsSamplesOutAndAStartWhileRecordingChangesNothing)
{
    QTemporaryDir dir;
    RecorderRig rig;
    const QString path = dir.filePath(QStringLiteral("memo.m4a"));
    ASSERT_TRUE(rig.recorder->start(QStringLiteral("mic"), path, VoiceRecordingQuality::high, 1.0));
    FakeAudioCaptureSource* first = rig.source;
    rig.feed(1.0);
    rig.recorder->pause();
    rig.recorder->pause();
    EXPECT_TRUE(rig.recorder->isPaused());
    rig.feed(1.0);
    rig.recorder->resume();
    rig.recorder->resume();
    rig.feed(1.0);
    // A second start, also after stop before the end report, is refused quietly.
    EXPECT_TRUE(rig.recorder->start(
        std::nullopt, dir.filePath(QStringLiteral("other.m4a")), VoiceRecordingQuality::compact, 1.0));
    EXPECT_EQ(rig.source, first);
    rig.recorder->stop();
    EXPECT_TRUE(rig.recorder->start(
        std::nullopt, dir.filePath(QStringLiteral("other.m4a")), VoiceRecordingQuality::compact, 1.0));
    EXPECT_TRUE(rig.recorder->isRecording());
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !rig.finished.isEmpty(); }));
    EXPECT_FALSE(rig.recorder->isRecording());
    EXPECT_NEAR(durationOf(path), 2.0, 0.1);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("other.m4a"))));
}

// On a busy machine the stream reaches the recorder late: what was said before a pause, or before
// Stop, is kept though it arrives after; what was said during a pause is left out though it
// arrives after Resume. Each memo holds 1 s before and 1 s after a 1-s pause.
TEST(VoiceMemoRecorder, PauseResumeAndStopTakeEffectAtTheirMomentHoweverLateTheSamplesCome)
{
    const struct {
        const char* name;
        // How long after being taken the samples arrive.
        double lateBy;
    } cases[] = { { "on time", 0.0 }, { "1.3 s late", 1.3 }, { "4 s late", 4.0 } };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecorderRig rig;
        const QString path = dir.filePath(QStringLiteral("%1.m4a").arg(QString::fromLatin1(c.name)));
        ASSERT_TRUE(rig.recorder->start(QStringLiteral("mic"), path, VoiceRecordingQuality::high, 1.0));
        const double start = rig.now;
        // The samples of [start, start + taken) arrive once the clock is `lateBy` past them.
        double taken = 0.0;
        const auto runUntil = [&](double at) {
            for (; rig.now < at - 1e-9; rig.now += 0.01) {
                const double due = rig.now + 0.01 - c.lateBy - start;
                if (due > taken + 1e-9) {
                    rig.deliverTaken(start + taken, due - taken);
                    taken = due;
                }
            }
        };
        runUntil(start + 1.0);
        rig.recorder->pause();
        runUntil(start + 2.0);
        rig.recorder->resume();
        runUntil(start + 3.0);
        const int before = int(rig.finished.size());
        rig.recorder->stop();
        // The samples still on their way come while the stop waits for them.
        runUntil(start + 3.0 + c.lateBy + 0.5);
        ASSERT_TRUE(QuorlinTest::waitUntil(
            [&] {
                rig.recorder->waitForGainPasses();
                return rig.finished.size() > before;
            },
            30000));
        EXPECT_FALSE(rig.finished.last().second);
        EXPECT_NEAR(durationOf(path), 2.0, 0.1);
    }
}

TEST(VoiceMemoRecorder, TwoMemosInOneSecondGetTheirOwnNames)
{
    QTemporaryDir dir;
    RecorderRig rig;
    const QString path = dir.filePath(QStringLiteral("missing/folder/Quorlin Voice 2026-03-03 14.05.09.m4a"));
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(rig.recorder->start(QStringLiteral("mic"), path, VoiceRecordingQuality::high, 1.0));
        rig.feed(0.3);
        ASSERT_TRUE(rig.stopAndWait());
    }
    ASSERT_EQ(rig.finished.size(), 2);
    EXPECT_EQ(rig.finished[0].first, path);
    EXPECT_EQ(QFileInfo(rig.finished[1].first).fileName(), QStringLiteral("Quorlin Voice 2026-03-03 14.05.09 (2).m4a"));
    EXPECT_GT(durationOf(rig.finished[0].first), 0.2);
    EXPECT_GT(durationOf(rig.finished[1].first), 0.2);
}

TEST(VoiceMemoRecorder, TheGainInForceAtTheEndIsApplied)
{
    QTemporaryDir dir;
    const struct {
        const char* name;
        double startGain;
        std::optional<double> laterGain;
        int passes;
        bool louder;
    } cases[] = {
        { "not finite: no pass", std::numeric_limits<double>::quiet_NaN(), std::nullopt, 0, false },
        { "within 0.01: no pass", 1.005, std::nullopt, 0, false },
        { "changed while recording", 1.0, 3.0, 1, true },
        { "9 is held to 4", 9.0, std::nullopt, 1, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecorderRig rig;
        const QString path = dir.filePath(QStringLiteral("%1.m4a").arg(QString::fromLatin1(c.name)));
        ASSERT_TRUE(rig.recorder->start(QStringLiteral("mic"), path, VoiceRecordingQuality::high, c.startGain));
        rig.feed(1.0, 0.2);
        if (c.laterGain)
            rig.recorder->setGain(*c.laterGain);
        ASSERT_TRUE(rig.stopAndWait());
        EXPECT_EQ(rig.gainPasses, c.passes);
        EXPECT_FALSE(rig.finished.last().second);
        const float highest = peak(AudioFixtures::decodeMono(path), 4000);
        EXPECT_EQ(highest > 0.4f, c.louder) << highest;
    }
}

TEST(VoiceMemoRecorder, FailuresSayWhichStageFailed)
{
    QTemporaryDir dir;
    // The gain pass fails: the memo stays, and the failure says it was the volume.
    {
        RecorderRig rig;
        rig.scriptedGainOutcome = VoiceMemoGainProcessor::Outcome { QStringLiteral("disk full"), std::nullopt };
        const QString path = dir.filePath(QStringLiteral("gain.m4a"));
        ASSERT_TRUE(rig.recorder->start(QStringLiteral("mic"), path, VoiceRecordingQuality::high, 2.0));
        rig.feed(0.5);
        ASSERT_TRUE(rig.stopAndWait());
        ASSERT_TRUE(rig.finished.last().second);
        EXPECT_EQ(rig.finished.last().second->stage, VoiceMemoFailure::Stage::gain);
        EXPECT_EQ(rig.finished.last().second->message, QStringLiteral("disk full"));
        EXPECT_GT(durationOf(path), 0.4);
    }
    // Nothing arrived from the microphone: a recording failure, never amplified.
    {
        RecorderRig rig;
        const QString path = dir.filePath(QStringLiteral("empty.m4a"));
        ASSERT_TRUE(rig.recorder->start(QStringLiteral("mic"), path, VoiceRecordingQuality::high, 2.0));
        ASSERT_TRUE(rig.stopAndWait());
        ASSERT_TRUE(rig.finished.last().second);
        EXPECT_EQ(rig.finished.last().second->stage, VoiceMemoFailure::Stage::recording);
        EXPECT_EQ(rig.gainPasses, 0);
    }
    // The stream does not open: the claimed name is given back.
    {
        RecorderRig rig;
        VoiceMemoRecorder::Environment environment;
        environment.devices = [&rig] { return rig.devices; };
        environment.makeSource = [] {
            auto fake = std::make_unique<FakeAudioCaptureSource>();
            fake->openError = QStringLiteral("refused");
            return std::unique_ptr<AudioCaptureSource>(std::move(fake));
        };
        VoiceMemoRecorder recorder(environment);
        QString error;
        EXPECT_FALSE(recorder.start(QStringLiteral("mic"), dir.filePath(QStringLiteral("refused.m4a")),
            VoiceRecordingQuality::high, 1.0, &error));
        EXPECT_EQ(error, QStringLiteral("Couldn't start the microphone session."));
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("refused.m4a"))));
        EXPECT_FALSE(recorder.isRecording());
    }
    // A read-only folder refuses the memo in plain words, not the system's.
    {
        QuorlinTest::ScratchFilesystem disk;
        if (!disk.isMounted() || !disk.makeReadOnly())
            GTEST_SKIP() << qPrintable(disk.whyNotMounted());
        RecorderRig rig;
        QString error;
        EXPECT_FALSE(rig.recorder->start(QStringLiteral("mic"), disk.path() + QStringLiteral("/memo.m4a"),
            VoiceRecordingQuality::high, 1.0, &error));
        EXPECT_EQ(error.toStdString(),
            QStringLiteral("The voice memo did not start because it cannot be saved in “%1”: the disk is read-only.")
                .arg(disk.path())
                .toStdString());
        EXPECT_FALSE(rig.recorder->isRecording());
    }
}

TEST(VoiceMemoRecorder, FinishingOnQuitLeavesAPlayableMemo)
{
    QTemporaryDir dir;
    RecorderRig rig;
    const QString path = dir.filePath(QStringLiteral("quit.m4a"));
    ASSERT_TRUE(rig.recorder->start(QStringLiteral("mic"), path, VoiceRecordingQuality::high, 2.0));
    rig.feed(1.0);
    EXPECT_EQ(rig.recorder->finishNow(), path);
    EXPECT_FALSE(rig.recorder->isRecording());
    EXPECT_NEAR(durationOf(path), 1.0, 0.1);
}
