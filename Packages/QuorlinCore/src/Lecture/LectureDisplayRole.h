#pragma once

#include <QuorlinCore/Foundation/RawValueEnum.h>

#include <QString>

// The role of a display in lecture mode.
enum class LectureDisplayRole { presenter, control };

QString rawValue(LectureDisplayRole role);
QString displayName(LectureDisplayRole role);
template <>
std::optional<LectureDisplayRole> fromRawValue<LectureDisplayRole>(const QString& rawValue);
template <>
QList<LectureDisplayRole> allCases<LectureDisplayRole>();
