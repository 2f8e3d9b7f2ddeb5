#include "Settings/RecordingSettings.h"

#include <algorithm>
#include <cmath>

namespace {

namespace Key {
const QString recordingDisplayID = QStringLiteral("recordingDisplayID");
const QString recordingAudioDeviceUID = QStringLiteral("recordingAudioDeviceUID");
const QString recordingRegionEnabled = QStringLiteral("recordingRegionEnabled");
const QString recordingCountdownSeconds = QStringLiteral("recordingCountdownSeconds");
const QString recordingAutoEnableEffects = QStringLiteral("recordingAutoEnableEffects");
const QString recordingCaptureSystemAudio = QStringLiteral("recordingCaptureSystemAudio");
const QString recordingMaxResolution = QStringLiteral("recordingMaxResolution");
const QString recordingMaxFPS = QStringLiteral("recordingMaxFPS");
const QString voiceRecordingQuality = QStringLiteral("voiceRecordingQuality");
const QString voiceRecordingGain = QStringLiteral("voiceRecordingGain");
const QString recordLectureToolsInRecording = QStringLiteral("recordLectureToolsInRecording");
const QString recordingEffectsToRestore = QStringLiteral("recordingEffectsToRestore");
const QString snapshotCursorHalo = QStringLiteral("cursorHaloEnabled");
const QString snapshotClickEffects = QStringLiteral("clickEffectsEnabled");
const QString snapshotKeyDisplay = QStringLiteral("keyDisplayEnabled");
// Set once a start has decided the microphone; until then a stored device is not trusted.
const QString recordingAudioDeviceInitialized = QStringLiteral("recordingAudioDeviceInitialized");
} // namespace Key

namespace Default {
std::optional<QString> recordingAudioDeviceUID()
{
    return std::nullopt;
}
constexpr bool recordingRegionEnabled = true;
constexpr int recordingCountdownSeconds = 3;
constexpr bool recordingAutoEnableEffects = true;
constexpr bool recordingCaptureSystemAudio = true;
constexpr RecordingResolutionCap recordingMaxResolution = RecordingResolutionCap::qhd2k;
constexpr RecordingFrameRate recordingMaxFPS = RecordingFrameRate::fps60;
constexpr VoiceRecordingQuality voiceRecordingQuality = VoiceRecordingQuality::high;
constexpr double voiceRecordingGain = 1.0;
constexpr bool recordLectureToolsInRecording = true;
} // namespace Default

RecordingFrameRate storedFrameRate(const SettingsDefaults& defaults)
{
    const std::optional<int> stored = defaults.storedInteger(Key::recordingMaxFPS);
    if (!stored)
        return Default::recordingMaxFPS;
    return recordingFrameRateFromRawValue(*stored).value_or(Default::recordingMaxFPS);
}

} // namespace

RecordingSettings::RecordingSettings(std::function<quint32()> mainDisplayID, QObject* parent)
    : SettingsGroup(parent)
    , mainDisplayID_(std::move(mainDisplayID))
    , recordingDisplayID_(mainDisplayID_())
    , recordingAudioDeviceUID_(Default::recordingAudioDeviceUID())
    , recordingRegionEnabled_(Default::recordingRegionEnabled)
    , recordingCountdownSeconds_(Default::recordingCountdownSeconds)
    , recordingAutoEnableEffects_(Default::recordingAutoEnableEffects)
    , recordingCaptureSystemAudio_(Default::recordingCaptureSystemAudio)
    , recordingMaxResolution_(Default::recordingMaxResolution)
    , recordingMaxFPS_(Default::recordingMaxFPS)
    , voiceRecordingQuality_(Default::voiceRecordingQuality)
    , voiceRecordingGain_(Default::voiceRecordingGain)
    , recordLectureToolsInRecording_(Default::recordLectureToolsInRecording)
{
}

void RecordingSettings::setRecordingDisplayID(quint32 value)
{
    assign(recordingDisplayID_, value, &RecordingSettings::recordingDisplayIDChanged);
}

void RecordingSettings::setRecordingAudioDeviceUID(const std::optional<QString>& value)
{
    assign(recordingAudioDeviceUID_, value, &RecordingSettings::recordingAudioDeviceUIDChanged);
}

void RecordingSettings::setRecordingRegionEnabled(bool value)
{
    assign(recordingRegionEnabled_, value, &RecordingSettings::recordingRegionEnabledChanged);
}

void RecordingSettings::setRecordingCountdownSeconds(int value)
{
    assign(recordingCountdownSeconds_, value, &RecordingSettings::recordingCountdownSecondsChanged);
}

void RecordingSettings::setRecordingAutoEnableEffects(bool value)
{
    assign(recordingAutoEnableEffects_, value, &RecordingSettings::recordingAutoEnableEffectsChanged);
}

void RecordingSettings::setRecordingCaptureSystemAudio(bool value)
{
    assign(recordingCaptureSystemAudio_, value, &RecordingSettings::recordingCaptureSystemAudioChanged);
}

void RecordingSettings::setRecordingMaxResolution(RecordingResolutionCap value)
{
    assign(recordingMaxResolution_, value, &RecordingSettings::recordingMaxResolutionChanged);
}

void RecordingSettings::setRecordingMaxFPS(RecordingFrameRate value)
{
    assign(recordingMaxFPS_, value, &RecordingSettings::recordingMaxFPSChanged);
}

void RecordingSettings::setVoiceRecordingQuality(VoiceRecordingQuality value)
{
    assign(voiceRecordingQuality_, value, &RecordingSettings::voiceRecordingQualityChanged);
}

void RecordingSettings::setVoiceRecordingGain(double value)
{
    assign(voiceRecordingGain_, value, &RecordingSettings::voiceRecordingGainChanged);
}

void RecordingSettings::setRecordLectureToolsInRecording(bool value)
{
    assign(recordLectureToolsInRecording_, value, &RecordingSettings::recordLectureToolsInRecordingChanged);
}

void RecordingSettings::setRecordingEffectsToRestore(const std::optional<EffectsSnapshot>& value)
{
    assign(recordingEffectsToRestore_, value, &RecordingSettings::recordingEffectsToRestoreChanged);
}

namespace {

// {"cursorHaloEnabled", "clickEffectsEnabled", "keyDisplayEnabled"}, each a Boolean; nothing when
// the key holds anything else.
std::optional<RecordingSettings::EffectsSnapshot> storedEffects(const SettingsDefaults& defaults)
{
    const QVariant stored = defaults.store().value(Key::recordingEffectsToRestore);
    if (stored.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = stored.toMap();
    const std::optional<bool> halo = SettingsDefaults::toBool(map.value(Key::snapshotCursorHalo));
    const std::optional<bool> click = SettingsDefaults::toBool(map.value(Key::snapshotClickEffects));
    const std::optional<bool> key = SettingsDefaults::toBool(map.value(Key::snapshotKeyDisplay));
    if (!halo || !click || !key)
        return std::nullopt;
    return RecordingSettings::EffectsSnapshot { *halo, *click, *key };
}

} // namespace

void RecordingSettings::reload(SettingsDefaults defaults)
{
    if (defaults.boolValue(Key::recordingAudioDeviceInitialized, false)) {
        setRecordingAudioDeviceUID(defaults.optionalStringValue(Key::recordingAudioDeviceUID));
    } else {
        setRecordingAudioDeviceUID(std::nullopt);
        defaults.setBool(Key::recordingAudioDeviceInitialized, true);
    }
    setRecordingDisplayID(defaults.displayIDValue(Key::recordingDisplayID, mainDisplayID_()));
    setRecordingRegionEnabled(defaults.boolValue(Key::recordingRegionEnabled, Default::recordingRegionEnabled));
    setRecordingCountdownSeconds(
        defaults.integerValue(Key::recordingCountdownSeconds, Default::recordingCountdownSeconds, 0, 10));
    setRecordingAutoEnableEffects(
        defaults.boolValue(Key::recordingAutoEnableEffects, Default::recordingAutoEnableEffects));
    setRecordingCaptureSystemAudio(
        defaults.boolValue(Key::recordingCaptureSystemAudio, Default::recordingCaptureSystemAudio));
    setRecordingMaxResolution(defaults.enumValue(Key::recordingMaxResolution, Default::recordingMaxResolution));
    setRecordingMaxFPS(storedFrameRate(defaults));
    setVoiceRecordingQuality(defaults.enumValue(Key::voiceRecordingQuality, Default::voiceRecordingQuality));
    setVoiceRecordingGain(clampedVoiceGain(defaults.doubleValue(Key::voiceRecordingGain, Default::voiceRecordingGain)));
    setRecordLectureToolsInRecording(
        defaults.boolValue(Key::recordLectureToolsInRecording, Default::recordLectureToolsInRecording));
    setRecordingEffectsToRestore(storedEffects(defaults));
}

void RecordingSettings::attachPersistence(SettingsDefaults defaults)
{
    persist(&RecordingSettings::recordingDisplayIDChanged,
        [defaults](quint32 value) mutable { defaults.setDisplayID(Key::recordingDisplayID, value); });
    persist(
        &RecordingSettings::recordingAudioDeviceUIDChanged, [defaults](const std::optional<QString>& value) mutable {
            defaults.setOptionalString(Key::recordingAudioDeviceUID, value);
        });
    persist(&RecordingSettings::recordingRegionEnabledChanged,
        [defaults](bool value) mutable { defaults.setBool(Key::recordingRegionEnabled, value); });
    persist(&RecordingSettings::recordingCountdownSecondsChanged,
        [defaults](int value) mutable { defaults.setInteger(Key::recordingCountdownSeconds, value); });
    persist(&RecordingSettings::recordingAutoEnableEffectsChanged,
        [defaults](bool value) mutable { defaults.setBool(Key::recordingAutoEnableEffects, value); });
    persist(&RecordingSettings::recordingCaptureSystemAudioChanged,
        [defaults](bool value) mutable { defaults.setBool(Key::recordingCaptureSystemAudio, value); });
    persist(&RecordingSettings::recordingMaxResolutionChanged,
        [defaults](RecordingResolutionCap value) mutable { defaults.setEnum(Key::recordingMaxResolution, value); });
    persist(&RecordingSettings::recordingMaxFPSChanged,
        [defaults](RecordingFrameRate value) mutable { defaults.setInteger(Key::recordingMaxFPS, rawValue(value)); });
    persist(&RecordingSettings::voiceRecordingQualityChanged,
        [defaults](VoiceRecordingQuality value) mutable { defaults.setEnum(Key::voiceRecordingQuality, value); });
    persist(&RecordingSettings::voiceRecordingGainChanged,
        [defaults](double value) mutable { defaults.setDouble(Key::voiceRecordingGain, clampedVoiceGain(value)); });
    persist(&RecordingSettings::recordLectureToolsInRecordingChanged,
        [defaults](bool value) mutable { defaults.setBool(Key::recordLectureToolsInRecording, value); });
    persist(&RecordingSettings::recordingEffectsToRestoreChanged,
        [defaults](const std::optional<EffectsSnapshot>& value) mutable {
            if (!value) {
                defaults.store().remove(Key::recordingEffectsToRestore);
                return;
            }
            defaults.store().setValue(Key::recordingEffectsToRestore,
                QVariantMap { { Key::snapshotCursorHalo, value->cursorHalo },
                    { Key::snapshotClickEffects, value->clickEffects },
                    { Key::snapshotKeyDisplay, value->keyDisplay } });
        });
}

double RecordingSettings::clampedVoiceGain(double gain)
{
    if (!std::isfinite(gain))
        return Default::voiceRecordingGain;
    return std::clamp(gain, minimumVoiceGain, maximumVoiceGain);
}

const QStringList& RecordingSettings::preferenceKeys()
{
    static const QStringList keys {
        Key::recordingDisplayID,
        Key::recordingAudioDeviceUID,
        Key::recordingAudioDeviceInitialized,
        Key::recordingRegionEnabled,
        Key::recordingCountdownSeconds,
        Key::recordingAutoEnableEffects,
        Key::recordingCaptureSystemAudio,
        Key::recordingMaxResolution,
        Key::recordingMaxFPS,
        Key::voiceRecordingQuality,
        Key::voiceRecordingGain,
        Key::recordLectureToolsInRecording,
    };
    return keys;
}
