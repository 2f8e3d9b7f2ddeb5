#pragma once

#include <QuorlinCore/Foundation/RawValueEnum.h>

#include <QString>

// How the bars around a slide page are painted.
enum class LetterboxStyle { black, darkGradient };

// The case name: "black", "darkGradient".
QString rawValue(LetterboxStyle style);
QString displayName(LetterboxStyle style);
template <> std::optional<LetterboxStyle> fromRawValue<LetterboxStyle>(const QString& rawValue);
template <> QList<LetterboxStyle> allCases<LetterboxStyle>();
