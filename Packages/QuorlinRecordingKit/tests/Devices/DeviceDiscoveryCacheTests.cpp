#include <QuorlinPlatform/Audio/FakeCaptureDeviceCatalog.h>
#include <QuorlinPlatform/Audio/LinuxCaptureDeviceCatalog.h>
#include <QuorlinRecordingKit/Devices/DeviceDiscoveryCache.h>

#include <TestEnvironment.h>

#include <gtest/gtest.h>

#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

namespace {

QStringList names(const QList<DeviceDiscoveryCache::Device>& devices)
{
    QStringList result;
    for (const DeviceDiscoveryCache::Device& device : devices)
        result << device.uniqueID + QLatin1Char('=') + device.localizedName;
    return result;
}

// pactl against the test's own sound server; nothing when there is none.
std::optional<QString> pactl(const QStringList& arguments)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pactl")).isEmpty())
        return std::nullopt;
    QProcess process;
    process.start(QStringLiteral("pactl"), arguments);
    if (!process.waitForFinished(QuorlinTest::loadedMachineCeilingMs) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

} // namespace

TEST(DeviceDiscoveryCache, ListsMicrophonesWithoutMonitorsAndFollowsPlugging)
{
    FakeCaptureDeviceCatalog catalog;
    catalog.setAudioSources({ { QStringLiteral("mic"), QStringLiteral("Built-in Microphone"), false },
        { QStringLiteral("sysaudio.monitor"), QStringLiteral("Monitor of sysaudio"), true },
        { QStringLiteral("bare"), QString(), false } });
    DeviceDiscoveryCache cache(catalog);
    // A source without a description shows its name.
    EXPECT_EQ(names(cache.audioDevices()), (QStringList { "mic=Built-in Microphone", "bare=bare" }));
    EXPECT_TRUE(cache.videoDevices().isEmpty());

    QSignalSpy audio(&cache, &DeviceDiscoveryCache::audioDevicesChanged);
    QSignalSpy video(&cache, &DeviceDiscoveryCache::videoDevicesChanged);
    catalog.plug({ QStringLiteral("usb"), QStringLiteral("USB Audio <b>Pro</b>"), false });
    EXPECT_EQ(names(cache.audioDevices()).last(), QStringLiteral("usb=USB Audio <b>Pro</b>"));
    // Both lists are replaced whole, one announcement each.
    EXPECT_EQ(audio.count(), 1);
    EXPECT_EQ(video.count(), 1);
    catalog.unplug(QStringLiteral("mic"));
    EXPECT_EQ(names(cache.audioDevices()), (QStringList { "bare=bare", "usb=USB Audio <b>Pro</b>" }));
    catalog.setVideoInputs({ { QStringLiteral("/dev/video0"), QStringLiteral("Webcam C920") } });
    EXPECT_EQ(names(cache.videoDevices()), (QStringList { "/dev/video0=Webcam C920" }));
    EXPECT_EQ(audio.count(), 3);
    EXPECT_EQ(video.count(), 3);
}

TEST(DeviceDiscoveryCache, AMicrophoneAddedToTheSoundServerAppearsAndLeavesWithIt)
{
    if (!pactl({ QStringLiteral("info") }))
        GTEST_SKIP() << "no sound server";
    LinuxCaptureDeviceCatalog catalog;
    DeviceDiscoveryCache cache(catalog);
    const auto has = [&cache](const QString& name) { return names(cache.audioDevices()).join(',').contains(name); };
    for (const DeviceDiscoveryCache::Device& device : cache.audioDevices())
        EXPECT_FALSE(device.uniqueID.endsWith(QLatin1String(".monitor"))) << device.uniqueID.toStdString();
    // No camera on the test machine.
    EXPECT_TRUE(cache.videoDevices().isEmpty());

    const QString sink = QStringLiteral("quorlintestfeed%1").arg(QCoreApplication::applicationPid());
    const QString source = QStringLiteral("quorlintestmic%1").arg(QCoreApplication::applicationPid());
    const auto sinkModule = pactl(
        { QStringLiteral("load-module"), QStringLiteral("module-null-sink"), QStringLiteral("sink_name=") + sink });
    ASSERT_TRUE(sinkModule);
    const auto sourceModule = pactl({ QStringLiteral("load-module"), QStringLiteral("module-remap-source"),
        QStringLiteral("master=") + sink + QStringLiteral(".monitor"), QStringLiteral("source_name=") + source });
    ASSERT_TRUE(sourceModule);
    EXPECT_TRUE(QuorlinTest::waitUntil([&] { return has(source + QLatin1Char('=')); }));
    // The new sink's monitor is no microphone.
    EXPECT_FALSE(has(sink + QStringLiteral(".monitor")));

    pactl({ QStringLiteral("unload-module"), *sourceModule });
    pactl({ QStringLiteral("unload-module"), *sinkModule });
    EXPECT_TRUE(QuorlinTest::waitUntil([&] { return !has(source + QLatin1Char('=')); }));
}
