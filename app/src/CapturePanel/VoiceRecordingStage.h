#pragma once

#include <QuorlinRecordingKit/Devices/DeviceDiscoveryCache.h>
#include <QuorlinRecordingKit/Meter/AudioLevelMonitor.h>

#include <QList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class CapturePanelSettings;
class RecordingTimecodePill;
class VoiceGainMeterControl;
class VoiceInputMenu;
class VoiceLevelStageMeter;
class VoiceQualityMenu;
class VoiceStageButton;

// The record card's inline voice recorder: the microphone and quality chips (and the time code
// while recording), the recording-volume control, a rolling level history and Record, Pause or
// Resume, Stop and Close. It records nothing itself: its buttons run the card's closures. It meters
// the chosen microphone with a monitor of its own while it is shown, choosing the default
// microphone when none is chosen.
class VoiceRecordingStage : public QWidget {
    Q_OBJECT
public:
    static constexpr int historyLength = 34;
    static constexpr qreal initialSample = 0.08;
    static constexpr int tickMilliseconds = 80;
    static constexpr int stageHeight = 190;

    struct Actions {
        std::function<void()> onRecordStop;
        std::function<void()> onPauseResume;
        std::function<void()> onClose;
    };

    VoiceRecordingStage(CapturePanelSettings& settings, Actions actions,
        std::function<QList<DeviceDiscoveryCache::Device>()> devices, AudioLevelMonitor::Environment meter = {},
        QWidget* parent = nullptr);
    ~VoiceRecordingStage() override;

    // The live level times the gain within 0.05..1; 0.05 while paused.
    static qreal activeLevel(qreal level, double gain, bool isPaused);
    // The history's next value for an active level.
    static qreal nextSample(qreal activeLevel, bool isRecording, bool isPaused);

    // One tick of the history (every 0.08 s while shown).
    void appendMeterSample();
    const QList<qreal>& samples() const { return samples_; }
    qreal activeLevel() const;
    AudioLevelMonitor& levelMonitor() const { return *monitor_; }

    VoiceInputMenu* inputMenu() const { return input_; }
    VoiceQualityMenu* qualityMenu() const { return quality_; }
    VoiceGainMeterControl* gainControl() const { return gain_; }
    VoiceLevelStageMeter* levelMeter() const { return meter_; }
    VoiceStageButton* recordButton() const { return buttons_[0]; }
    VoiceStageButton* pauseButton() const { return buttons_[1]; }
    VoiceStageButton* stopButton() const { return buttons_[2]; }
    VoiceStageButton* closeButton() const { return buttons_[3]; }

    // Brings the controls in line with the settings.
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    qreal monitorLevel() const;

    CapturePanelSettings& settings_;
    Actions actions_;
    std::unique_ptr<AudioLevelMonitor> monitor_;
    QList<qreal> samples_;
    QTimer meterTimer_;
    bool appeared_ = false;

    VoiceInputMenu* input_;
    VoiceQualityMenu* quality_;
    RecordingTimecodePill* pill_;
    VoiceGainMeterControl* gain_;
    VoiceLevelStageMeter* meter_;
    VoiceStageButton* buttons_[4];
};
