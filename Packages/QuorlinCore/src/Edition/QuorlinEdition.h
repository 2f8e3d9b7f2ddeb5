#pragma once

#include <QuorlinCore/Edition/QuorlinFeatureFamily.h>
#include <QuorlinCore/Foundation/RawValueEnum.h>

#include <QString>

// The edition this application was built as: all-in-one or one of three single-purpose builds.
// It is a build switch ("QuorlinEdition" in the build information), never a user setting.
enum class QuorlinEdition { combo, capture, recording, lecture };

// "combo", "capture", "recording", "lecture".
QString rawValue(QuorlinEdition edition);
// The fixed product name, the same in every language.
QString displayName(QuorlinEdition edition);
// The one-line description; show it as L::t(subtitleKO(e), subtitleEN(e)).
QString subtitleKO(QuorlinEdition edition);
QString subtitleEN(QuorlinEdition edition);
template <>
std::optional<QuorlinEdition> fromRawValue<QuorlinEdition>(const QString& rawValue);
template <>
QList<QuorlinEdition> allCases<QuorlinEdition>();

// The build's edition, read from the build information on every call: the value must be a text
// equal to a raw value exactly (case-sensitive, untrimmed); anything else means combo.
QuorlinEdition currentQuorlinEdition();

// Whether the edition offers the family (combo offers all of them).
bool supports(QuorlinEdition edition, QuorlinFeatureFamily family);
