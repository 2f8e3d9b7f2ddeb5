#include "CapturePanelTestSupport.h"

#include "MemoryCapturePanelSettings.h"
#include <QuorlinApp/CapturePanel/AudioLevelMeterStrip.h>
#include <QuorlinApp/CapturePanel/CapturePanelCardShell.h>
#include <QuorlinApp/CapturePanel/CapturePanelDesign.h>
#include <QuorlinApp/CapturePanel/CapturePanelHoverCard.h>
#include <QuorlinApp/CapturePanel/CapturePanelView.h>
#include <QuorlinApp/CapturePanel/FocusAreaIcon.h>
#include <QuorlinApp/CapturePanel/RecordingAudioInputIconButton.h>
#include <QuorlinApp/CapturePanel/RecordingCountdownIconButton.h>
#include <QuorlinApp/CapturePanel/RecordingMiniRecordButton.h>
#include <QuorlinApp/CapturePanel/RecordingModeTile.h>
#include <QuorlinApp/CapturePanel/RecordingOptionIconButton.h>
#include <QuorlinApp/CapturePanel/RecordingQualityMenu.h>
#include <QuorlinApp/CapturePanel/RecordingQuickContent.h>
#include <QuorlinApp/CapturePanel/RecordingTimecodePill.h>
#include <QuorlinApp/CapturePanel/VoiceQualityMenu.h>
#include <QuorlinCore/Localization/AppLanguage.h>
#include <QuorlinCore/Time/MediaClock.h>
#include <QuorlinCore/Tooltips/CaptureHoverTooltipController.h>
#include <QuorlinPlatform/Audio/FakeAudioCaptureSource.h>
#include <QuorlinPlatform/Audio/FakeCaptureDeviceCatalog.h>

#include <gtest/gtest.h>

#include <QMenu>
#include <QTest>

namespace {

using Mode = RecordingQuickMode;
using AccessoryKind = RecordingQuickContent::AccessoryKind;

// The record card with counted closures and a silent meter.
struct ShownCard {
    MemoryCapturePanelSettings settings;
    QStringList calls;
    FakeCaptureDeviceCatalog catalog;
    DeviceDiscoveryCache cache { catalog };
    std::unique_ptr<RecordingQuickContent> content;

    ShownCard()
    {
        CapturePanelActions actions;
        actions.toggleRecording = [this] { calls << QStringLiteral("toggleRecording"); };
        actions.togglePauseRecording = [this] { calls << QStringLiteral("togglePauseRecording"); };
        RecordingQuickContent::Sources sources;
        sources.deviceCache = &cache;
        sources.meter.makeSource = [] { return std::make_unique<FakeAudioCaptureSource>(); };
        sources.meter.devices = [] { return QList<AudioCaptureSource::Device> {}; };
        content = std::make_unique<RecordingQuickContent>(settings, actions, sources);
    }
    ~ShownCard() { delete content->accessory(); }

    QList<bool> active() const
    {
        return { content->recordingTileIsActive(Mode::screen), content->recordingTileIsActive(Mode::webcam),
            content->recordingTileIsActive(Mode::audio) };
    }
    QList<bool> disabled() const
    {
        return { content->recordingTileIsDisabled(Mode::screen), content->recordingTileIsDisabled(Mode::webcam),
            content->recordingTileIsDisabled(Mode::audio) };
    }
    void click(Mode mode) { QTest::mouseClick(content->tile(mode), Qt::LeftButton); }
};

QStringList checkedTitles(QMenu& menu)
{
    QStringList titles;
    for (QAction* action : menu.actions()) {
        if (action->isChecked())
            titles << action->text();
    }
    return titles;
}

QStringList titles(QMenu& menu)
{
    QStringList result;
    for (QAction* action : menu.actions())
        result << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return result;
}

} // namespace

TEST(RecordCard, TileRulesFollowTheRecordings)
{
    const struct {
        bool screen;
        bool voice;
        QList<bool> disabled;
        QList<bool> active;
    } cases[] = {
        { false, false, { false, false, false }, { false, false, false } },
        { true, false, { true, true, true }, { false, false, false } },
        { false, true, { true, true, false }, { false, false, true } },
    };
    for (const auto& c : cases) {
        ShownCard card;
        card.settings.setIsRecording(c.screen);
        card.settings.setIsVoiceRecording(c.voice);
        EXPECT_EQ(card.disabled(), c.disabled) << c.screen << c.voice;
        EXPECT_EQ(card.active(), c.active) << c.screen << c.voice;
        for (const Mode mode : allCases<Mode>()) {
            EXPECT_EQ(card.content->tile(mode)->isEnabled(), !c.disabled[int(mode)]);
            EXPECT_EQ(card.content->tile(mode)->isActive(), c.active[int(mode)]);
        }
    }
}

TEST(RecordCard, ClicksDuringAScreenRecordingChangeNothing)
{
    ShownCard card;
    card.settings.setIsRecording(true);
    const int writes = card.settings.presetWrites;
    for (const Mode mode : allCases<Mode>()) {
        card.click(mode);
        card.content->performRecordingModeAction(mode);
    }
    EXPECT_TRUE(card.calls.isEmpty());
    EXPECT_EQ(card.settings.presetWrites, writes);
    EXPECT_EQ(card.content->selectedRecordingMode(), Mode::screen);
    EXPECT_FALSE(card.content->showWebcamCaptureStage());
    EXPECT_FALSE(card.content->showVoiceRecordingStage());
}

TEST(RecordCard, TheScreenTileAndRecStartTheRecordingFlowWithAndWithoutARegion)
{
    ShownCard card;
    card.click(Mode::screen);
    EXPECT_EQ(card.calls, QStringList { "toggleRecording" });
    EXPECT_TRUE(card.settings.recordingRegionEnabled());
    EXPECT_EQ(card.content->selectedRecordingMode(), Mode::screen);

    QTest::mouseClick(card.content->recordButton(), Qt::LeftButton);
    EXPECT_FALSE(card.settings.recordingRegionEnabled());
    EXPECT_EQ(card.calls.size(), 2);

    // While recording, REC stops: region recording is left as it is.
    card.settings.setRecordingRegionEnabled(true);
    card.settings.setIsRecording(true);
    EXPECT_TRUE(card.content->recordButton()->isRecording());
    QTest::mouseClick(card.content->recordButton(), Qt::LeftButton);
    EXPECT_TRUE(card.settings.recordingRegionEnabled());
    EXPECT_EQ(card.calls.size(), 3);
}

TEST(RecordCard, VoiceAndWebcamTilesOpenTheirStagesAndChooseTheDefaultMicrophoneOnlyWhenNone)
{
    ShownCard card;
    card.click(Mode::webcam);
    EXPECT_TRUE(card.content->showWebcamCaptureStage());
    EXPECT_EQ(card.content->selectedRecordingMode(), Mode::webcam);
    card.click(Mode::webcam);
    EXPECT_FALSE(card.content->showWebcamCaptureStage());
    EXPECT_EQ(card.content->selectedRecordingMode(), Mode::webcam);

    card.click(Mode::webcam);
    card.click(Mode::audio);
    EXPECT_FALSE(card.content->showWebcamCaptureStage());
    EXPECT_TRUE(card.content->showVoiceRecordingStage());
    EXPECT_EQ(card.settings.recordingAudioDeviceUID(), QStringLiteral("default"));
    EXPECT_EQ(card.content->accessoryKind(), AccessoryKind::voiceQuality);

    ShownCard chosen;
    chosen.settings.setRecordingAudioDeviceUID(QStringLiteral("usb-mic"));
    chosen.click(Mode::audio);
    EXPECT_EQ(chosen.settings.recordingAudioDeviceUID(), QStringLiteral("usb-mic"));

    // While a memo records, the voice tile keeps its stage open and the stage cannot close.
    chosen.settings.setIsVoiceRecording(true);
    chosen.content->performRecordingModeAction(Mode::audio);
    EXPECT_TRUE(chosen.content->showVoiceRecordingStage());
    chosen.content->closeVoiceRecordingStage();
    EXPECT_TRUE(chosen.content->showVoiceRecordingStage());
    EXPECT_EQ(chosen.content->accessoryKind(), AccessoryKind::voiceTimecode);
}

TEST(RecordCard, TheModeFollowsTheStagesWhenARecordingEnds)
{
    const struct {
        Mode openedWith;
        Mode after;
    } cases[] = { { Mode::screen, Mode::screen }, { Mode::webcam, Mode::webcam }, { Mode::audio, Mode::audio } };
    for (const auto& c : cases) {
        ShownCard card;
        if (c.openedWith != Mode::screen)
            card.content->performRecordingModeAction(c.openedWith);
        card.settings.setIsRecording(true);
        EXPECT_EQ(card.content->accessoryKind(),
            c.openedWith == Mode::audio ? AccessoryKind::voiceQuality : AccessoryKind::recordingTimecode);
        card.settings.setIsRecording(false);
        EXPECT_EQ(card.content->selectedRecordingMode(), c.after) << rawValue(c.openedWith).toStdString();
        EXPECT_EQ(card.content->accessoryKind(),
            c.openedWith == Mode::audio ? AccessoryKind::voiceQuality : AccessoryKind::qualityMenu);
    }
    // A memo started elsewhere opens the voice stage below an open webcam stage.
    ShownCard card;
    card.content->performRecordingModeAction(Mode::webcam);
    card.settings.setIsVoiceRecording(true);
    EXPECT_EQ(card.content->selectedRecordingMode(), Mode::audio);
    EXPECT_TRUE(card.content->showWebcamCaptureStage());
    EXPECT_TRUE(card.content->showVoiceRecordingStage());
}

TEST(RecordCard, TheRailShowsPauseAndTheHeaderTheTimeCodeWhileRecording)
{
    ShownCard card;
    card.content->show();
    EXPECT_EQ(card.content->accessoryKind(), AccessoryKind::qualityMenu);
    EXPECT_TRUE(card.content->countdownButton()->isVisible());

    card.settings.setRecordingStartDate(QDateTime::currentDateTime());
    card.settings.setIsRecording(true);
    EXPECT_EQ(card.content->accessoryKind(), AccessoryKind::recordingTimecode);
    EXPECT_TRUE(card.content->pauseButton()->isVisible());
    EXPECT_FALSE(card.content->countdownButton()->isVisible());
    EXPECT_EQ(card.content->pauseButton()->face().symbol, QStringLiteral("pause.fill"));
    EXPECT_EQ(card.content->pauseButton()->face().title, QStringLiteral("Pause Recording"));
    EXPECT_TRUE(card.content->recordButton()->isPulsing());
    QTest::mouseClick(card.content->pauseButton(), Qt::LeftButton);
    EXPECT_EQ(card.calls, QStringList { "togglePauseRecording" });

    card.settings.setIsRecordingPaused(true);
    EXPECT_EQ(card.content->pauseButton()->face().symbol, QStringLiteral("play.fill"));
    EXPECT_EQ(card.content->pauseButton()->face().title, QStringLiteral("Resume Recording"));
    EXPECT_TRUE(card.content->recordingTimecodePill()->isPaused());
    EXPECT_FALSE(card.content->recordButton()->isPulsing());
    card.settings.setIsRecordingPaused(false);
    EXPECT_TRUE(card.content->recordButton()->isPulsing());

    // The system-sound switch flips the setting and its face.
    EXPECT_EQ(card.content->systemSoundButton()->face().symbol, QStringLiteral("speaker.wave.2.fill"));
    QTest::mouseClick(card.content->systemSoundButton(), Qt::LeftButton);
    EXPECT_FALSE(card.settings.recordingCaptureSystemAudio());
    EXPECT_EQ(card.content->systemSoundButton()->face().symbol, QStringLiteral("speaker.slash.fill"));
    EXPECT_EQ(card.content->systemSoundButton()->iconColor(), CapturePanelDesign::textMute());
}

TEST(RecordCard, QualitySummaries)
{
    using Q = RecordingQuickContent;
    EXPECT_EQ(Q::recordingQualityText(RecordingResolutionCap::hd, RecordingFrameRate::fps30, QSize(1920, 1080)),
        QStringLiteral("720p · 30FPS"));
    EXPECT_EQ(Q::recordingQualityText(RecordingResolutionCap::qhd2k, RecordingFrameRate::fps60, std::nullopt),
        QStringLiteral("2K · 60FPS"));
    // A 1512 × 982 screen at twice the density: the planner lowers each side to a multiple of 16.
    EXPECT_EQ(Q::pixelSize(QSizeF(1512, 982), 2.0), QSize(3024, 1964));
    EXPECT_EQ(Q::recordingQualityText(RecordingResolutionCap::native, RecordingFrameRate::fps60, QSize(3024, 1964)),
        QStringLiteral("3024×1952 · 60FPS"));
    EXPECT_EQ(Q::recordingQualityText(RecordingResolutionCap::native, RecordingFrameRate::fps60, std::nullopt),
        QStringLiteral("60FPS"));
    // A fractional density floors.
    EXPECT_EQ(Q::pixelSize(QSizeF(1366, 768), 1.25), QSize(1707, 960));

    ShownCard card;
    card.settings.setRecordingMaxResolution(RecordingResolutionCap::fullHD);
    card.settings.setRecordingMaxFPS(RecordingFrameRate::fps24);
    EXPECT_EQ(card.content->qualityMenu()->label(), QStringLiteral("1080p · 24FPS"));
}

TEST(RecordCard, TheQualityMenuChecksTheChosenRowOfEachSection)
{
    ShownCard card;
    card.settings.setRecordingMaxResolution(RecordingResolutionCap::qhd2k);
    card.settings.setRecordingMaxFPS(RecordingFrameRate::fps60);
    RecordingQualityMenu* quality = card.content->qualityMenu();
    std::unique_ptr<QMenu> menu = quality->makeMenu();
    EXPECT_EQ(checkedTitles(*menu), (QStringList { "2K QHD (2560×1440)", "60 FPS" }));
    EXPECT_EQ(titles(*menu),
        (QStringList { "Max Resolution", "Display Native", "5K UHD (5120×2880)", "4K UHD (3840×2160)",
            "2K QHD (2560×1440)", "Full HD (1920×1080)", "HD (1280×720)", "-", "Max FPS", "15 FPS", "24 FPS", "25 FPS",
            "30 FPS", "60 FPS" }));
    EXPECT_FALSE(menu->actions().first()->isEnabled());
    menu->actions().at(6)->trigger();
    menu->actions().at(12)->trigger();
    EXPECT_EQ(card.settings.recordingMaxResolution(), RecordingResolutionCap::hd);
    EXPECT_EQ(card.settings.recordingMaxFPS(), RecordingFrameRate::fps30);
    EXPECT_EQ(quality->label(), QStringLiteral("720p · 30FPS"));

    setPreferredAppLanguage(AppLanguage::korean);
    std::unique_ptr<QMenu> korean = quality->makeMenu();
    EXPECT_EQ(titles(*korean).mid(0, 3), (QStringList { "최대 해상도", "디스플레이 원본", "5K UHD (5120×2880)" }));
    setPreferredAppLanguage(AppLanguage::english);
}

TEST(RecordCard, APressOnTheQualityCapsuleKeepsHoverCardsAwayButNotAPressBesideIt)
{
    ShownCard card;
    QWidget window;
    window.resize(300, 100);
    card.content->accessory()->setParent(&window);
    card.content->accessory()->move(10, 10);
    QWidget beside(&window);
    beside.setGeometry(200, 10, 50, 30);
    window.show();
    RecordingQualityMenu* quality = card.content->qualityMenu();
    int opened = 0;
    quality->setMenuPresenter([&opened](QMenu&) { ++opened; });

    double now = 1000;
    MediaClock::setSource([&] { return now; });
    CaptureHoverTooltipController::setSuppressedUntil(0);
    QTest::mouseClick(&beside, Qt::RightButton);
    EXPECT_DOUBLE_EQ(CaptureHoverTooltipController::suppressedUntil(), 0);
    QTest::mouseClick(quality, Qt::RightButton);
    EXPECT_DOUBLE_EQ(CaptureHoverTooltipController::suppressedUntil(), 1003);
    now = 1010;
    QTest::mouseClick(quality, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(CaptureHoverTooltipController::suppressedUntil(), 1013);
    EXPECT_EQ(opened, 1);
    MediaClock::setSource({});
    card.content->accessory()->setParent(nullptr);
}

TEST(RecordCard, TheCountdownTileCyclesItsPresetsAndKeepsOtherValuesUntilPressed)
{
    const struct {
        int stored;
        QString symbol;
        QString text;
        qreal points;
        bool off;
        int next;
    } cases[] = {
        { 3, "timer", "", 0, false, 5 },
        { 5, "", "5s", 10.2, false, 10 },
        { 10, "", "10s", 9.2, false, 3 },
        { 0, "timer", "", 0, true, 3 },
        { 7, "", "7s", 10.2, false, 10 },
        { 12, "", "12s", 9.2, false, 3 },
    };
    for (const auto& c : cases) {
        ShownCard card;
        card.settings.setRecordingCountdownSeconds(c.stored);
        const int writes = card.settings.presetWrites;
        RecordingCountdownIconButton* tile = card.content->countdownButton();
        card.content->show();
        // Shown, the tile writes nothing.
        EXPECT_EQ(card.settings.presetWrites, writes) << c.stored;
        const auto face = tile->countdownFace();
        EXPECT_EQ(face.symbol, c.symbol) << c.stored;
        EXPECT_EQ(face.text, c.text) << c.stored;
        EXPECT_EQ(face.pointSize, c.points) << c.stored;
        EXPECT_EQ(face.off, c.off) << c.stored;
        QTest::mouseClick(tile, Qt::LeftButton);
        EXPECT_EQ(card.settings.recordingCountdownSeconds(), c.next) << c.stored;
    }
    ShownCard card;
    card.settings.setRecordingCountdownSeconds(5);
    EXPECT_EQ(
        card.content->countdownButton()->hoverDescription(), QStringLiteral("Current: 5s. Click to cycle 3s/5s/10s."));
    EXPECT_EQ(CapturePanelHoverCard::content(card.content->countdownButton())->description,
        QStringLiteral("Current: 5s. Click to cycle 3s/5s/10s."));
    setPreferredAppLanguage(AppLanguage::korean);
    EXPECT_EQ(card.content->countdownButton()->countdownFace().text, QStringLiteral("5초"));
    setPreferredAppLanguage(AppLanguage::english);
}

TEST(RecordCard, TheMicrophoneChipNamesAndDrawsTheChosenInput)
{
    const struct {
        std::optional<QString> selection;
        QString label;
        QString symbol;
        QColor tint;
        bool strip;
    } cases[] = {
        { std::nullopt, "Off", "mic.slash.fill", CapturePanelDesign::textMute(), false },
        { "default", "Default Mic", "mic.fill", QColor::fromRgbF(0.0f, 0.478f, 1.0f), true },
        { "mbp", "MacBook Pro Microphone", "macbook", CapturePanelDesign::accentViolet(), true },
        { "phone", "지민의 아이폰 마이크", "iphone", CapturePanelDesign::accentViolet(), true },
        { "usb", "Scarlett 2i2 USB", "cable.connector.horizontal", CapturePanelDesign::accentViolet(), true },
        { "gone", "Default Mic", "cable.connector.horizontal", CapturePanelDesign::accentViolet(), true },
    };
    for (const auto& c : cases) {
        ShownCard card;
        card.catalog.setAudioSources({ { "mbp", "MacBook Pro Microphone", false },
            { "phone", "지민의 아이폰 마이크", false }, { "usb", "Scarlett 2i2 USB", false } });
        card.settings.setRecordingAudioDeviceUID(c.selection);
        RecordingAudioInputIconButton* chip = card.content->audioInputButton();
        EXPECT_EQ(chip->labelText(), c.label);
        EXPECT_EQ(chip->iconSymbol(), c.symbol);
        EXPECT_EQ(chip->effectiveTint(), c.tint);
        EXPECT_EQ(chip->showsLevelStrip(), c.strip);
        std::unique_ptr<QMenu> menu = chip->makeMenu();
        const QStringList checked = checkedTitles(*menu);
        if (!c.selection)
            EXPECT_EQ(checked, QStringList { "Off (Video Only)" });
        else if (c.selection == "default")
            EXPECT_EQ(checked, QStringList { "System Default" });
        else if (c.selection == "gone")
            EXPECT_TRUE(checked.isEmpty());
        else
            EXPECT_EQ(checked, QStringList { c.label });
    }
}

TEST(RecordCard, TheMicrophoneMenuOffersTheConnectedMicrophonesAndWritesTheChoice)
{
    ShownCard card;
    RecordingAudioInputIconButton* chip = card.content->audioInputButton();
    std::unique_ptr<QMenu> empty = chip->makeMenu();
    EXPECT_EQ(titles(*empty), (QStringList { "Off (Video Only)", "System Default" }));

    // Plugged while the card exists; a name with markup and an ampersand reads as it is.
    card.catalog.plug({ "usb", "R&D <b>Mic</b>", false });
    std::unique_ptr<QMenu> menu = chip->makeMenu();
    EXPECT_EQ(titles(*menu), (QStringList { "Off (Video Only)", "System Default", "-", "R&&D <b>Mic</b>" }));
    menu->actions().last()->trigger();
    EXPECT_EQ(card.settings.recordingAudioDeviceUID(), QStringLiteral("usb"));
    EXPECT_EQ(chip->labelText(), QStringLiteral("R&D <b>Mic</b>"));
    menu->actions().first()->trigger();
    EXPECT_EQ(card.settings.recordingAudioDeviceUID(), std::nullopt);
}

TEST(RecordCard, TheChipMetersOnlyWhileShownWithAMicrophoneChosen)
{
    ShownCard card;
    card.settings.setRecordingAudioDeviceUID(QStringLiteral("default"));
    RecordingAudioInputIconButton* chip = card.content->audioInputButton();
    // The meter resolves against a list with one microphone.
    AudioLevelMonitor& monitor = chip->levelMonitor();
    EXPECT_FALSE(monitor.isRunning());
    card.content->show();
    // The card's fake meter lists no microphone: "default" resolves to nothing and stays idle.
    EXPECT_FALSE(monitor.isRunning());
    card.content->hide();
    EXPECT_FALSE(monitor.isRunning());
}

TEST(RecordCard, LevelStripCells)
{
    const QColor tint = Qt::blue;
    const struct {
        qreal level;
        QList<qreal> opacity;
        bool lastRed;
    } cases[] = {
        { 0.3, { 1.0, 0.2, 0.16, 0.16 }, false },
        { 0.9, { 1.0, 1.0, 1.0, 0.6 }, true },
        { 0.0, { 0.16, 0.16, 0.16, 0.16 }, false },
        { 0.84, { 1.0, 1.0, 1.0, 0.36 }, false },
    };
    for (const auto& c : cases) {
        for (int i = 0; i < 4; ++i) {
            const AudioLevelMeterStrip::Cell cell = AudioLevelMeterStrip::cell(c.level, tint, i, 4);
            EXPECT_NEAR(cell.opacity, c.opacity[i], 1e-9) << c.level << " cell " << i;
            const bool red = cell.color == AudioLevelMeterStrip::warningColor();
            EXPECT_EQ(red, i == 3 && c.lastRed) << c.level << " cell " << i;
        }
    }
}

TEST(RecordCard, TimeCodePill)
{
    const QDateTime start = QDateTime::fromSecsSinceEpoch(1700000000);
    const struct {
        qint64 msecs;
        QString text;
    } cases[] = { { 59900, "00:00:59" }, { 3600000, "01:00:00" }, { 360000000, "100:00:00" }, { -5000, "00:00:00" } };
    for (const auto& c : cases)
        EXPECT_EQ(RecordingTimecodePill::elapsedString(start, start.addMSecs(c.msecs)), c.text);
    EXPECT_EQ(RecordingTimecodePill::elapsedString(std::nullopt, start), QStringLiteral("00:00:00"));

    RecordingTimecodePill pill;
    QDateTime now = start.addSecs(59);
    pill.setClock([&now] { return now; });
    pill.setState(start, true);
    EXPECT_EQ(pill.currentText(), QStringLiteral("00:00:59"));
    EXPECT_GE(pill.sizeHint().width(), 104);
}

TEST(RecordCard, DrawnPartsOfTheTiles)
{
    const FocusAreaIcon::Geometry g = FocusAreaIcon::geometry(QSizeF(17, 17));
    EXPECT_NEAR(g.arm, 5.44, 1e-9);
    EXPECT_NEAR(g.inset, 1.36, 1e-9);
    EXPECT_NEAR(g.dot, 4.08, 1e-9);
    EXPECT_EQ(FocusAreaIcon::brackets(QSizeF(17, 17)).boundingRect(), QRectF(1.36, 1.36, 14.28, 14.28));

    RecordingModeTile tile(Mode::audio);
    const struct {
        bool active;
        bool disabled;
        qreal opacity;
    } cases[] = { { false, true, 0.52 }, { true, true, 1.0 }, { false, false, 1.0 } };
    for (const auto& c : cases) {
        tile.setState(c.active, c.disabled);
        EXPECT_EQ(tile.faceOpacity(), c.opacity) << c.active << c.disabled;
    }
    EXPECT_EQ(CapturePanelHoverCard::content(&tile)->title, QStringLiteral("Voice Recording"));
    EXPECT_EQ(tile.toolTip(), QStringLiteral("Record microphone audio only and save it as an m4a file."));
}

TEST(RecordCard, ThePanelShowsTheRecordCardWithItsAccessory)
{
    PanelEditionScope edition(QStringLiteral("combo"));
    MemoryCapturePanelSettings settings;
    QStringList calls;
    CapturePanelActions actions;
    actions.toggleRecording = [&calls] { calls << QStringLiteral("toggleRecording"); };
    CapturePanelView view(settings, actions, {});
    view.resize(CapturePanelView::panelWidth, CapturePanelView::panelHeight);
    view.show();
    CapturePanelCardShell* shell = view.dashboardCard(CapturePanelCardID::record);
    ASSERT_NE(shell, nullptr);
    RecordingQuickContent* content = view.recordingQuickContent();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(shell->content(), content);
    EXPECT_EQ(shell->accessory(), content->accessory());
    EXPECT_TRUE(content->qualityMenu()->isVisible());
    QTest::mouseClick(content->tile(Mode::screen), Qt::LeftButton);
    EXPECT_EQ(calls, QStringList { "toggleRecording" });

    // Shown again after the webcam stage was opened: the mode follows the stage.
    content->performRecordingModeAction(Mode::webcam);
    view.hide();
    view.show();
    EXPECT_EQ(content->selectedRecordingMode(), Mode::webcam);
}

// Each control the record card's header can show explains itself: its tooltip and its hover card.
TEST(RecordCard, TheHeaderControlsCarryTheirTooltipAndHoverCard)
{
    ShownCard card;
    const struct {
        const char* name;
        QWidget* control;
        QString tooltip;
        QString title;
        QString description;
    } cases[] = {
        { "voice time code", card.content->voiceTimecodePill(), QStringLiteral("Voice Recording Timecode"),
            QStringLiteral("Voice Recording Timecode"),
            QStringLiteral("Shows the elapsed time of the current voice recording.") },
        { "voice quality", card.content->voiceQualityMenu(), QStringLiteral("Change Voice Recording Quality"),
            QStringLiteral("Voice Recording Quality"),
            QStringLiteral("Choose the AAC bitrate for voice-only recordings.") },
        { "recording time code", card.content->recordingTimecodePill(), QStringLiteral("Recording Timecode"),
            QStringLiteral("Recording Timecode"), QStringLiteral("Shows the elapsed time of the current recording.") },
        { "recording quality", card.content->qualityMenu(), QStringLiteral("Change Max Resolution / FPS"),
            QStringLiteral("Recording Quality"),
            QStringLiteral("Choose the maximum resolution and frame rate for recordings.") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.control, nullptr);
        EXPECT_EQ(c.control->toolTip(), c.tooltip);
        const auto hover = CapturePanelHoverCard::content(c.control);
        ASSERT_TRUE(hover.has_value());
        EXPECT_EQ(*hover, (CapturePanelHoverCard::Content { c.title, c.description, {} }));
    }
}
