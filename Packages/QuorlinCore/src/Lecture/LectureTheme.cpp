#include "Lecture/LectureTheme.h"

#include "Localization/L.h"

#include <iterator>

namespace {

struct ThemeInfo {
    const char* rawValue;
    // The preferences' background picker.
    const char* displayKorean;
    const char* displayEnglish;
    // The theme button of the presentation chrome (and the theme menus of the tool bars).
    const char* chromeKorean;
    const char* chromeEnglish;
    const char* chromeSymbol;
};

// Indexed by the theme's case.
constexpr ThemeInfo themeInfo[] = {
    { "transparent", "투명", "Transparent", "투명", "Transparent", "square.dashed" },
    { "blackboard", "칠판", "Blackboard", "칠판", "Blackboard", "rectangle.fill" },
    { "whiteboard", "화이트", "Whiteboard", "화이트보드", "Whiteboard", "rectangle" },
    { "slideDeck", "슬라이드", "Slide Deck", "슬라이드", "Slides", "rectangle.on.rectangle" },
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
    // No Khmer names: the Khmer interface shows the English ones.
    return L::t(QString::fromUtf8(info(theme).displayKorean), QString::fromUtf8(info(theme).displayEnglish), QString());
}

QString presentationChromeLabel(LectureTheme theme)
{
    return L::t(QString::fromUtf8(info(theme).chromeKorean), QString::fromUtf8(info(theme).chromeEnglish), QString());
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
