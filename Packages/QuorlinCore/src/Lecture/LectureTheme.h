#pragma once

#include <QuorlinCore/Foundation/RawValueEnum.h>

#include <QString>

// What lies behind the drawing in lecture mode. The cycle order is the case order.
enum class LectureTheme { transparent, blackboard, whiteboard, slideDeck };

QString rawValue(LectureTheme theme);
// The name in the preferences' background picker.
QString displayName(LectureTheme theme);
// The label of the theme button in the presentation chrome and the drawing control bar.
QString presentationChromeLabel(LectureTheme theme);
// The symbol of that button ("square.dashed", "rectangle.fill", "rectangle",
// "rectangle.on.rectangle"); the icon set maps these names to drawings.
QString presentationChromeSymbolName(LectureTheme theme);
// The plain successor: transparent, blackboard, whiteboard, slideDeck, then transparent again.
// Whether the slide deck may be entered is the settings object's decision, not this one's.
LectureTheme next(LectureTheme theme);
template <>
std::optional<LectureTheme> fromRawValue<LectureTheme>(const QString& rawValue);
template <>
QList<LectureTheme> allCases<LectureTheme>();

// The theme-cycling shortcut: the B key. The key code is the ANSI key position shared by every
// fixed key binding of the drawing model; the label is what the shortcut list shows.
inline constexpr int lectureThemeCycleShortcutKeyCode = 11;
inline constexpr const char* lectureThemeCycleShortcutKeyLabel = "B";
