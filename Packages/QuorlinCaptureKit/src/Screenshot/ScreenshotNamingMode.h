#pragma once

#include <QuorlinCore/Foundation/RawValueEnum.h>

#include <QString>

// Whether a screenshot's file name carries the front application's name.
enum class ScreenshotNamingMode { timestamp, withApp };

// The case name: "timestamp", "withApp".
QString rawValue(ScreenshotNamingMode mode);
QString displayName(ScreenshotNamingMode mode);
template <> std::optional<ScreenshotNamingMode> fromRawValue<ScreenshotNamingMode>(const QString& rawValue);
template <> QList<ScreenshotNamingMode> allCases<ScreenshotNamingMode>();
