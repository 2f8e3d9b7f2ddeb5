#include "CapturePanel/RecordingQuickContent.h"

#include "CapturePanel/CapturePanelDesign.h"
#include "CapturePanel/CapturePanelHoverCard.h"
#include "CapturePanel/CapturePanelSettings.h"
#include "CapturePanel/CapturePanelView.h"
#include "CapturePanel/RecordCardColors.h"
#include "CapturePanel/RecordingAudioInputIconButton.h"
#include "CapturePanel/RecordingCountdownIconButton.h"
#include "CapturePanel/RecordingMiniRecordButton.h"
#include "CapturePanel/RecordingModeTile.h"
#include "CapturePanel/RecordingOptionIconButton.h"
#include "CapturePanel/RecordingQualityMenu.h"
#include "CapturePanel/RecordingTimecodePill.h"
#include "CapturePanel/VoiceQualityMenu.h"
#include "CapturePanel/VoiceRecordingStage.h"
#include "CapturePanel/WebcamCaptureStage.h"

#include <QuorlinCore/Hotkeys/RecordingPauseShortcut.h>
#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Screens/DisplayIdentity.h>
#include <QuorlinRecordingKit/Recorder/RecordingPlanner.h>
#include <QuorlinRecordingKit/Webcam/WebcamSnapshotController.h>

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

void run(const std::function<void()>& action)
{
    if (action)
        action();
}

} // namespace

RecordingQuickContent::RecordingQuickContent(
    CapturePanelSettings& settings, CapturePanelActions actions, Sources sources, QWidget* parent)
    : QWidget(parent)
    , settings_(settings)
    , actions_(std::move(actions))
    , sources_(std::move(sources))
{
    setObjectName(QStringLiteral("RecordingQuickContent"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    for (const RecordingQuickMode mode : allCases<RecordingQuickMode>()) {
        auto* tile = new RecordingModeTile(mode, this);
        connect(tile, &QAbstractButton::clicked, this, [this, mode] { performRecordingModeAction(mode); });
        tiles_.insert(mode, tile);
        row->addWidget(tile, 1);
    }

    // The rail: countdown (pause while recording) and REC over system sound and the microphone.
    auto* rail = new QWidget(this);
    rail->setObjectName(QStringLiteral("RecordingControlRail"));
    rail->setFixedHeight(RecordingModeTile::tileHeight);
    rail->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* grid = new QGridLayout(rail);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(6);
    countdownOrPause_ = new QStackedWidget(rail);
    CapturePanelSettings* s = &settings_;
    countdown_ = new RecordingCountdownIconButton({ [s] { return s->recordingCountdownSeconds(); },
                                                      [s](int seconds) { s->setRecordingCountdownSeconds(seconds); } },
        RecordCardColors::orange(), { 3, 5, 10 }, countdownOrPause_);
    pause_ = new RecordingOptionIconButton([this] { run(actions_.togglePauseRecording); }, countdownOrPause_);
    pause_->setObjectName(QStringLiteral("RecordingPauseButton"));
    countdownOrPause_->addWidget(countdown_);
    countdownOrPause_->addWidget(pause_);
    record_ = new RecordingMiniRecordButton([this] { performRecordButtonAction(); }, rail);
    systemSound_ = new RecordingOptionIconButton(
        [s] { s->setRecordingCaptureSystemAudio(!s->recordingCaptureSystemAudio()); }, rail);
    systemSound_->setObjectName(QStringLiteral("RecordingSystemSoundButton"));
    DeviceDiscoveryCache* cache = sources_.deviceCache;
    audioInput_ = new RecordingAudioInputIconButton(
        { [s] { return s->recordingAudioDeviceUID(); },
            [s](const std::optional<QString>& uid) { s->setRecordingAudioDeviceUID(uid); } },
        [cache] { return cache ? cache->audioDevices() : QList<DeviceDiscoveryCache::Device> {}; },
        RecordCardColors::blue(), sources_.meter, rail);
    grid->addWidget(countdownOrPause_, 0, 0);
    grid->addWidget(record_, 0, 1);
    grid->addWidget(systemSound_, 1, 0);
    grid->addWidget(audioInput_, 1, 1);
    row->addWidget(rail, 1);
    column->addLayout(row);

    // The stages' places; the stages themselves come with the webcam and voice recorders.
    webcamSlot_ = new QWidget(this);
    webcamSlot_->setObjectName(QStringLiteral("WebcamCaptureStageSlot"));
    webcamSlot_->hide();
    auto* webcamLayout = new QVBoxLayout(webcamSlot_);
    webcamLayout->setContentsMargins(0, 0, 0, 0);
    voiceSlot_ = new QWidget(this);
    voiceSlot_->setObjectName(QStringLiteral("VoiceRecordingStageSlot"));
    voiceSlot_->hide();
    auto* voiceLayout = new QVBoxLayout(voiceSlot_);
    voiceLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(webcamSlot_);
    column->addWidget(voiceSlot_);

    accessory_ = static_cast<QStackedWidget*>(makeAccessory());

    if (cache)
        connect(
            cache, &DeviceDiscoveryCache::audioDevicesChanged, audioInput_, &RecordingAudioInputIconButton::refresh);
    connect(&settings_, &CapturePanelSettings::recordingStateChanged, this, &RecordingQuickContent::refresh);
    connect(&settings_, &CapturePanelSettings::isRecordingChanged, this, [this](bool recording) {
        if (!recording)
            syncRecordingModeFromSettings();
    });
    connect(&settings_, &CapturePanelSettings::isVoiceRecordingChanged, this, [this](bool recording) {
        if (recording) {
            selectedRecordingMode_ = RecordingQuickMode::audio;
            showVoiceRecordingStage_ = true;
            refresh();
        } else {
            syncRecordingModeFromSettings();
        }
    });
    refreshTexts();
}

RecordingQuickContent::~RecordingQuickContent()
{
    // The webcam stage and its controller go first, while the card is still whole.
    delete webcamStage_;
    webcamStage_ = nullptr;
    if (webcam_) {
        webcam_->disconnect(this);
        webcam_.reset();
    }
    // The shell owns the accessory; it may outlive this content for a moment at teardown.
    if (accessory_ && !accessory_->parent())
        delete accessory_.data();
}

QWidget* RecordingQuickContent::makeAccessory()
{
    auto* stack = new QStackedWidget();
    stack->setObjectName(QStringLiteral("RecordCardAccessory"));
    stack->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    voicePill_ = new RecordingTimecodePill(stack);
    voicePill_->setObjectName(QStringLiteral("VoiceRecordingTimecodePill"));
    CapturePanelSettings* s = &settings_;
    voiceQualitySlot_ = new VoiceQualityMenu({ [s] { return s->voiceRecordingQuality(); },
                                                 [s](VoiceRecordingQuality q) { s->setVoiceRecordingQuality(q); } },
        stack);
    recordingPill_ = new RecordingTimecodePill(stack);
    qualityMenu_ = new RecordingQualityMenu(
        { [s] { return s->recordingMaxResolution(); },
            [s](RecordingResolutionCap cap) { s->setRecordingMaxResolution(cap); } },
        { [s] { return s->recordingMaxFPS(); }, [s](RecordingFrameRate rate) { s->setRecordingMaxFPS(rate); } }, stack);
    stack->addWidget(voicePill_);
    stack->addWidget(voiceQualitySlot_);
    stack->addWidget(recordingPill_);
    stack->addWidget(qualityMenu_);
    return stack;
}

bool RecordingQuickContent::recordingTileIsActive(RecordingQuickMode mode) const
{
    switch (mode) {
    case RecordingQuickMode::screen:
        return false;
    case RecordingQuickMode::webcam:
        return showWebcamCaptureStage_ || (sources_.isWebcamMovieRecording && sources_.isWebcamMovieRecording())
            || (webcam_ && webcam_->isMovieRecording());
    case RecordingQuickMode::audio:
        return showVoiceRecordingStage_ || settings_.isVoiceRecording();
    }
    return false;
}

bool RecordingQuickContent::recordingTileIsDisabled(RecordingQuickMode mode) const
{
    switch (mode) {
    case RecordingQuickMode::screen:
    case RecordingQuickMode::webcam:
        return settings_.isRecording() || settings_.isVoiceRecording();
    case RecordingQuickMode::audio:
        return settings_.isRecording();
    }
    return false;
}

void RecordingQuickContent::performRecordingModeAction(RecordingQuickMode mode)
{
    switch (mode) {
    case RecordingQuickMode::screen:
        if (settings_.isRecording())
            return;
        showWebcamCaptureStage_ = false;
        showVoiceRecordingStage_ = false;
        selectRecordingMode(RecordingQuickMode::screen);
        run(actions_.toggleRecording);
        selectedRecordingMode_ = RecordingQuickMode::screen;
        break;
    case RecordingQuickMode::webcam:
        if (settings_.isRecording() || settings_.isVoiceRecording())
            return;
        selectedRecordingMode_ = RecordingQuickMode::webcam;
        showVoiceRecordingStage_ = false;
        showWebcamCaptureStage_ = !showWebcamCaptureStage_;
        break;
    case RecordingQuickMode::audio:
        if (settings_.isRecording())
            return;
        selectedRecordingMode_ = RecordingQuickMode::audio;
        showWebcamCaptureStage_ = false;
        if (!settings_.recordingAudioDeviceUID())
            settings_.setRecordingAudioDeviceUID(QStringLiteral("default"));
        showVoiceRecordingStage_ = settings_.isVoiceRecording() ? true : !showVoiceRecordingStage_;
        break;
    }
    refresh();
}

void RecordingQuickContent::selectRecordingMode(RecordingQuickMode mode)
{
    selectedRecordingMode_ = mode;
    if (mode == RecordingQuickMode::screen)
        settings_.setRecordingRegionEnabled(true);
}

void RecordingQuickContent::performRecordButtonAction()
{
    if (!settings_.isRecording())
        settings_.setRecordingRegionEnabled(false);
    run(actions_.toggleRecording);
}

VoiceRecordingStage* RecordingQuickContent::voiceStage() const
{
    return voiceStage_.data();
}

void RecordingQuickContent::closeVoiceRecordingStage()
{
    if (settings_.isVoiceRecording())
        return;
    showVoiceRecordingStage_ = false;
    refresh();
}

void RecordingQuickContent::closeWebcamCaptureStage()
{
    showWebcamCaptureStage_ = false;
    refresh();
}

void RecordingQuickContent::syncRecordingModeFromSettings()
{
    if (settings_.isVoiceRecording()) {
        selectedRecordingMode_ = RecordingQuickMode::audio;
        showVoiceRecordingStage_ = true;
    } else if (showVoiceRecordingStage_) {
        selectedRecordingMode_ = RecordingQuickMode::audio;
    } else {
        selectedRecordingMode_ = showWebcamCaptureStage_ ? RecordingQuickMode::webcam : RecordingQuickMode::screen;
    }
    refresh();
}

QSize RecordingQuickContent::pixelSize(const QSizeF& points, qreal devicePixelRatio)
{
    return { int(std::floor(points.width() * devicePixelRatio)), int(std::floor(points.height() * devicePixelRatio)) };
}

QScreen* RecordingQuickContent::qualityScreen(quint32 recordingDisplayID)
{
    if (QScreen* screen = CapturePanelView::screenUnderMouse())
        return screen;
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (QScreen* screen : screens) {
        if (DisplayIdentity::displayID(screen) == recordingDisplayID)
            return screen;
    }
    if (QScreen* primary = QGuiApplication::primaryScreen())
        return primary;
    return screens.isEmpty() ? nullptr : screens.first();
}

QString RecordingQuickContent::recordingQualityText(
    RecordingResolutionCap cap, RecordingFrameRate frameRate, std::optional<QSize> sourcePixels)
{
    const QString fps = QString::number(rawValue(frameRate)) + QStringLiteral("FPS");
    const QString separator = QStringLiteral(" · ");
    if (cap != RecordingResolutionCap::native)
        return shortLabel(cap) + separator + fps;
    if (!sourcePixels)
        return fps;
    const QSize planned = RecordingPlanner::plannedOutputDimensions(
        sourcePixels->width(), sourcePixels->height(), RecordingResolutionCap::native, frameRate);
    return QString::number(planned.width()) + QStringLiteral("×") + QString::number(planned.height()) + separator + fps;
}

QString RecordingQuickContent::recordingQualityText() const
{
    std::optional<QSize> source;
    if (settings_.recordingMaxResolution() == RecordingResolutionCap::native) {
        if (QScreen* screen = qualityScreen(settings_.recordingDisplayID()))
            source = pixelSize(screen->geometry().size(), screen->devicePixelRatio());
    }
    return recordingQualityText(settings_.recordingMaxResolution(), settings_.recordingMaxFPS(), source);
}

RecordingQuickContent::AccessoryKind RecordingQuickContent::accessoryKind() const
{
    if (settings_.isVoiceRecording())
        return AccessoryKind::voiceTimecode;
    if (selectedRecordingMode_ == RecordingQuickMode::audio || showVoiceRecordingStage_)
        return AccessoryKind::voiceQuality;
    if (settings_.isRecording())
        return AccessoryKind::recordingTimecode;
    return AccessoryKind::qualityMenu;
}

void RecordingQuickContent::refresh()
{
    for (RecordingModeTile* tile : std::as_const(tiles_))
        tile->setState(recordingTileIsActive(tile->mode()), recordingTileIsDisabled(tile->mode()));

    const bool recording = settings_.isRecording();
    const bool paused = settings_.isRecordingPaused();
    countdownOrPause_->setCurrentWidget(recording ? static_cast<QWidget*>(pause_) : countdown_);
    countdown_->refresh();
    if (recording) {
        RecordingOptionIconButton::Face face;
        face.symbol = paused ? QStringLiteral("play.fill") : QStringLiteral("pause.fill");
        face.title = paused ? L::t(QStringLiteral("녹화 재개"), QStringLiteral("Resume Recording"))
                            : L::t(QStringLiteral("녹화 일시정지"), QStringLiteral("Pause Recording"));
        face.description = paused ? L::t(QStringLiteral("일시정지된 녹화를 이어서 진행합니다."),
                               QStringLiteral("Resume the paused recording."))
                                  : L::t(QStringLiteral("녹화를 잠시 멈춥니다. 다시 누르면 이어서 녹화합니다."),
                                      QStringLiteral("Pause recording. Click again to resume."));
        face.tint = paused ? RecordCardColors::green() : RecordCardColors::orange();
        face.isOn = true;
        face.shortcut = RecordingPauseShortcut::keyLabels();
        pause_->setFace(face);
    }
    record_->setState(recording, paused);

    const bool systemAudio = settings_.recordingCaptureSystemAudio();
    RecordingOptionIconButton::Face sound;
    sound.symbol = systemAudio ? QStringLiteral("speaker.wave.2.fill") : QStringLiteral("speaker.slash.fill");
    sound.title = L::t(QStringLiteral("시스템 사운드"), QStringLiteral("System Sound"));
    sound.description = systemAudio ? L::t(QStringLiteral("앱과 브라우저 소리를 함께 녹음합니다."),
                            QStringLiteral("Record app and browser audio with the screen."))
                                    : L::t(QStringLiteral("시스템 사운드는 녹음하지 않습니다."),
                                        QStringLiteral("System audio will not be recorded."));
    sound.tint = CapturePanelDesign::accentBlue();
    sound.isOn = systemAudio;
    systemSound_->setFace(sound);
    audioInput_->refresh();

    // The webcam stage is made once and kept, so that its delayed stop still runs once it hides.
    if (showWebcamCaptureStage_ && !webcamStage_) {
        webcam_ = sources_.makeWebcamController ? sources_.makeWebcamController()
                                                : std::make_unique<WebcamSnapshotController>();
        const auto saved = sources_.webcamFileSaved;
        webcamStage_ = new WebcamCaptureStage(*webcam_,
            { [this] { closeWebcamCaptureStage(); },
                [saved](const QString& path) {
                    if (saved)
                        saved(path);
                },
                [saved](const QString& path) {
                    if (saved)
                        saved(path);
                } },
            webcamSlot_);
        webcamSlot_->layout()->addWidget(webcamStage_);
        connect(webcam_.get(), &WebcamSnapshotController::stateChanged, this, &RecordingQuickContent::refresh);
    }
    webcamSlot_->setVisible(showWebcamCaptureStage_);
    // The voice stage exists while its slot is shown: shown again, it starts afresh.
    const bool voiceStageShown = showVoiceRecordingStage_ || settings_.isVoiceRecording();
    if (voiceStageShown && !voiceStage_) {
        DeviceDiscoveryCache* cache = sources_.deviceCache;
        voiceStage_ = new VoiceRecordingStage(
            settings_,
            { [this] { run(actions_.toggleVoiceRecording); }, [this] { run(actions_.togglePauseVoiceRecording); },
                [this] { closeVoiceRecordingStage(); } },
            [cache] { return cache ? cache->audioDevices() : QList<DeviceDiscoveryCache::Device> {}; }, sources_.meter,
            voiceSlot_);
        voiceSlot_->layout()->addWidget(voiceStage_);
        if (cache)
            connect(cache, &DeviceDiscoveryCache::audioDevicesChanged, voiceStage_, &VoiceRecordingStage::refresh);
    } else if (!voiceStageShown && voiceStage_) {
        voiceStage_->hide();
        voiceStage_->deleteLater();
        voiceStage_ = nullptr;
    }
    voiceSlot_->setVisible(voiceStageShown);

    if (accessory_) {
        voicePill_->setState(settings_.voiceRecordingStartDate(), settings_.isVoiceRecordingPaused());
        recordingPill_->setState(settings_.recordingStartDate(), paused);
        qualityMenu_->setLabel(recordingQualityText());
        switch (accessoryKind()) {
        case AccessoryKind::voiceTimecode:
            accessory_->setCurrentWidget(voicePill_);
            break;
        case AccessoryKind::voiceQuality:
            accessory_->setCurrentWidget(voiceQualitySlot_);
            break;
        case AccessoryKind::recordingTimecode:
            accessory_->setCurrentWidget(recordingPill_);
            break;
        case AccessoryKind::qualityMenu:
            accessory_->setCurrentWidget(qualityMenu_);
            break;
        }
        QWidget* current = accessory_->currentWidget();
        accessory_->setFixedSize(current->sizeHint());
    }
}

void RecordingQuickContent::refreshTexts()
{
    for (RecordingModeTile* tile : std::as_const(tiles_))
        tile->refreshTexts();
    record_->refreshTexts();
    if (accessory_) {
        voicePill_->setToolTip(L::t(QStringLiteral("음성 녹음 타임코드"), QStringLiteral("Voice Recording Timecode")));
        CapturePanelHoverCard::attach(voicePill_,
            L::t(QStringLiteral("음성 녹음 타임코드"), QStringLiteral("Voice Recording Timecode")),
            L::t(QStringLiteral("현재 음성 녹음의 경과 시간을 표시합니다."),
                QStringLiteral("Shows the elapsed time of the current voice recording.")));
        voiceQualitySlot_->setToolTip(
            L::t(QStringLiteral("음성 녹음 품질 변경"), QStringLiteral("Change Voice Recording Quality")));
        CapturePanelHoverCard::attach(voiceQualitySlot_,
            L::t(QStringLiteral("음성 녹음 품질"), QStringLiteral("Voice Recording Quality")),
            L::t(QStringLiteral("음성 전용 녹음의 AAC 비트레이트를 선택합니다."),
                QStringLiteral("Choose the AAC bitrate for voice-only recordings.")));
        recordingPill_->setToolTip(L::t(QStringLiteral("녹화 타임코드"), QStringLiteral("Recording Timecode")));
        CapturePanelHoverCard::attach(recordingPill_,
            L::t(QStringLiteral("녹화 타임코드"), QStringLiteral("Recording Timecode")),
            L::t(QStringLiteral("현재 녹화의 경과 시간을 표시합니다."),
                QStringLiteral("Shows the elapsed time of the current recording.")));
        qualityMenu_->setToolTip(
            L::t(QStringLiteral("최대 해상도/FPS 변경"), QStringLiteral("Change Max Resolution / FPS")));
        CapturePanelHoverCard::attach(qualityMenu_,
            L::t(QStringLiteral("녹화 품질"), QStringLiteral("Recording Quality")),
            L::t(QStringLiteral("녹화의 최대 해상도와 프레임레이트를 선택합니다."),
                QStringLiteral("Choose the maximum resolution and frame rate for recordings.")));
    }
    refresh();
}
