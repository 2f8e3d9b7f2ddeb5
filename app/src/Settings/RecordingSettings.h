#pragma once

#include <QuorlinApp/Settings/SettingsGroup.h>

#include <QuorlinRecordingKit/Presets/RecordingFrameRate.h>
#include <QuorlinRecordingKit/Presets/RecordingResolutionCap.h>
#include <QuorlinRecordingKit/Presets/VoiceRecordingQuality.h>

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Screen-recording and voice-memo preferences.
class RecordingSettings : public SettingsGroup {
    Q_OBJECT
public:
    // `mainDisplayID` gives the display to use while no usable one is stored; it is asked at
    // creation and again by every reload that finds none.
    explicit RecordingSettings(std::function<quint32()> mainDisplayID, QObject* parent = nullptr);

    quint32 recordingDisplayID() const { return recordingDisplayID_; }
    void setRecordingDisplayID(quint32 value);
    std::optional<QString> recordingAudioDeviceUID() const { return recordingAudioDeviceUID_; }
    void setRecordingAudioDeviceUID(const std::optional<QString>& value);
    bool recordingRegionEnabled() const { return recordingRegionEnabled_; }
    void setRecordingRegionEnabled(bool value);
    int recordingCountdownSeconds() const { return recordingCountdownSeconds_; }
    void setRecordingCountdownSeconds(int value);
    bool recordingAutoEnableEffects() const { return recordingAutoEnableEffects_; }
    void setRecordingAutoEnableEffects(bool value);
    bool recordingCaptureSystemAudio() const { return recordingCaptureSystemAudio_; }
    void setRecordingCaptureSystemAudio(bool value);
    RecordingResolutionCap recordingMaxResolution() const { return recordingMaxResolution_; }
    void setRecordingMaxResolution(RecordingResolutionCap value);
    RecordingFrameRate recordingMaxFPS() const { return recordingMaxFPS_; }
    void setRecordingMaxFPS(RecordingFrameRate value);
    VoiceRecordingQuality voiceRecordingQuality() const { return voiceRecordingQuality_; }
    void setVoiceRecordingQuality(VoiceRecordingQuality value);
    double voiceRecordingGain() const { return voiceRecordingGain_; }
    void setVoiceRecordingGain(double value);
    bool recordLectureToolsInRecording() const { return recordLectureToolsInRecording_; }
    void setRecordLectureToolsInRecording(bool value);

    // The live effects as they were before a recording switched them on for its length. Stored
    // while that recording runs, so that a start after a crash (or a kill, or a lost power) puts
    // them back as the teacher had them; none while nothing is to be put back. Not a preference.
    struct EffectsSnapshot {
        bool cursorHalo = false;
        bool clickEffects = false;
        bool keyDisplay = false;
        friend bool operator==(const EffectsSnapshot&, const EffectsSnapshot&) = default;
    };
    std::optional<EffectsSnapshot> recordingEffectsToRestore() const { return recordingEffectsToRestore_; }
    void setRecordingEffectsToRestore(const std::optional<EffectsSnapshot>& value);

    // Reads every key and assigns it, in declaration order except that the microphone comes
    // first: a stored microphone is taken only once "recordingAudioDeviceInitialized" is set;
    // while it is not, the microphone is none and the marker is stored at once.
    void reload(SettingsDefaults defaults);
    // From now on writes every assignment straight back to its key.
    void attachPersistence(SettingsDefaults defaults);
    // The keys of this group that a preference reset removes.
    static const QStringList& preferenceKeys();

    // The voice gain as stored: not finite gives 1, otherwise kept within 0.5 to 4. The property
    // itself holds whatever was assigned.
    static double clampedVoiceGain(double gain);
    static constexpr double minimumVoiceGain = 0.5;
    static constexpr double maximumVoiceGain = 4.0;

signals:
    void recordingDisplayIDChanged(quint32 value);
    void recordingAudioDeviceUIDChanged(const std::optional<QString>& value);
    void recordingRegionEnabledChanged(bool value);
    void recordingCountdownSecondsChanged(int value);
    void recordingAutoEnableEffectsChanged(bool value);
    void recordingCaptureSystemAudioChanged(bool value);
    void recordingMaxResolutionChanged(RecordingResolutionCap value);
    void recordingMaxFPSChanged(RecordingFrameRate value);
    void voiceRecordingQualityChanged(VoiceRecordingQuality value);
    void voiceRecordingGainChanged(double value);
    void recordLectureToolsInRecordingChanged(bool value);
    void recordingEffectsToRestoreChanged(const std::optional<RecordingSettings::EffectsSnapshot>& value);

private:
    std::function<quint32()> mainDisplayID_;
    quint32 recordingDisplayID_;
    std::optional<QString> recordingAudioDeviceUID_;
    bool recordingRegionEnabled_;
    int recordingCountdownSeconds_;
    bool recordingAutoEnableEffects_;
    bool recordingCaptureSystemAudio_;
    RecordingResolutionCap recordingMaxResolution_;
    RecordingFrameRate recordingMaxFPS_;
    VoiceRecordingQuality voiceRecordingQuality_;
    double voiceRecordingGain_;
    bool recordLectureToolsInRecording_;
    std::optional<EffectsSnapshot> recordingEffectsToRestore_;
};
