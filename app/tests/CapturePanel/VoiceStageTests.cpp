// The record card's voice stage: its level rules, the history, the gain control as it is dragged,
// the chips' menus and the control bar through a memo's states.
#include "MemoryCapturePanelSettings.h"

#include <QuorlinApp/CapturePanel/CapturePanelDesign.h>
#include <QuorlinApp/CapturePanel/RecordingQuickContent.h>
#include <QuorlinApp/CapturePanel/VoiceGainMeterControl.h>
#include <QuorlinApp/CapturePanel/VoiceInputMenu.h>
#include <QuorlinApp/CapturePanel/VoiceLevelStageMeter.h>
#include <QuorlinApp/CapturePanel/VoiceQualityMenu.h>
#include <QuorlinApp/CapturePanel/VoiceRecordingStage.h>
#include <QuorlinApp/CapturePanel/VoiceStageButton.h>
#include <QuorlinPlatform/Audio/FakeAudioCaptureSource.h>
#include <QuorlinPlatform/Audio/FakeCaptureDeviceCatalog.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QTest>

namespace {

struct Stage {
    MemoryCapturePanelSettings settings;
    QStringList calls;
    QList<DeviceDiscoveryCache::Device> devices { { QStringLiteral("usb-1"), QStringLiteral("USB Mic") } };
    std::unique_ptr<VoiceRecordingStage> stage;

    Stage()
    {
        VoiceRecordingStage::Actions actions;
        actions.onRecordStop = [this] { calls << QStringLiteral("recordStop"); };
        actions.onPauseResume = [this] { calls << QStringLiteral("pauseResume"); };
        actions.onClose = [this] { calls << QStringLiteral("close"); };
        AudioLevelMonitor::Environment meter;
        meter.makeSource = [] { return std::make_unique<FakeAudioCaptureSource>(); };
        meter.devices = [] {
            return QList<AudioCaptureSource::Device> { { QStringLiteral("usb-1"), QStringLiteral("USB Mic"), false } };
        };
        stage = std::make_unique<VoiceRecordingStage>(
            settings, actions, [this] { return devices; }, meter);
        stage->resize(320, VoiceRecordingStage::stageHeight);
    }
};

QStringList itemTexts(QMenu& menu, bool checkedOnly = false)
{
    QStringList texts;
    for (QAction* action : menu.actions()) {
        if (!action->isSeparator() && (!checkedOnly || action->isChecked()))
            texts << action->text();
    }
    return texts;
}

} // namespace

TEST(VoiceRecordingStage, ActiveLevelAndHistoryRules)
{
    const struct {
        qreal level;
        double gain;
        bool paused;
        qreal active;
    } cases[] = {
        { 0.3, 4.0, false, 1.0 },
        { 0.06, 0.5, false, 0.05 },
        { 0.2, 2.0, false, 0.4 },
        { -0.5, 2.0, false, 0.05 },
        { 0.9, 4.0, true, 0.05 },
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(VoiceRecordingStage::activeLevel(c.level, c.gain, c.paused), c.active) << c.level;
    // Outside a recording a damped preview within 0.04..0.24; recording: the level itself.
    EXPECT_DOUBLE_EQ(VoiceRecordingStage::nextSample(1.0, false, false), 0.24);
    EXPECT_DOUBLE_EQ(VoiceRecordingStage::nextSample(0.4, false, false), 0.4 * 0.35);
    EXPECT_DOUBLE_EQ(VoiceRecordingStage::nextSample(0.05, true, true), 0.04);
    EXPECT_DOUBLE_EQ(VoiceRecordingStage::nextSample(0.5, true, false), 0.5);
    EXPECT_DOUBLE_EQ(VoiceRecordingStage::nextSample(0.01, true, false), 0.04);

    Stage rig;
    EXPECT_EQ(rig.stage->samples(), QList<qreal>(34, 0.08));
    rig.settings.setIsVoiceRecording(true);
    rig.settings.setIsVoiceRecordingPaused(true);
    for (int tick = 0; tick < 50; ++tick)
        rig.stage->appendMeterSample();
    EXPECT_EQ(rig.stage->samples(), QList<qreal>(34, 0.04));
    EXPECT_DOUBLE_EQ(rig.stage->gainControl()->liveLevel(), 0.02);
}

TEST(VoiceGainMeterControl, DraggingSetsTheGainInSteps)
{
    EXPECT_EQ(VoiceGainMeterControl::gainAt(0, 280), 0.5);
    EXPECT_EQ(VoiceGainMeterControl::gainAt(-40, 280), 0.5);
    EXPECT_EQ(VoiceGainMeterControl::gainAt(280, 280), 4.0);
    EXPECT_EQ(VoiceGainMeterControl::gainAt(140, 280), 2.25);
    EXPECT_FALSE(VoiceGainMeterControl::gainAt(10, 0));
    EXPECT_EQ(VoiceGainMeterControl::percentText(0.5), QStringLiteral("50%"));
    EXPECT_EQ(VoiceGainMeterControl::percentText(4.0), QStringLiteral("400%"));
    EXPECT_EQ(VoiceGainMeterControl::percentText(1.0), QStringLiteral("100%"));
    EXPECT_DOUBLE_EQ(VoiceGainMeterControl::position(1.0), 1.0 / 7);

    // A real drag across the control's meter, left edge to right edge and back to the middle.
    Stage rig;
    VoiceGainMeterControl& control = *rig.stage->gainControl();
    rig.stage->show();
    const QRectF meter = control.meterRect();
    const int y = int(meter.center().y());
    QTest::mousePress(&control, Qt::LeftButton, {}, QPoint(int(meter.left()), y));
    EXPECT_DOUBLE_EQ(rig.settings.voiceRecordingGain(), 0.5);
    EXPECT_EQ(control.percentage(), QStringLiteral("50%"));
    QMouseEvent move(QEvent::MouseMove, QPointF(meter.right() + 20, y),
        control.mapToGlobal(QPointF(meter.right() + 20, y)), Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&control, &move);
    EXPECT_DOUBLE_EQ(rig.settings.voiceRecordingGain(), 4.0);
    EXPECT_EQ(control.percentage(), QStringLiteral("400%"));
    QMouseEvent middle(QEvent::MouseMove, QPointF(meter.center().x(), y),
        control.mapToGlobal(QPointF(meter.center().x(), y)), Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&control, &middle);
    EXPECT_NEAR(rig.settings.voiceRecordingGain(), 2.25, 0.051);
    QTest::mouseRelease(&control, Qt::LeftButton, {}, QPoint(int(meter.center().x()), y));
    const double gain = rig.settings.voiceRecordingGain();
    EXPECT_DOUBLE_EQ(std::round(gain * 20) / 20, gain);
}

TEST(VoiceGainMeterControl, TheLastThreeBarsTurnHot)
{
    const qreal hot = VoiceGainMeterControl::hotLevel(0.25, 4.0, false);
    EXPECT_DOUBLE_EQ(hot, 1.0);
    for (int i = 0; i < VoiceGainMeterControl::barCount; ++i) {
        const QColor colour = VoiceGainMeterControl::barColor(i, VoiceGainMeterControl::position(4.0), hot, true);
        if (i >= 13)
            EXPECT_EQ(colour, VoiceGainMeterControl::hotColor()) << i;
        else
            EXPECT_EQ(colour.rgb(), VoiceGainMeterControl::iceColor().rgb()) << i;
    }
    EXPECT_DOUBLE_EQ(VoiceGainMeterControl::hotLevel(0.25, 4.0, true), 0.0);
    // Gain 1.0: bars 0 to 2 selected, none hot.
    for (int i = 0; i < 5; ++i) {
        const QColor colour = VoiceGainMeterControl::barColor(i, VoiceGainMeterControl::position(1.0), 0, false);
        EXPECT_EQ(colour.alphaF() < 0.4 && colour.rgb() == VoiceGainMeterControl::iceColor().rgb(), i <= 2) << i;
    }
}

TEST(VoiceLevelStageMeter, BarsAreLowerAtTheEndsAndOrangeWhilePaused)
{
    const qreal middle = VoiceLevelStageMeter::heightFraction(16, 34, 0.5, 0, false, false);
    const qreal end = VoiceLevelStageMeter::heightFraction(0, 34, 0.5, 0, false, false);
    EXPECT_GT(middle, end);
    // The idle history draws at 8 % to 9 %.
    for (int i = 0; i < 34; ++i) {
        const qreal fraction = VoiceLevelStageMeter::heightFraction(i, 34, 0.08, 0, false, false);
        EXPECT_GE(fraction, 0.08);
        EXPECT_LE(fraction, 0.09);
    }
    EXPECT_DOUBLE_EQ(VoiceLevelStageMeter::heightFraction(16, 34, 2.0, 1.0, true, false), 0.96);
    EXPECT_EQ(VoiceLevelStageMeter::barColor(0.95, true, true).alphaF(),
        VoiceLevelStageMeter::barColor(0.1, true, true).alphaF());
    EXPECT_EQ(VoiceLevelStageMeter::barColor(0.95, true, false), VoiceGainMeterControl::hotColor());
    EXPECT_DOUBLE_EQ(VoiceLevelStageMeter::barWidth(10, 34), 3.0);
}

TEST(VoiceRecordingStage, ChipsOfferTheMicrophonesAndThePresets)
{
    Stage rig;
    rig.settings.setRecordingAudioDeviceUID(std::nullopt);
    rig.stage->show();
    // Opening the stage chooses the default microphone and meters it.
    EXPECT_EQ(rig.settings.recordingAudioDeviceUID(), QStringLiteral("default"));
    EXPECT_TRUE(rig.stage->levelMonitor().isRunning());

    VoiceInputMenu& input = *rig.stage->inputMenu();
    EXPECT_EQ(input.labelText(), QStringLiteral("Default Mic"));
    auto menu = input.makeMenu();
    EXPECT_EQ(itemTexts(*menu),
        QStringList({ QStringLiteral("Mic Off"), QStringLiteral("System Default"), QStringLiteral("USB Mic") }));
    EXPECT_EQ(itemTexts(*menu, true), QStringList { QStringLiteral("System Default") });
    menu->actions().constLast()->trigger();
    EXPECT_EQ(rig.settings.recordingAudioDeviceUID(), QStringLiteral("usb-1"));
    EXPECT_EQ(input.labelText(), QStringLiteral("USB Mic"));
    menu = input.makeMenu();
    menu->actions().constFirst()->trigger();
    EXPECT_FALSE(rig.settings.recordingAudioDeviceUID());
    EXPECT_EQ(input.labelText(), QStringLiteral("Mic Off"));
    EXPECT_FALSE(rig.stage->levelMonitor().isRunning());
    EXPECT_TRUE(rig.stage->recordButton()->face().disabled);
    EXPECT_EQ(VoiceInputMenu::labelText(QStringLiteral("gone"), rig.devices), QStringLiteral("Default Mic"));

    VoiceQualityMenu& quality = *rig.stage->qualityMenu();
    EXPECT_EQ(quality.labelText(), QStringLiteral("192K"));
    menu = quality.makeMenu();
    EXPECT_EQ(itemTexts(*menu),
        QStringList({ QStringLiteral("Compact · AAC 64kbps"), QStringLiteral("Standard · AAC 128kbps"),
            QStringLiteral("High Quality · AAC 192kbps"), QStringLiteral("Studio · AAC 256kbps") }));
    EXPECT_EQ(itemTexts(*menu, true), QStringList { QStringLiteral("High Quality · AAC 192kbps") });
    menu->actions().at(1)->trigger();
    EXPECT_EQ(rig.settings.voiceRecordingQuality(), VoiceRecordingQuality::standard);
    EXPECT_EQ(quality.labelText(), QStringLiteral("128K"));
}

TEST(VoiceRecordingStage, ControlBarFollowsTheMemo)
{
    Stage rig;
    rig.settings.setRecordingAudioDeviceUID(QStringLiteral("default"));
    rig.stage->show();
    struct Row {
        bool recording;
        bool paused;
        QString record;
        bool recordDisabled;
        QString pause;
        bool pauseDisabled;
        bool stopDisabled;
        bool closeDisabled;
    };
    const Row rows[] = {
        { false, false, QStringLiteral("Record"), false, QStringLiteral("Pause"), true, true, false },
        { true, false, QStringLiteral("Recording"), true, QStringLiteral("Pause"), false, false, true },
        { true, true, QStringLiteral("Recording"), true, QStringLiteral("Resume"), false, false, true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pause.toStdString() + (row.recording ? " recording" : " idle"));
        rig.settings.setIsVoiceRecording(row.recording);
        rig.settings.setIsVoiceRecordingPaused(row.paused);
        EXPECT_EQ(rig.stage->recordButton()->face().title, row.record);
        EXPECT_EQ(rig.stage->recordButton()->face().disabled, row.recordDisabled);
        EXPECT_EQ(rig.stage->recordButton()->face().filled, !row.recording);
        EXPECT_EQ(rig.stage->pauseButton()->face().title, row.pause);
        EXPECT_EQ(rig.stage->pauseButton()->face().disabled, row.pauseDisabled);
        EXPECT_EQ(rig.stage->stopButton()->face().disabled, row.stopDisabled);
        EXPECT_EQ(rig.stage->closeButton()->face().disabled, row.closeDisabled);
    }
    // Record and Stop send the same action; a disabled button takes no click.
    rig.settings.setIsVoiceRecording(false);
    rig.settings.setIsVoiceRecordingPaused(false);
    QTest::mouseClick(rig.stage->recordButton(), Qt::LeftButton);
    QTest::mouseClick(rig.stage->stopButton(), Qt::LeftButton);
    QTest::mouseClick(rig.stage->closeButton(), Qt::LeftButton);
    EXPECT_EQ(rig.calls, QStringList({ QStringLiteral("recordStop"), QStringLiteral("close") }));
    rig.settings.setIsVoiceRecording(true);
    QTest::mouseClick(rig.stage->stopButton(), Qt::LeftButton);
    QTest::mouseClick(rig.stage->pauseButton(), Qt::LeftButton);
    QTest::mouseClick(rig.stage->closeButton(), Qt::LeftButton);
    EXPECT_EQ(rig.calls,
        QStringList({ QStringLiteral("recordStop"), QStringLiteral("close"), QStringLiteral("recordStop"),
            QStringLiteral("pauseResume") }));
}

TEST(VoiceRecordingStage, TheCardBuildsTheStageAfreshEachTimeItOpens)
{
    MemoryCapturePanelSettings settings;
    FakeCaptureDeviceCatalog catalog;
    DeviceDiscoveryCache cache { catalog };
    CapturePanelActions actions;
    RecordingQuickContent::Sources sources;
    sources.deviceCache = &cache;
    sources.meter.makeSource = [] { return std::make_unique<FakeAudioCaptureSource>(); };
    sources.meter.devices = [] { return QList<AudioCaptureSource::Device> {}; };
    RecordingQuickContent content(settings, actions, sources);
    EXPECT_FALSE(content.voiceStage());
    content.performRecordingModeAction(RecordingQuickMode::audio);
    ASSERT_TRUE(content.voiceStage());
    for (int tick = 0; tick < 3; ++tick)
        content.voiceStage()->appendMeterSample();
    content.closeVoiceRecordingStage();
    EXPECT_FALSE(content.voiceStage());
    content.performRecordingModeAction(RecordingQuickMode::audio);
    ASSERT_TRUE(content.voiceStage());
    EXPECT_EQ(content.voiceStage()->samples(), QList<qreal>(34, 0.08));
    EXPECT_EQ(content.accessoryKind(), RecordingQuickContent::AccessoryKind::voiceQuality);
    delete content.accessory();
}
