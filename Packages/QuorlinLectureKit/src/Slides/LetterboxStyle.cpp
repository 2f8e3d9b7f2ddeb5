#include "Slides/LetterboxStyle.h"

#include <QuorlinCore/Localization/L.h>

QString rawValue(LetterboxStyle style)
{
    switch (style) {
    case LetterboxStyle::black:
        return QStringLiteral("black");
    case LetterboxStyle::darkGradient:
        return QStringLiteral("darkGradient");
    }
    return QStringLiteral("black");
}

QString displayName(LetterboxStyle style)
{
    switch (style) {
    case LetterboxStyle::black:
        return L::t(QStringLiteral("검정"), QStringLiteral("Black"));
    case LetterboxStyle::darkGradient:
        return L::t(QStringLiteral("다크 그라디언트"), QStringLiteral("Dark Gradient"));
    }
    return QString();
}

template <> std::optional<LetterboxStyle> fromRawValue<LetterboxStyle>(const QString& text)
{
    return caseWithRawValue<LetterboxStyle>(text);
}

template <> QList<LetterboxStyle> allCases<LetterboxStyle>()
{
    return { LetterboxStyle::black, LetterboxStyle::darkGradient };
}
