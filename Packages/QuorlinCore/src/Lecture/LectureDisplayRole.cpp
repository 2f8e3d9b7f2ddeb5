#include "Lecture/LectureDisplayRole.h"

#include "Localization/L.h"

QString rawValue(LectureDisplayRole role)
{
    return role == LectureDisplayRole::presenter ? QStringLiteral("presenter") : QStringLiteral("control");
}

QString displayName(LectureDisplayRole role)
{
    if (role == LectureDisplayRole::presenter)
        return L::t(QStringLiteral("발표 화면"), QStringLiteral("Presenter"), QString());
    return L::t(QStringLiteral("제어 화면"), QStringLiteral("Control"), QString());
}

template <>
std::optional<LectureDisplayRole> fromRawValue<LectureDisplayRole>(const QString& text)
{
    return caseWithRawValue<LectureDisplayRole>(text);
}

template <>
QList<LectureDisplayRole> allCases<LectureDisplayRole>()
{
    return {LectureDisplayRole::presenter, LectureDisplayRole::control};
}
