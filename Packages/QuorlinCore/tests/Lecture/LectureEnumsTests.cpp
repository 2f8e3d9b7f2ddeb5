#include "Support/LanguageScope.h"

#include <QuorlinCore/Lecture/LectureChromeTheme.h>
#include <QuorlinCore/Lecture/LectureDisplayRole.h>
#include <QuorlinCore/Lecture/LectureTheme.h>
#include <QuorlinCore/Lecture/LectureToolbarPosition.h>

#include <gtest/gtest.h>

TEST(LectureTheme, CycleNamesAndSymbols)
{
    const struct {
        LectureTheme theme;
        const char* raw;
        QString name;
        QString chromeLabel;
        const char* symbol;
        LectureTheme next;
    } cases[] = {
        {LectureTheme::transparent, "transparent", "Transparent", "Transparent", "square.dashed",
         LectureTheme::blackboard},
        {LectureTheme::blackboard, "blackboard", "Blackboard", "Blackboard", "rectangle.fill", LectureTheme::whiteboard},
        {LectureTheme::whiteboard, "whiteboard", "Whiteboard", "Whiteboard", "rectangle", LectureTheme::slideDeck},
        {LectureTheme::slideDeck, "slideDeck", "Slide Deck", "Slides", "rectangle.on.rectangle",
         LectureTheme::transparent},
    };
    LanguageScope scope;
    scope.setPreferred({"en"});
    ASSERT_EQ(allCases<LectureTheme>().size(), 4);
    for (int i = 0; i < 4; ++i) {
        const auto& c = cases[i];
        EXPECT_EQ(allCases<LectureTheme>()[i], c.theme);
        EXPECT_EQ(rawValue(c.theme), QLatin1String(c.raw));
        EXPECT_EQ(fromRawValue<LectureTheme>(QLatin1String(c.raw)), c.theme);
        EXPECT_EQ(displayName(c.theme), c.name);
        EXPECT_EQ(presentationChromeLabel(c.theme), c.chromeLabel);
        EXPECT_EQ(presentationChromeSymbolName(c.theme), QLatin1String(c.symbol));
        EXPECT_EQ(next(c.theme), c.next);
        EXPECT_EQ(next(next(next(next(c.theme)))), c.theme);
    }
    EXPECT_FALSE(fromRawValue<LectureTheme>(QStringLiteral("SlideDeck")).has_value());
    EXPECT_EQ(lectureThemeCycleShortcutKeyCode, 11);
    EXPECT_STREQ(lectureThemeCycleShortcutKeyLabel, "B");

    scope.setPreferred({"ko"});
    EXPECT_EQ(displayName(LectureTheme::whiteboard), QStringLiteral("화이트"));
    EXPECT_EQ(presentationChromeLabel(LectureTheme::whiteboard), QStringLiteral("화이트보드"));
}

TEST(LectureEnums, ChromeThemeRolesAndPositions)
{
    EXPECT_EQ(next(next(LectureChromeTheme::dark)), LectureChromeTheme::dark);
    EXPECT_EQ(next(LectureChromeTheme::dark), LectureChromeTheme::light);
    EXPECT_EQ(fromRawValue<LectureChromeTheme>(QStringLiteral("light")), LectureChromeTheme::light);
    EXPECT_FALSE(fromRawValue<LectureChromeTheme>(QStringLiteral("Light")).has_value());
    EXPECT_LT(appearancePalette(LectureChromeTheme::dark).window().color().lightness(),
              appearancePalette(LectureChromeTheme::light).window().color().lightness());

    EXPECT_EQ(allCases<LectureDisplayRole>(), (QList<LectureDisplayRole>{LectureDisplayRole::presenter,
                                                                         LectureDisplayRole::control}));
    EXPECT_EQ(fromRawValue<LectureDisplayRole>(QStringLiteral("control")), LectureDisplayRole::control);
    EXPECT_EQ(fromRawValue<LectureToolbarPosition>(QStringLiteral("bottom")), LectureToolbarPosition::bottom);
    EXPECT_FALSE(fromRawValue<LectureToolbarPosition>(QStringLiteral("Top")).has_value());
}

TEST(LectureEnums, KhmerShowsTheEnglishNames)
{
    LanguageScope scope;
    scope.setPreferred({"km"});
    EXPECT_EQ(displayName(LectureChromeTheme::dark), QStringLiteral("Dark"));
    EXPECT_EQ(displayName(LectureDisplayRole::presenter), QStringLiteral("Presenter"));
    EXPECT_EQ(displayName(LectureToolbarPosition::bottom), QStringLiteral("Bottom"));
    EXPECT_EQ(displayName(LectureTheme::blackboard), QStringLiteral("Blackboard"));
    scope.setPreferred({"ko"});
    EXPECT_EQ(displayName(LectureDisplayRole::control), QStringLiteral("제어 화면"));
    EXPECT_EQ(displayName(LectureToolbarPosition::top), QStringLiteral("상단"));
}
