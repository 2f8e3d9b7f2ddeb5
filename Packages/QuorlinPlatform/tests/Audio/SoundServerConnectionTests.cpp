// The sound server as it comes and goes on a real desktop, with a PulseAudio server of the test's
// own: the device lists find a server started after them, or started again after it died, at
// their next look, and a record stream tells when its server goes away.
#include <QuorlinPlatform/Audio/LinuxCaptureDeviceCatalog.h>
#include <QuorlinPlatform/Audio/PulseAudioCaptureSource.h>

#include <PrivateSoundServer.h>
#include <TestEnvironment.h>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace {

bool lists(const CaptureDeviceCatalog& catalog, const QString& source)
{
    for (const AudioCaptureSource::Device& device : catalog.audioSources()) {
        if (device.name == source && !device.isMonitor)
            return true;
    }
    return false;
}

} // namespace

TEST(SoundServerConnection, TheDeviceListsFindAServerStartedLateOrAgainAtTheirNextLook)
{
    PrivateSoundServer server;
    const SoundServerAddress address(server.address());
    // Made while no server answers, as at a login where the sound server comes after Quorlin.
    LinuxCaptureDeviceCatalog catalog;
    EXPECT_TRUE(catalog.audioSources().isEmpty());

    struct Case {
        const char* name;
        QString microphone;
    };
    // Each server names its microphone anew, so that only a new connection can list it.
    const Case cases[] = {
        { "a server started after the lists", QStringLiteral("latemic") },
        { "the server started again after it died", QStringLiteral("againmic") },
        { "and once more", QStringLiteral("thirdmic") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.kill();
        ASSERT_TRUE(server.start(0, c.microphone)) << "pulseaudio did not start";
        // The next look connects anew once the last connection is known to have dropped (at once
        // for a connection that never came about).
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            catalog.reconnectAudioIfLost();
            return lists(catalog, c.microphone);
        })) << "the lists never found the server";
    }
}

TEST(SoundServerConnection, ARecordStreamTellsOnceWhenItsServerGoesAndOpensAgainOnANewOne)
{
    PrivateSoundServer server;
    const SoundServerAddress address(server.address());
    ASSERT_TRUE(server.start(440));
    PulseAudioCaptureSource source;
    std::atomic<int> lost { 0 };
    std::mutex mutex;
    QString reason;
    source.setLostHandler([&](const QString& why) {
        std::lock_guard lock(mutex);
        reason = why;
        ++lost;
    });
    std::atomic<qint64> frames { 0 };
    const auto count = [&frames](const float*, qsizetype delivered, double) { frames += delivered; };

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "the first server" : "the server started again");
        QString error;
        ASSERT_TRUE(source.open(std::nullopt, true, count, &error)) << qPrintable(error);
        const qint64 before = frames.load();
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return frames.load() > before + AudioCaptureSource::sampleRate / 10; }))
            << "no sound came";
        server.kill();
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return lost.load() == round + 1; })) << "the loss was not told";
        {
            std::lock_guard lock(mutex);
            EXPECT_TRUE(reason.startsWith(QStringLiteral("PulseAudio"))) << qPrintable(reason);
        }
        source.close();
        EXPECT_EQ(lost.load(), round + 1) << "told more than once";
        ASSERT_TRUE(server.start(440));
    }
    // With no server the open fails, and that is no loss.
    server.kill();
    QString error;
    EXPECT_FALSE(source.open(std::nullopt, true, count, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(lost.load(), 2);
}
