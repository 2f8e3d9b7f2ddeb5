#include "Sessions/SessionBookmarkCategory.h"

#include <QuorlinCore/Localization/L.h>

QString rawValue(SessionBookmarkCategory category)
{
    switch (category) {
    case SessionBookmarkCategory::note:
        return QStringLiteral("note");
    case SessionBookmarkCategory::important:
        return QStringLiteral("important");
    case SessionBookmarkCategory::question:
        return QStringLiteral("question");
    case SessionBookmarkCategory::conclusion:
        return QStringLiteral("conclusion");
    case SessionBookmarkCategory::chapter:
        return QStringLiteral("chapter");
    }
    return QStringLiteral("note");
}

QString displayName(SessionBookmarkCategory category)
{
    switch (category) {
    case SessionBookmarkCategory::note:
        return L::t(QStringLiteral("메모"), QStringLiteral("Note"), QStringLiteral("កំណត់ចំណាំ"));
    case SessionBookmarkCategory::important:
        return L::t(QStringLiteral("중요"), QStringLiteral("Important"), QStringLiteral("សំខាន់"));
    case SessionBookmarkCategory::question:
        return L::t(QStringLiteral("질문"), QStringLiteral("Question"), QStringLiteral("សំណួរ"));
    case SessionBookmarkCategory::conclusion:
        return L::t(QStringLiteral("결론"), QStringLiteral("Conclusion"), QStringLiteral("សេចក្តីសន្និដ្ឋាន"));
    case SessionBookmarkCategory::chapter:
        return L::t(QStringLiteral("챕터"), QStringLiteral("Chapter"), QStringLiteral("ជំពូក"));
    }
    return QString();
}

template <> std::optional<SessionBookmarkCategory> fromRawValue<SessionBookmarkCategory>(const QString& text)
{
    return caseWithRawValue<SessionBookmarkCategory>(text);
}

template <> QList<SessionBookmarkCategory> allCases<SessionBookmarkCategory>()
{
    return { SessionBookmarkCategory::note, SessionBookmarkCategory::important, SessionBookmarkCategory::question,
        SessionBookmarkCategory::conclusion, SessionBookmarkCategory::chapter };
}
