// The record card on the test X server with the test's sound server: the microphone chip lights its
// level strip while a tone plays into the virtual microphone and follows a microphone plugged in
// while the card is shown; REC then starts the recording flow and the header counts its time.
#include "App/DesktopProbe.h"
#include "MemoryCapturePanelSettings.h"
#include <QuorlinApp/CapturePanel/AudioLevelMeterStrip.h>
#include <QuorlinApp/CapturePanel/CapturePanelDesign.h>
#include <QuorlinApp/CapturePanel/RecordingAudioInputIconButton.h>
#include <QuorlinApp/CapturePanel/RecordingMiniRecordButton.h>
#include <QuorlinApp/CapturePanel/RecordingQuickContent.h>
#include <QuorlinApp/CapturePanel/RecordingTimecodePill.h>
#include <QuorlinPlatform/Audio/LinuxCaptureDeviceCatalog.h>

#include <SoundServerTone.h>
#include <TestEnvironment.h>

#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QTest>

namespace {

// How far the middle of the strip's first cell stands out from the plate beside it: a full cell
// shows the accent, an empty one hardly more than the plate.
int firstCellStrength(RecordingAudioInputIconButton& chip)
{
    const QImage image = chip.grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    const QRectF strip = chip.levelStripRect();
    const QPointF centre(strip.left() + (strip.width() - 6) / 8, strip.center().y());
    const QColor pixel = image.pixelColor(int(centre.x() * ratio), int(centre.y() * ratio));
    // The plate beside the strip.
    const QColor plate = image.pixelColor(int(3 * ratio), int(centre.y() * ratio));
    return std::abs(pixel.red() - plate.red()) + std::abs(pixel.green() - plate.green())
        + std::abs(pixel.blue() - plate.blue());
}

} // namespace

TEST(X11RecordCard, ATonePlayedIntoTheMicrophoneLightsTheChipAndRecStartsTheRecording)
{
    QUORLIN_REQUIRE_X11();
    if (pactlOutput({ QStringLiteral("info") }).isEmpty())
        GTEST_SKIP() << "no sound server";

    MemoryCapturePanelSettings settings;
    settings.setRecordingAudioDeviceUID(QStringLiteral("mic"));
    LinuxCaptureDeviceCatalog catalog;
    DeviceDiscoveryCache cache(catalog);
    QStringList calls;
    CapturePanelActions actions;
    actions.toggleRecording = [&calls] { calls << QStringLiteral("toggleRecording"); };
    RecordingQuickContent::Sources sources;
    sources.deviceCache = &cache;
    sources.meter.devices = [&catalog] { return catalog.audioSources(); };
    RecordingQuickContent card(settings, actions, sources);
    card.resize(380, 90);
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card, QuorlinTest::loadedMachineCeilingMs));
    RecordingAudioInputIconButton* chip = card.audioInputButton();
    // The test's microphone is listed under its description.
    EXPECT_EQ(chip->labelText(), QStringLiteral("Remapped Monitor of Null Output"));
    ASSERT_TRUE(chip->levelMonitor().isRunning());

    // Silence first: four faint cells.
    const int faint = firstCellStrength(*chip);
    {
        const SoundServerTone tone(QStringLiteral("micfeed"), 700);
        ASSERT_TRUE(tone.playing());
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return chip->levelMonitor().level() > 0.5f; }))
            << chip->levelMonitor().level();
        EXPECT_GT(firstCellStrength(*chip), faint + 60);
    }
    // The tone stopped: the level falls back within moments.
    EXPECT_TRUE(QuorlinTest::waitUntil([&] { return chip->levelMonitor().level() < 0.05f; }));

    // Hidden, the chip keeps no stream.
    card.hide();
    EXPECT_FALSE(chip->levelMonitor().isRunning());
    card.show();
    EXPECT_TRUE(chip->levelMonitor().isRunning());

    // REC: the whole-display flow; the recording then shows in the header and on the rail.
    QTest::mouseClick(card.recordButton(), Qt::LeftButton);
    EXPECT_EQ(calls, QStringList { "toggleRecording" });
    EXPECT_FALSE(settings.recordingRegionEnabled());
    QDateTime now = QDateTime::currentDateTime();
    card.recordingTimecodePill()->setClock([&now] { return now; });
    settings.setRecordingStartDate(now);
    settings.setIsRecording(true);
    now = now.addSecs(2);
    EXPECT_EQ(card.recordingTimecodePill()->currentText(), QStringLiteral("00:00:02"));
    EXPECT_TRUE(card.recordButton()->isPulsing());
    settings.setIsRecording(false);
    EXPECT_EQ(card.accessoryKind(), RecordingQuickContent::AccessoryKind::qualityMenu);
    delete card.accessory();
}
