#include "Lecture/LectureToolbarPosition.h"

#include "Localization/L.h"

QString rawValue(LectureToolbarPosition position)
{
    return position == LectureToolbarPosition::top ? QStringLiteral("top") : QStringLiteral("bottom");
}

QString displayName(LectureToolbarPosition position)
{
    if (position == LectureToolbarPosition::top)
        return L::t(QStringLiteral("상단"), QStringLiteral("Top"), QString());
    return L::t(QStringLiteral("하단"), QStringLiteral("Bottom"), QString());
}

template <>
std::optional<LectureToolbarPosition> fromRawValue<LectureToolbarPosition>(const QString& text)
{
    return caseWithRawValue<LectureToolbarPosition>(text);
}

template <>
QList<LectureToolbarPosition> allCases<LectureToolbarPosition>()
{
    return {LectureToolbarPosition::top, LectureToolbarPosition::bottom};
}
