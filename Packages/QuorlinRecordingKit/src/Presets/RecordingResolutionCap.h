#pragma once

#include <QuorlinCore/Foundation/RawValueEnum.h>

#include <QString>

#include <optional>

// The output-size cap of screen recordings, in the order of the quality menu.
enum class RecordingResolutionCap { native, uhd5k, uhd4k, qhd2k, fullHD, hd };

// The case name: "native", "uhd5k", "uhd4k", "qhd2k", "fullHD", "hd".
QString rawValue(RecordingResolutionCap cap);
// The long menu label; only `native` is localised.
QString displayName(RecordingResolutionCap cap);
// The short label of the record card's summary line.
QString shortLabel(RecordingResolutionCap cap);
// The largest long edge in pixels; nothing for `native`.
std::optional<int> maxLongEdge(RecordingResolutionCap cap);
// The encoder budget in 16 x 16 macroblocks per frame.
int maxMacroblocks(RecordingResolutionCap cap);
template <> std::optional<RecordingResolutionCap> fromRawValue<RecordingResolutionCap>(const QString& rawValue);
template <> QList<RecordingResolutionCap> allCases<RecordingResolutionCap>();
