#include "CapturePanel/AppSettingsCapturePanelSettings.h"

#include "Settings/AppSettings.h"

AppSettingsCapturePanelSettings::AppSettingsCapturePanelSettings(AppSettings& settings, QObject* parent)
    : CapturePanelSettings(parent)
    , settings_(settings)
{
    connect(&settings_, &AppSettings::modeChanged, this, &CapturePanelSettings::modeChanged);
    connect(&settings_, &AppSettings::languageChanged, this, &CapturePanelSettings::languageChanged);
    connect(&settings_, &AppSettings::cursorHaloEnabledChanged, this, &CapturePanelSettings::liveOverlayChanged);
    connect(&settings_, &AppSettings::laserPointerEnabledChanged, this, &CapturePanelSettings::liveOverlayChanged);
    connect(&settings_, &AppSettings::clickEffectsEnabledChanged, this, &CapturePanelSettings::liveOverlayChanged);
    connect(&settings_, &AppSettings::keyDisplayEnabledChanged, this, &CapturePanelSettings::liveOverlayChanged);
    connect(&settings_, &AppSettings::isRecordingChanged, this, &CapturePanelSettings::isRecordingChanged);
    connect(&settings_, &AppSettings::isVoiceRecordingChanged, this, &CapturePanelSettings::isVoiceRecordingChanged);
    const auto state = [this] { emit recordingStateChanged(); };
    connect(&settings_, &AppSettings::isRecordingChanged, this, state);
    connect(&settings_, &AppSettings::isVoiceRecordingChanged, this, state);
    connect(&settings_, &AppSettings::isRecordingPausedChanged, this, state);
    connect(&settings_, &AppSettings::recordingStartDateChanged, this, state);
    connect(&settings_, &AppSettings::isVoiceRecordingPausedChanged, this, state);
    connect(&settings_, &AppSettings::voiceRecordingStartDateChanged, this, state);
    connect(&settings_, &AppSettings::recordingRegionEnabledChanged, this, state);
    connect(&settings_, &AppSettings::recordingAudioDeviceUIDChanged, this, state);
    connect(&settings_, &AppSettings::recordingCountdownSecondsChanged, this, state);
    connect(&settings_, &AppSettings::recordingCaptureSystemAudioChanged, this, state);
    connect(&settings_, &AppSettings::recordingMaxResolutionChanged, this, state);
    connect(&settings_, &AppSettings::recordingMaxFPSChanged, this, state);
    connect(&settings_, &AppSettings::recordingDisplayIDChanged, this, state);
    connect(&settings_, &AppSettings::voiceRecordingQualityChanged, this, state);
    connect(&settings_, &AppSettings::voiceRecordingGainChanged, this, state);
}

OverlayMode AppSettingsCapturePanelSettings::mode() const
{
    return settings_.mode();
}

bool AppSettingsCapturePanelSettings::cursorHaloEnabled() const
{
    return settings_.cursorHaloEnabled();
}

void AppSettingsCapturePanelSettings::setCursorHaloEnabled(bool enabled)
{
    settings_.setCursorHaloEnabled(enabled);
}

bool AppSettingsCapturePanelSettings::laserPointerEnabled() const
{
    return settings_.laserPointerEnabled();
}

void AppSettingsCapturePanelSettings::setLaserPointerEnabled(bool enabled)
{
    settings_.setLaserPointerEnabled(enabled);
}

bool AppSettingsCapturePanelSettings::clickEffectsEnabled() const
{
    return settings_.clickEffectsEnabled();
}

void AppSettingsCapturePanelSettings::setClickEffectsEnabled(bool enabled)
{
    settings_.setClickEffectsEnabled(enabled);
}

bool AppSettingsCapturePanelSettings::keyDisplayEnabled() const
{
    return settings_.keyDisplayEnabled();
}

void AppSettingsCapturePanelSettings::setKeyDisplayEnabled(bool enabled)
{
    settings_.setKeyDisplayEnabled(enabled);
}

bool AppSettingsCapturePanelSettings::isRecording() const
{
    return settings_.isRecording();
}

bool AppSettingsCapturePanelSettings::isRecordingPaused() const
{
    return settings_.isRecordingPaused();
}

std::optional<QDateTime> AppSettingsCapturePanelSettings::recordingStartDate() const
{
    return settings_.recordingStartDate();
}

bool AppSettingsCapturePanelSettings::isVoiceRecording() const
{
    return settings_.isVoiceRecording();
}

bool AppSettingsCapturePanelSettings::isVoiceRecordingPaused() const
{
    return settings_.isVoiceRecordingPaused();
}

std::optional<QDateTime> AppSettingsCapturePanelSettings::voiceRecordingStartDate() const
{
    return settings_.voiceRecordingStartDate();
}

bool AppSettingsCapturePanelSettings::recordingRegionEnabled() const
{
    return settings_.recordingRegionEnabled();
}

void AppSettingsCapturePanelSettings::setRecordingRegionEnabled(bool enabled)
{
    settings_.setRecordingRegionEnabled(enabled);
}

std::optional<QString> AppSettingsCapturePanelSettings::recordingAudioDeviceUID() const
{
    return settings_.recordingAudioDeviceUID();
}

void AppSettingsCapturePanelSettings::setRecordingAudioDeviceUID(const std::optional<QString>& uid)
{
    settings_.setRecordingAudioDeviceUID(uid);
}

int AppSettingsCapturePanelSettings::recordingCountdownSeconds() const
{
    return settings_.recordingCountdownSeconds();
}

void AppSettingsCapturePanelSettings::setRecordingCountdownSeconds(int seconds)
{
    settings_.setRecordingCountdownSeconds(seconds);
}

bool AppSettingsCapturePanelSettings::recordingCaptureSystemAudio() const
{
    return settings_.recordingCaptureSystemAudio();
}

void AppSettingsCapturePanelSettings::setRecordingCaptureSystemAudio(bool enabled)
{
    settings_.setRecordingCaptureSystemAudio(enabled);
}

RecordingResolutionCap AppSettingsCapturePanelSettings::recordingMaxResolution() const
{
    return settings_.recordingMaxResolution();
}

void AppSettingsCapturePanelSettings::setRecordingMaxResolution(RecordingResolutionCap cap)
{
    settings_.setRecordingMaxResolution(cap);
}

RecordingFrameRate AppSettingsCapturePanelSettings::recordingMaxFPS() const
{
    return settings_.recordingMaxFPS();
}

void AppSettingsCapturePanelSettings::setRecordingMaxFPS(RecordingFrameRate rate)
{
    settings_.setRecordingMaxFPS(rate);
}

quint32 AppSettingsCapturePanelSettings::recordingDisplayID() const
{
    return settings_.recordingDisplayID();
}

VoiceRecordingQuality AppSettingsCapturePanelSettings::voiceRecordingQuality() const
{
    return settings_.voiceRecordingQuality();
}

void AppSettingsCapturePanelSettings::setVoiceRecordingQuality(VoiceRecordingQuality quality)
{
    settings_.setVoiceRecordingQuality(quality);
}

double AppSettingsCapturePanelSettings::voiceRecordingGain() const
{
    return settings_.voiceRecordingGain();
}

void AppSettingsCapturePanelSettings::setVoiceRecordingGain(double gain)
{
    settings_.setVoiceRecordingGain(gain);
}
