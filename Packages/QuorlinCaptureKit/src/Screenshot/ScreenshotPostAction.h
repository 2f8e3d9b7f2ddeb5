#pragma once

#include <QuorlinCore/Foundation/RawValueEnum.h>

#include <QString>

// What follows a saved screenshot, in the order the preferences list them.
enum class ScreenshotPostAction { none, ocr, pin, annotate, both };

// The case name: "none", "ocr", "pin", "annotate", "both".
QString rawValue(ScreenshotPostAction action);
QString displayName(ScreenshotPostAction action);
template <> std::optional<ScreenshotPostAction> fromRawValue<ScreenshotPostAction>(const QString& rawValue);
template <> QList<ScreenshotPostAction> allCases<ScreenshotPostAction>();
