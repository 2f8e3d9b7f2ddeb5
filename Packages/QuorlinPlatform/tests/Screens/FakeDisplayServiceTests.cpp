#include <QuorlinPlatform/Screens/FakeDisplayService.h>

#include <TestEnvironment.h>

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>

namespace {

DisplayInfo display(quint32 id, const QString& name, const QRect& geometry, bool primary = false)
{
    DisplayInfo info;
    info.id = id;
    info.name = name;
    info.geometry = geometry;
    info.primary = primary;
    return info;
}

} // namespace

TEST(FakeDisplayService, ReportsScriptedDisplaysAndAnnouncesEveryChange)
{
    FakeDisplayService service;
    QSignalSpy changed(&service, &DisplayService::displaysChanged);

    const DisplayInfo left = display(11, QStringLiteral("DP-1"), QRect(0, 0, 2560, 1440), true);
    const DisplayInfo right = display(22, QStringLiteral("HDMI-1"), QRect(2560, 0, 1920, 1080));
    service.setDisplays({ left });
    service.addDisplay(right);
    EXPECT_EQ(service.displays(), (QList<DisplayInfo> { left, right }));
    EXPECT_EQ(service.mainDisplay(), left);
    EXPECT_EQ(changed.count(), 2);

    EXPECT_FALSE(service.removeDisplay(99));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(service.removeDisplay(11));
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(service.displays(), QList<DisplayInfo> { right });
    EXPECT_FALSE(service.mainDisplay().has_value());
}

TEST(FakeDisplayService, MapsScreensByGeometryWhenNoNameMatches)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    FakeDisplayService service;

    service.setDisplays({ display(3, QStringLiteral("other"), screen->geometry()) });
    ASSERT_TRUE(service.displayForScreen(screen).has_value());
    EXPECT_EQ(service.displayForScreen(screen)->id, 3u);

    service.setDisplays({ display(4, QStringLiteral("other"), screen->geometry().translated(1, 0)) });
    EXPECT_FALSE(service.displayForScreen(screen).has_value());
    EXPECT_FALSE(service.displayForScreen(nullptr).has_value());
}

// Qt names its X11 screens (the offscreen platform does not).
TEST(FakeDisplayServiceX11, NameWinsOverTheSameGeometry)
{
    QUORLIN_REQUIRE_X11();
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_FALSE(screen->name().isEmpty());
    FakeDisplayService service;
    service.setDisplays({ display(1, QStringLiteral("elsewhere"), screen->geometry()),
        display(2, screen->name(), QRect(5000, 0, 10, 10)) });
    ASSERT_TRUE(service.displayForScreen(screen).has_value());
    EXPECT_EQ(service.displayForScreen(screen)->id, 2u);
}
