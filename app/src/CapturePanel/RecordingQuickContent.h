#pragma once

#include <QuorlinApp/CapturePanel/CapturePanelActions.h>
#include <QuorlinRecordingKit/Devices/DeviceDiscoveryCache.h>
#include <QuorlinRecordingKit/Meter/AudioLevelMonitor.h>
#include <QuorlinRecordingKit/Presets/RecordingFrameRate.h>
#include <QuorlinRecordingKit/Presets/RecordingQuickMode.h>
#include <QuorlinRecordingKit/Presets/RecordingResolutionCap.h>

#include <QMap>
#include <QPointer>
#include <QSize>
#include <QStackedWidget>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class CapturePanelSettings;
class RecordingAudioInputIconButton;
class RecordingCountdownIconButton;
class RecordingMiniRecordButton;
class RecordingModeTile;
class RecordingOptionIconButton;
class RecordingQualityMenu;
class RecordingTimecodePill;
class VoiceQualityMenu;
class WebcamCaptureStage;
class WebcamSnapshotController;
class VoiceRecordingStage;
class QScreen;

// The record card: three mode tiles (screen, webcam, voice) beside a 2 × 2 rail (countdown or
// pause, REC, system sound, microphone), with the slots of the webcam and voice stages below, and
// the card's header accessory (a time code while recording, else the quality menu). It decides
// which tile is active or disabled and what each control does; recordings start, pause and stop
// only through the panel's closures, and the card writes nothing but its own view state and a
// few recording presets.
class RecordingQuickContent : public QWidget {
    Q_OBJECT
public:
    struct Sources {
        // The microphones to offer (none: an empty list).
        DeviceDiscoveryCache* deviceCache = nullptr;
        // A webcam movie is being recorded (the webcam stage's controller).
        std::function<bool()> isWebcamMovieRecording;
        // Tests: the microphone chip's meter.
        AudioLevelMonitor::Environment meter;
        // The webcam stage's controller, made when the stage first shows (a real camera by default).
        std::function<std::unique_ptr<WebcamSnapshotController>()> makeWebcamController;
        // A webcam snapshot or movie was saved.
        std::function<void(const QString& path)> webcamFileSaved;
    };

    RecordingQuickContent(
        CapturePanelSettings& settings, CapturePanelActions actions, Sources sources, QWidget* parent = nullptr);
    ~RecordingQuickContent() override;

    // The card's header accessory; the card shell takes it over.
    QWidget* accessory() const { return accessory_; }

    RecordingQuickMode selectedRecordingMode() const { return selectedRecordingMode_; }
    bool showWebcamCaptureStage() const { return showWebcamCaptureStage_; }
    bool showVoiceRecordingStage() const { return showVoiceRecordingStage_; }

    bool recordingTileIsActive(RecordingQuickMode mode) const;
    bool recordingTileIsDisabled(RecordingQuickMode mode) const;
    void performRecordingModeAction(RecordingQuickMode mode);
    void selectRecordingMode(RecordingQuickMode mode);
    void performRecordButtonAction();
    void closeVoiceRecordingStage();
    void syncRecordingModeFromSettings();
    // The webcam stage closed itself.
    void closeWebcamCaptureStage();

    // The quality summary of the header's quality menu.
    QString recordingQualityText() const;
    // "720p · 30FPS", or for the native size "3024×1952 · 60FPS" from the source's pixel size, or
    // the frame rate alone when there is no screen.
    static QString recordingQualityText(
        RecordingResolutionCap cap, RecordingFrameRate frameRate, std::optional<QSize> sourcePixels);
    // The pixel size of a screen: floor(size × device pixel ratio).
    static QSize pixelSize(const QSizeF& points, qreal devicePixelRatio);
    // The screen the summary measures: under the pointer, else the recording display, else the
    // primary one, else the first.
    static QScreen* qualityScreen(quint32 recordingDisplayID);

    // Which accessory the header shows.
    enum class AccessoryKind { voiceTimecode, voiceQuality, recordingTimecode, qualityMenu };
    AccessoryKind accessoryKind() const;

    RecordingModeTile* tile(RecordingQuickMode mode) const { return tiles_.value(mode); }
    RecordingCountdownIconButton* countdownButton() const { return countdown_; }
    RecordingOptionIconButton* pauseButton() const { return pause_; }
    RecordingMiniRecordButton* recordButton() const { return record_; }
    RecordingOptionIconButton* systemSoundButton() const { return systemSound_; }
    RecordingAudioInputIconButton* audioInputButton() const { return audioInput_; }
    RecordingQualityMenu* qualityMenu() const { return qualityMenu_; }
    RecordingTimecodePill* recordingTimecodePill() const { return recordingPill_; }
    RecordingTimecodePill* voiceTimecodePill() const { return voicePill_; }
    QWidget* webcamStageSlot() const { return webcamSlot_; }
    QWidget* voiceStageSlot() const { return voiceSlot_; }
    // The webcam stage, once it was first shown, and its controller.
    WebcamCaptureStage* webcamStage() const { return webcamStage_; }
    WebcamSnapshotController* webcamController() const { return webcam_.get(); }
    // The voice stage while it is shown.
    VoiceRecordingStage* voiceStage() const;
    VoiceQualityMenu* voiceQualityMenu() const { return voiceQualitySlot_; }

    // Brings every control in line with the settings and the card's state.
    void refresh();
    void refreshTexts();

private:
    QWidget* makeAccessory();

    CapturePanelSettings& settings_;
    CapturePanelActions actions_;
    Sources sources_;
    RecordingQuickMode selectedRecordingMode_ = RecordingQuickMode::screen;
    bool showWebcamCaptureStage_ = false;
    bool showVoiceRecordingStage_ = false;

    QMap<RecordingQuickMode, RecordingModeTile*> tiles_;
    QStackedWidget* countdownOrPause_;
    RecordingCountdownIconButton* countdown_;
    RecordingOptionIconButton* pause_;
    RecordingMiniRecordButton* record_;
    RecordingOptionIconButton* systemSound_;
    RecordingAudioInputIconButton* audioInput_;
    QWidget* webcamSlot_;
    QWidget* voiceSlot_;
    QPointer<VoiceRecordingStage> voiceStage_;
    std::unique_ptr<WebcamSnapshotController> webcam_;
    WebcamCaptureStage* webcamStage_ = nullptr;

    QPointer<QStackedWidget> accessory_;
    RecordingTimecodePill* voicePill_ = nullptr;
    VoiceQualityMenu* voiceQualitySlot_ = nullptr;
    RecordingTimecodePill* recordingPill_ = nullptr;
    RecordingQualityMenu* qualityMenu_ = nullptr;
};
