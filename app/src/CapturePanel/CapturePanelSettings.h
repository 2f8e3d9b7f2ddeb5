#pragma once

#include <QuorlinCore/Overlay/OverlayMode.h>
#include <QuorlinRecordingKit/Presets/RecordingFrameRate.h>
#include <QuorlinRecordingKit/Presets/RecordingResolutionCap.h>
#include <QuorlinRecordingKit/Presets/VoiceRecordingQuality.h>

#include <QDateTime>
#include <QObject>
#include <QString>

#include <optional>

// What the capture panel reads and writes of the application's settings and live state: the one
// overlay mode (read only), the four live pointer effects, the record card's live recording state
// (read only) and recording presets, and the interface language's changes.
// Implementations publish every change on the main thread, whoever made it.
class CapturePanelSettings : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~CapturePanelSettings() override = default;

    virtual OverlayMode mode() const = 0;
    virtual bool cursorHaloEnabled() const = 0;
    virtual void setCursorHaloEnabled(bool enabled) = 0;
    virtual bool laserPointerEnabled() const = 0;
    virtual void setLaserPointerEnabled(bool enabled) = 0;
    virtual bool clickEffectsEnabled() const = 0;
    virtual void setClickEffectsEnabled(bool enabled) = 0;
    virtual bool keyDisplayEnabled() const = 0;
    virtual void setKeyDisplayEnabled(bool enabled) = 0;

    // The live recording state.
    virtual bool isRecording() const = 0;
    virtual bool isRecordingPaused() const = 0;
    virtual std::optional<QDateTime> recordingStartDate() const = 0;
    virtual bool isVoiceRecording() const = 0;
    virtual bool isVoiceRecordingPaused() const = 0;
    virtual std::optional<QDateTime> voiceRecordingStartDate() const = 0;

    // The recording presets the record card shows and writes.
    virtual bool recordingRegionEnabled() const = 0;
    virtual void setRecordingRegionEnabled(bool enabled) = 0;
    // None: no microphone; "default": the default one; else a capture source's name.
    virtual std::optional<QString> recordingAudioDeviceUID() const = 0;
    virtual void setRecordingAudioDeviceUID(const std::optional<QString>& uid) = 0;
    virtual int recordingCountdownSeconds() const = 0;
    virtual void setRecordingCountdownSeconds(int seconds) = 0;
    virtual bool recordingCaptureSystemAudio() const = 0;
    virtual void setRecordingCaptureSystemAudio(bool enabled) = 0;
    virtual RecordingResolutionCap recordingMaxResolution() const = 0;
    virtual void setRecordingMaxResolution(RecordingResolutionCap cap) = 0;
    virtual RecordingFrameRate recordingMaxFPS() const = 0;
    virtual void setRecordingMaxFPS(RecordingFrameRate rate) = 0;
    virtual quint32 recordingDisplayID() const = 0;
    virtual VoiceRecordingQuality voiceRecordingQuality() const = 0;
    virtual void setVoiceRecordingQuality(VoiceRecordingQuality quality) = 0;
    // The volume applied to a saved memo (0.5 to 4.0).
    virtual double voiceRecordingGain() const = 0;
    virtual void setVoiceRecordingGain(double gain) = 0;

    // The halo switch of the lecture card: turning the halo on turns the laser pointer off.
    void setHaloToggle(bool on);
    // The laser switch of the lecture card: turning the laser pointer on turns the halo off.
    void setLaserToggle(bool on);

signals:
    void modeChanged();
    void liveOverlayChanged();
    void isRecordingChanged(bool value);
    void isVoiceRecordingChanged(bool value);
    // Any other value of the recording state or presets changed.
    void recordingStateChanged();
    // The interface language changed: every text is to be looked up again.
    void languageChanged();
};
