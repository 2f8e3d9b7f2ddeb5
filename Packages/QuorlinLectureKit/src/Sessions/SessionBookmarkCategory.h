#pragma once

#include <QuorlinCore/Foundation/RawValueEnum.h>

#include <QString>

// The kinds of bookmark a lecture session records, in the order the session menus list them.
enum class SessionBookmarkCategory { note, important, question, conclusion, chapter };

// The case name: "note", "important", "question", "conclusion", "chapter".
QString rawValue(SessionBookmarkCategory category);
QString displayName(SessionBookmarkCategory category);
template <> std::optional<SessionBookmarkCategory> fromRawValue<SessionBookmarkCategory>(const QString& rawValue);
template <> QList<SessionBookmarkCategory> allCases<SessionBookmarkCategory>();
