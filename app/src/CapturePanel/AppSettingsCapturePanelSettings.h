#pragma once

#include <QuorlinApp/CapturePanel/CapturePanelSettings.h>

class AppSettings;

// The capture panel's settings over the application's settings object.
class AppSettingsCapturePanelSettings : public CapturePanelSettings {
    Q_OBJECT
public:
    explicit AppSettingsCapturePanelSettings(AppSettings& settings, QObject* parent = nullptr);

    OverlayMode mode() const override;
    bool cursorHaloEnabled() const override;
    void setCursorHaloEnabled(bool enabled) override;
    bool laserPointerEnabled() const override;
    void setLaserPointerEnabled(bool enabled) override;
    bool clickEffectsEnabled() const override;
    void setClickEffectsEnabled(bool enabled) override;
    bool keyDisplayEnabled() const override;
    void setKeyDisplayEnabled(bool enabled) override;

    bool isRecording() const override;
    bool isRecordingPaused() const override;
    std::optional<QDateTime> recordingStartDate() const override;
    bool isVoiceRecording() const override;
    bool isVoiceRecordingPaused() const override;
    std::optional<QDateTime> voiceRecordingStartDate() const override;
    bool recordingRegionEnabled() const override;
    void setRecordingRegionEnabled(bool enabled) override;
    std::optional<QString> recordingAudioDeviceUID() const override;
    void setRecordingAudioDeviceUID(const std::optional<QString>& uid) override;
    int recordingCountdownSeconds() const override;
    void setRecordingCountdownSeconds(int seconds) override;
    bool recordingCaptureSystemAudio() const override;
    void setRecordingCaptureSystemAudio(bool enabled) override;
    RecordingResolutionCap recordingMaxResolution() const override;
    void setRecordingMaxResolution(RecordingResolutionCap cap) override;
    RecordingFrameRate recordingMaxFPS() const override;
    void setRecordingMaxFPS(RecordingFrameRate rate) override;
    VoiceRecordingQuality voiceRecordingQuality() const override;
    void setVoiceRecordingQuality(VoiceRecordingQuality quality) override;
    double voiceRecordingGain() const override;
    void setVoiceRecordingGain(double gain) override;
    quint32 recordingDisplayID() const override;

private:
    AppSettings& settings_;
};
