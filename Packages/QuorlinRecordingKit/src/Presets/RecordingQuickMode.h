#pragma once

#include <QuorlinCore/Foundation/RawValueEnum.h>

#include <QColor>
#include <QString>

#include <optional>

// The three kinds of recording the record card offers as tiles, in the tiles' order. Not stored.
enum class RecordingQuickMode { screen, webcam, audio };

// The case name, also the tile's identifier: "screen", "webcam", "audio".
QString rawValue(RecordingQuickMode mode);
// The tile's title.
QString title(RecordingQuickMode mode);
// The tile's tool tip and the description of its hover card.
QString hintDescription(RecordingQuickMode mode);
// The tile's accent colour.
QColor tint(RecordingQuickMode mode);
template <> std::optional<RecordingQuickMode> fromRawValue<RecordingQuickMode>(const QString& rawValue);
template <> QList<RecordingQuickMode> allCases<RecordingQuickMode>();
