#pragma once

#include <QuorlinCore/Foundation/RawValueEnum.h>

#include <QString>

#include <optional>

// The frame rate of screen recordings. Its raw value is the number of frames per second (also
// how the setting is stored), not a text.
enum class RecordingFrameRate { fps15, fps24, fps25, fps30, fps60 };

// 15, 24, 25, 30 or 60.
int rawValue(RecordingFrameRate rate);
// The number followed by " FPS", the same in every language.
QString displayName(RecordingFrameRate rate);
// The case with that many frames per second; nothing for any other number.
std::optional<RecordingFrameRate> recordingFrameRateFromRawValue(int framesPerSecond);
template <> QList<RecordingFrameRate> allCases<RecordingFrameRate>();
