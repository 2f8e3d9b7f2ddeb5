#include <QuorlinPlatform/Audio/FakeAudioCaptureSource.h>
#include <QuorlinRecordingKit/Meter/AudioLevelMonitor.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStringList>

#include <cmath>
#include <vector>

namespace {

// The log lines of the meter's category, while the capture lives.
class MeterLogCapture {
public:
    MeterLogCapture()
    {
        lines().clear();
        previous_ = qInstallMessageHandler(&MeterLogCapture::handle);
    }
    ~MeterLogCapture() { qInstallMessageHandler(previous_); }
    static QStringList& lines()
    {
        static QStringList captured;
        return captured;
    }

private:
    static void handle(QtMsgType, const QMessageLogContext& context, const QString& message)
    {
        if (context.category && QLatin1String(context.category) == QLatin1String("com.tarnel.quorlin.AudioMeter"))
            lines() << message;
    }
    QtMessageHandler previous_;
};

// A scripted stream that notes when it closes and when it goes.
class NotedSource : public FakeAudioCaptureSource {
public:
    NotedSource(QStringList& events, int number)
        : events_(events)
        , number_(number)
    {
    }
    ~NotedSource() override { events_ << QStringLiteral("gone %1").arg(number_); }
    void close() override
    {
        if (isOpen())
            events_ << QStringLiteral("close %1").arg(number_);
        FakeAudioCaptureSource::close();
    }

private:
    QStringList& events_;
    int number_;
};

struct Harness {
    QStringList events;
    QList<AudioCaptureSource::Device> devices { { QStringLiteral("alsa_input.usb-mic"), QStringLiteral("USB Mic"),
                                                    false },
        { QStringLiteral("alsa_output.speakers.monitor"), QStringLiteral("Monitor of Speakers"), true } };
    std::vector<FakeAudioCaptureSource*> sources;
    double now = 100.0;
    std::unique_ptr<AudioLevelMonitor> monitor;

    Harness()
    {
        AudioLevelMonitor::Environment environment;
        environment.makeSource = [this] {
            auto source = std::make_unique<NotedSource>(events, int(sources.size()));
            sources.push_back(source.get());
            events << QStringLiteral("make %1").arg(sources.size() - 1);
            return source;
        };
        environment.devices = [this] { return devices; };
        environment.now = [this] { return now; };
        monitor = std::make_unique<AudioLevelMonitor>(environment);
    }

    // A buffer of constant magnitude on the first channel, delivered as the stream would.
    void deliver(float magnitude)
    {
        std::vector<float> samples(960 * 2);
        for (size_t i = 0; i < samples.size(); i += 2) {
            samples[i] = (i / 2) % 2 ? magnitude : -magnitude;
            samples[i + 1] = 0.5f; // the second channel is not measured
        }
        sources.back()->deliver(samples.data(), 960, now);
        QCoreApplication::processEvents();
    }
};

} // namespace

TEST(AudioLevelMonitor, AmplitudesMapToTheMeterScale)
{
    // 16-bit samples of the full scale, -60 dB and -40 dB.
    const std::vector<qint16> full(480, 32767);
    EXPECT_NEAR(AudioLevelMonitor::targetLevel(AudioLevelMonitor::meanMagnitude(full.data(), 480, 1)), 1.0f, 1e-6);
    struct Case {
        float amplitude;
        float level;
    };
    for (const Case c :
        { Case { 0.001f, 0.0f }, Case { 0.01f, std::sqrt(15.0f / 49.0f) }, Case { 0.5f, 1.0f }, Case { 0.0f, 0.0f } })
        EXPECT_NEAR(AudioLevelMonitor::targetLevel(c.amplitude), c.level, 1e-3) << c.amplitude;
    EXPECT_NEAR(AudioLevelMonitor::targetLevel(0.01f), 0.553f, 1e-3);
    // Only the first channel counts: a loud second channel adds nothing.
    const std::vector<qint16> stereo { 3277, -32767, -3277, 32767 };
    EXPECT_NEAR(AudioLevelMonitor::meanMagnitude(stereo.data(), 2, 2), 0.1f, 1e-3);
}

TEST(AudioLevelMonitor, AttacksAtOnceAndReleasesWithinAFifthOfASecond)
{
    Harness h;
    h.monitor->start(QStringLiteral("default"));
    ASSERT_TRUE(h.monitor->isRunning());
    h.deliver(0.5f);
    EXPECT_NEAR(h.monitor->level(), 1.0f, 1e-3);
    // Silence 0.09 s later: half of the 0.18-s release has passed.
    h.now += 0.09;
    h.deliver(0.0f);
    EXPECT_NEAR(h.monitor->level(), 0.5f, 1e-3);
    h.now += 0.2;
    h.deliver(0.0f);
    EXPECT_FLOAT_EQ(h.monitor->level(), 0.0f);
    // A quieter sound still rises at once.
    h.deliver(0.01f);
    EXPECT_NEAR(h.monitor->level(), 0.553f, 1e-3);
}

TEST(AudioLevelMonitor, StartsOneStreamPerDeviceAndStopsWithoutOne)
{
    Harness h;
    h.monitor->start(QStringLiteral("alsa_input.usb-mic"));
    h.monitor->start(QStringLiteral("alsa_input.usb-mic"));
    ASSERT_EQ(h.sources.size(), 1u);
    EXPECT_EQ(h.sources[0]->openedDevice, QStringLiteral("alsa_input.usb-mic"));
    h.deliver(0.5f);
    EXPECT_GT(h.monitor->level(), 0.0f);

    // Another device: the first stream closes before the second opens.
    h.monitor->start(QStringLiteral("default"));
    ASSERT_EQ(h.sources.size(), 2u);
    EXPECT_EQ(h.sources[1]->openedDevice, std::nullopt);
    EXPECT_FLOAT_EQ(h.monitor->level(), 0.0f);

    // No identifier: metering stops and the level falls to 0.
    h.deliver(0.5f);
    h.monitor->start(std::nullopt);
    EXPECT_FALSE(h.monitor->isRunning());
    EXPECT_FLOAT_EQ(h.monitor->level(), 0.0f);
    EXPECT_EQ(h.monitor->lastDeviceUID(), std::nullopt);
    EXPECT_EQ(h.events, (QStringList { "make 0", "close 0", "gone 0", "make 1", "close 1", "gone 1" }));
}

TEST(AudioLevelMonitor, AnUnknownOrMonitorSourceIsLoggedWithTheMicrophonesAndStaysSilent)
{
    for (const QString& uid : { QStringLiteral("usb-gone"), QStringLiteral("alsa_output.speakers.monitor") }) {
        Harness h;
        MeterLogCapture log;
        h.monitor->start(uid);
        EXPECT_TRUE(h.sources.empty()) << uid.toStdString();
        EXPECT_FALSE(h.monitor->isRunning());
        EXPECT_FLOAT_EQ(h.monitor->level(), 0.0f);
        EXPECT_EQ(MeterLogCapture::lines(),
            (QStringList { QStringLiteral("start request uid=") + uid,
                QStringLiteral("resolveDevice FAILED for uid=") + uid,
                QStringLiteral("available: USB Mic uid=alsa_input.usb-mic type=microphone") }));
    }
}

TEST(AudioLevelMonitor, ValuesOfAStoppedStreamAreDropped)
{
    Harness h;
    h.monitor->start(QStringLiteral("default"));
    std::vector<float> loud(960 * 2, 0.5f);
    // Queued by the stream, then the meter stops before the main thread handles it.
    h.sources.back()->deliver(loud.data(), 960, h.now);
    h.monitor->stop();
    QCoreApplication::processEvents();
    EXPECT_FLOAT_EQ(h.monitor->level(), 0.0f);
}

TEST(AudioLevelMonitor, AStreamThatFailsToOpenLeavesTheMeterIdleAndTriesAgain)
{
    Harness h;
    AudioLevelMonitor::Environment environment;
    int opens = 0;
    environment.makeSource = [&opens] {
        auto source = std::make_unique<FakeAudioCaptureSource>();
        source->openError = QStringLiteral("PulseAudio: Access denied");
        ++opens;
        return source;
    };
    environment.devices = [&h] { return h.devices; };
    AudioLevelMonitor monitor(environment);
    MeterLogCapture log;
    monitor.start(QStringLiteral("default"));
    EXPECT_FALSE(monitor.isRunning());
    EXPECT_TRUE(MeterLogCapture::lines().contains(QStringLiteral("auth denied/restricted")));
    monitor.start(QStringLiteral("default"));
    EXPECT_EQ(opens, 2);
}
