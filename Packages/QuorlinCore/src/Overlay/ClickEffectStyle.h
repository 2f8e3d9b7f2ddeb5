#pragma once

#include <QuorlinCore/Foundation/RawValueEnum.h>

// How the pointer overlay draws a click: an expanding ring or a paw print.
enum class ClickEffectStyle { ring, pobblePaw };

QString rawValue(ClickEffectStyle style);
// "Ring", "Pobble Paw" (Korean and English; other languages show the English text).
QString displayName(ClickEffectStyle style);
template <> std::optional<ClickEffectStyle> fromRawValue<ClickEffectStyle>(const QString& rawValue);
template <> QList<ClickEffectStyle> allCases<ClickEffectStyle>();
