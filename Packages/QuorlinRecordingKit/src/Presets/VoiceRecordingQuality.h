#pragma once

#include <QuorlinCore/Foundation/RawValueEnum.h>

#include <QString>

#include <optional>

// The quality presets of voice memos (mono AAC), in the order of the quality menu.
enum class VoiceRecordingQuality { compact, standard, high, studio };

// The case name: "compact", "standard", "high", "studio".
QString rawValue(VoiceRecordingQuality quality);
QString displayName(VoiceRecordingQuality quality);
// "64K" … "256K".
QString shortLabel(VoiceRecordingQuality quality);
// "AAC 64kbps" … "AAC 256kbps".
QString detailLabel(VoiceRecordingQuality quality);
// In hertz.
double sampleRate(VoiceRecordingQuality quality);
// In bits per second: 64000 times the case's position counted from one.
int bitRate(VoiceRecordingQuality quality);
template <> std::optional<VoiceRecordingQuality> fromRawValue<VoiceRecordingQuality>(const QString& rawValue);
template <> QList<VoiceRecordingQuality> allCases<VoiceRecordingQuality>();
