#include "Lecture/LectureTheme.h"

#include "Localization/L.h"

#include <iterator>

namespace {

struct ThemeInfo {
    const char* rawValue;
    // The preferences' background picker.
    const char* displayKorean;
    const char* displayEnglish;
    const char* displayKhmer;
    // The theme button of the presentation chrome (and the theme menus of the tool bars).
    const char* chromeKorean;
    const char* chromeEnglish;
    const char* chromeKhmer;
    const char* chromeSymbol;
};

// Indexed by the theme's case.
constexpr ThemeInfo themeInfo[] = {
    { "transparent", "투명", "Transparent", "ថ្លា", "투명", "Transparent", "ថ្លា", "square.dashed" },
    { "blackboard", "칠판", "Blackboard", "ក្ដារខៀន", "칠판", "Blackboard", "ក្ដារខៀន", "rectangle.fill" },
    { "whiteboard", "화이트", "Whiteboard", "ក្ដារស", "화이트보드", "Whiteboard", "ក្ដារស", "rectangle" },
    { "slideDeck", "슬라이드", "Slide Deck", "ស្លាយ", "슬라이드", "Slides", "ស្លាយ", "rectangle.on.rectangle" },
};
static_assert(std::size(themeInfo) == static_cast<size_t>(LectureTheme::slideDeck) + 1);

const ThemeInfo& info(LectureTheme theme)
{
    return themeInfo[static_cast<int>(theme)];
}

} // namespace

QString rawValue(LectureTheme theme)
{
    return QString::fromLatin1(info(theme).rawValue);
}

QString displayName(LectureTheme theme)
{
    return L::t(QString::fromUtf8(info(theme).displayKorean), QString::fromUtf8(info(theme).displayEnglish),
        QString::fromUtf8(info(theme).displayKhmer));
}

QString presentationChromeLabel(LectureTheme theme)
{
    return L::t(QString::fromUtf8(info(theme).chromeKorean), QString::fromUtf8(info(theme).chromeEnglish),
        QString::fromUtf8(info(theme).chromeKhmer));
}

QString presentationChromeSymbolName(LectureTheme theme)
{
    return QString::fromLatin1(info(theme).chromeSymbol);
}

LectureTheme next(LectureTheme theme)
{
    return static_cast<LectureTheme>((static_cast<size_t>(theme) + 1) % std::size(themeInfo));
}

template <> std::optional<LectureTheme> fromRawValue<LectureTheme>(const QString& text)
{
    return caseWithRawValue<LectureTheme>(text);
}

template <> QList<LectureTheme> allCases<LectureTheme>()
{
    return { LectureTheme::transparent, LectureTheme::blackboard, LectureTheme::whiteboard, LectureTheme::slideDeck };
}
