#pragma once

#include <QuorlinCore/Foundation/RawValueEnum.h>

// The one live-overlay mode of the application. Raw values are the case names.
enum class OverlayMode { none, spotlight, zoom, draw, presentation };

QString rawValue(OverlayMode mode);
template <> std::optional<OverlayMode> fromRawValue<OverlayMode>(const QString& rawValue);
template <> QList<OverlayMode> allCases<OverlayMode>();
