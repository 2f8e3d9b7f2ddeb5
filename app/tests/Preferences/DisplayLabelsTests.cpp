#include "PreferencesTestSupport.h"

#include <QuorlinApp/Preferences/DisplayLabels.h>

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

TEST(DisplayLabels, NamesCarryTheWholeSizeAndTheLectureRole)
{
    StandardSettings english;
    const DisplayDescription studio { 7, QStringLiteral("Dell U2720Q"), QSizeF(1512, 982) };
    const DisplayDescription fractional { 9, QStringLiteral("HDMI-1"), QSizeF(1440.75, 900.9) };
    const QList<DisplayDescription> displays { studio, fractional };

    EXPECT_EQ(screenName(7, displays), QStringLiteral("Dell U2720Q (1512×982)"));
    EXPECT_EQ(screenName(9, displays), QStringLiteral("HDMI-1 (1440×900)"));
    EXPECT_EQ(screenName(3, displays), QStringLiteral("(disconnected)"));

    EXPECT_EQ(
        screenLabel(studio, LectureDisplayRole::presenter), QStringLiteral("Dell U2720Q  (1512×982) · Presenter"));
    EXPECT_EQ(screenLabel(studio, LectureDisplayRole::control), QStringLiteral("Dell U2720Q  (1512×982) · Control"));
    EXPECT_EQ(screenLabel(fractional, std::nullopt), QStringLiteral("HDMI-1  (1440×900)"));

    setPreferredAppLanguage(AppLanguage::korean);
    EXPECT_EQ(screenName(3, displays), QStringLiteral("(미연결)"));
    EXPECT_EQ(
        screenLabel(studio, LectureDisplayRole::presenter), QStringLiteral("Dell U2720Q  (1512×982) · 발표 화면"));
    setPreferredAppLanguage(AppLanguage::khmer);
    EXPECT_EQ(screenName(3, displays), QStringLiteral("(disconnected)"));
}

TEST(DisplayLabels, ConnectedScreensAreNamedAndTakeTheirRoleFromTheSettings)
{
    StandardSettings settings;
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const DisplayDescription display = DisplayDescription::of(screen);
    EXPECT_FALSE(display.name.isEmpty());
    EXPECT_EQ(screenName(display.displayID), display.name + QStringLiteral(" (") + displaySizeText(display.size) + ")");

    settings->setPresenterDisplayID(display.displayID);
    EXPECT_TRUE(screenLabel(screen, *settings.get()).endsWith(QStringLiteral(" · Presenter")));
    settings->setPresenterDisplayID(display.displayID + 1);
    settings->setControlDisplayID(display.displayID + 2);
    EXPECT_FALSE(screenLabel(screen, *settings.get()).contains(QStringLiteral("·")));
}

TEST(DisplayLabels, CursorPaletteIsSixFixedColoursEndingInWhite)
{
    const QList<QColor>& palette = cursorPalette();
    ASSERT_EQ(palette.size(), 6);
    EXPECT_EQ(palette.last(), QColor(Qt::white));
    EXPECT_EQ(&palette, &cursorPalette());
    // A colour written as text and read back still matches its swatch.
    for (const QColor& color : palette)
        EXPECT_EQ(QColor::fromString(color.name(QColor::HexArgb)).rgba(), color.rgba());
}
