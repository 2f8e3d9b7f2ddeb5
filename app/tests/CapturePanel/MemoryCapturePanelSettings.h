#pragma once

#include <QuorlinApp/CapturePanel/CapturePanelSettings.h>

// The panel's settings held in memory, set by the test.
class MemoryCapturePanelSettings : public CapturePanelSettings {
public:
    OverlayMode mode() const override { return mode_; }
    void setMode(OverlayMode mode)
    {
        mode_ = mode;
        emit modeChanged();
    }
    bool cursorHaloEnabled() const override { return cursorHalo_; }
    void setCursorHaloEnabled(bool enabled) override { set(cursorHalo_, enabled); }
    bool laserPointerEnabled() const override { return laser_; }
    void setLaserPointerEnabled(bool enabled) override { set(laser_, enabled); }
    bool clickEffectsEnabled() const override { return click_; }
    void setClickEffectsEnabled(bool enabled) override { set(click_, enabled); }
    bool keyDisplayEnabled() const override { return key_; }
    void setKeyDisplayEnabled(bool enabled) override { set(key_, enabled); }

    bool isRecording() const override { return isRecording_; }
    void setIsRecording(bool value)
    {
        if (isRecording_ == value)
            return;
        isRecording_ = value;
        emit isRecordingChanged(value);
        emit recordingStateChanged();
    }
    bool isRecordingPaused() const override { return isRecordingPaused_; }
    void setIsRecordingPaused(bool value) { state(isRecordingPaused_, value); }
    std::optional<QDateTime> recordingStartDate() const override { return recordingStartDate_; }
    void setRecordingStartDate(const std::optional<QDateTime>& value) { state(recordingStartDate_, value); }
    bool isVoiceRecording() const override { return isVoiceRecording_; }
    void setIsVoiceRecording(bool value)
    {
        if (isVoiceRecording_ == value)
            return;
        isVoiceRecording_ = value;
        emit isVoiceRecordingChanged(value);
        emit recordingStateChanged();
    }
    bool isVoiceRecordingPaused() const override { return isVoiceRecordingPaused_; }
    void setIsVoiceRecordingPaused(bool value) { state(isVoiceRecordingPaused_, value); }
    std::optional<QDateTime> voiceRecordingStartDate() const override { return voiceRecordingStartDate_; }
    void setVoiceRecordingStartDate(const std::optional<QDateTime>& value) { state(voiceRecordingStartDate_, value); }
    bool recordingRegionEnabled() const override { return regionEnabled_; }
    void setRecordingRegionEnabled(bool enabled) override { state(regionEnabled_, enabled); }
    std::optional<QString> recordingAudioDeviceUID() const override { return audioDeviceUID_; }
    void setRecordingAudioDeviceUID(const std::optional<QString>& uid) override { state(audioDeviceUID_, uid); }
    int recordingCountdownSeconds() const override { return countdown_; }
    void setRecordingCountdownSeconds(int seconds) override { state(countdown_, seconds); }
    bool recordingCaptureSystemAudio() const override { return systemAudio_; }
    void setRecordingCaptureSystemAudio(bool enabled) override { state(systemAudio_, enabled); }
    RecordingResolutionCap recordingMaxResolution() const override { return resolution_; }
    void setRecordingMaxResolution(RecordingResolutionCap cap) override { state(resolution_, cap); }
    RecordingFrameRate recordingMaxFPS() const override { return fps_; }
    void setRecordingMaxFPS(RecordingFrameRate rate) override { state(fps_, rate); }
    VoiceRecordingQuality voiceRecordingQuality() const override { return voiceQuality_; }
    void setVoiceRecordingQuality(VoiceRecordingQuality quality) override { state(voiceQuality_, quality); }
    double voiceRecordingGain() const override { return voiceGain_; }
    void setVoiceRecordingGain(double gain) override { state(voiceGain_, gain); }
    quint32 recordingDisplayID() const override { return displayID_; }
    void setRecordingDisplayID(quint32 id) { state(displayID_, id); }

    // Writes of the presets, in order (tests of "writes nothing").
    int presetWrites = 0;

private:
    template <typename T> void state(T& field, const T& value)
    {
        ++presetWrites;
        field = value;
        emit recordingStateChanged();
    }
    void set(bool& field, bool value)
    {
        field = value;
        emit liveOverlayChanged();
    }

    OverlayMode mode_ = OverlayMode::none;
    bool cursorHalo_ = false;
    bool laser_ = false;
    bool click_ = false;
    bool key_ = false;
    bool isRecording_ = false;
    bool isRecordingPaused_ = false;
    std::optional<QDateTime> recordingStartDate_;
    bool isVoiceRecording_ = false;
    bool isVoiceRecordingPaused_ = false;
    std::optional<QDateTime> voiceRecordingStartDate_;
    bool regionEnabled_ = false;
    std::optional<QString> audioDeviceUID_;
    int countdown_ = 3;
    bool systemAudio_ = true;
    RecordingResolutionCap resolution_ = RecordingResolutionCap::qhd2k;
    RecordingFrameRate fps_ = RecordingFrameRate::fps60;
    VoiceRecordingQuality voiceQuality_ = VoiceRecordingQuality::high;
    double voiceGain_ = 1.0;
    quint32 displayID_ = 0;
};
