#pragma once

#include <QuorlinCore/Foundation/RawValueEnum.h>

#include <QString>

// Where a lecture tool bar sits.
enum class LectureToolbarPosition { top, bottom };

QString rawValue(LectureToolbarPosition position);
QString displayName(LectureToolbarPosition position);
template <>
std::optional<LectureToolbarPosition> fromRawValue<LectureToolbarPosition>(const QString& rawValue);
template <>
QList<LectureToolbarPosition> allCases<LectureToolbarPosition>();
