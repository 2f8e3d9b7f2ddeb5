#pragma once

#include <QuorlinCore/Foundation/RawValueEnum.h>

#include <QPalette>
#include <QString>

// The colour scheme of the presenter chrome. The chrome's own colours for each scheme are
// LectureChromeColors; the palette below is for the standard widgets inside its windows.
enum class LectureChromeTheme { dark, light };

QString rawValue(LectureChromeTheme theme);
QString displayName(LectureChromeTheme theme);
LectureChromeTheme next(LectureChromeTheme theme);
template <>
std::optional<LectureChromeTheme> fromRawValue<LectureChromeTheme>(const QString& rawValue);
template <>
QList<LectureChromeTheme> allCases<LectureChromeTheme>();

// The widget palette the chrome windows assign to themselves so that standard controls (menus,
// line edits, scroll bars) draw dark or light to match.
QPalette appearancePalette(LectureChromeTheme theme);
