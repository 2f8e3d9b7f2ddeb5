#include <QuorlinPlatform/Screens/LinuxDisplayService.h>

#include <SplitMonitors.h>
#include <TestEnvironment.h>

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMap>
#include <QScreen>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

namespace {

// Checks that every QScreen maps to its own, non-zero display with Qt's geometry; returns the ids
// by screen name.
QMap<QString, quint32> expectEveryScreenMapped(DisplayService& service)
{
    QMap<QString, quint32> ids;
    for (QScreen* screen : QGuiApplication::screens()) {
        const auto display = service.displayForScreen(screen);
        EXPECT_TRUE(display.has_value()) << qPrintable(screen->name());
        if (!display)
            continue;
        EXPECT_NE(display->id, 0u);
        EXPECT_EQ(display->name, screen->name());
        EXPECT_EQ(display->geometry, screen->geometry());
        EXPECT_EQ(display->primary, screen == QGuiApplication::primaryScreen()) << qPrintable(screen->name());
        ids.insert(screen->name(), display->id);
    }
    const QList<quint32> values = ids.values();
    EXPECT_EQ(QSet<quint32>(values.begin(), values.end()).size(), values.size()) << "identifiers repeat";
    return ids;
}

} // namespace

TEST(LinuxDisplayServiceX11, EveryScreenMapsToItsDisplay)
{
    QUORLIN_REQUIRE_X11();
    LinuxDisplayService service;
    ASSERT_TRUE(service.isConnected());
    const QList<DisplayInfo> displays = service.displays();
    ASSERT_EQ(displays.size(), QGuiApplication::screens().size());
    EXPECT_EQ(std::count_if(displays.begin(), displays.end(), [](const DisplayInfo& d) { return d.primary; }), 1);
    expectEveryScreenMapped(service);
    EXPECT_EQ(service.mainDisplay()->name, QGuiApplication::primaryScreen()->name());
}

TEST(LinuxDisplayServiceX11, IdentifiersSurviveAReadAgainAndAReconnect)
{
    QUORLIN_REQUIRE_X11();
    QList<quint32> first;
    {
        LinuxDisplayService service;
        for (const DisplayInfo& display : service.displays())
            first.append(display.id);
    }
    ASSERT_FALSE(first.isEmpty());
    LinuxDisplayService reconnected;
    QList<quint32> second;
    for (const DisplayInfo& display : reconnected.displays())
        second.append(display.id);
    EXPECT_EQ(first, second);
}

TEST(LinuxDisplayServiceX11, SplitMonitorsGetTwoIdentifiersAndTheWholeScreenGetsItsOwnBack)
{
    QUORLIN_REQUIRE_X11();
    ASSERT_EQ(QGuiApplication::screens().size(), 1);
    LinuxDisplayService service;
    const auto whole = service.displayForScreen(QGuiApplication::primaryScreen());
    ASSERT_TRUE(whole.has_value());
    const quint32 wholeID = whole->id;
    QSignalSpy changed(&service, &DisplayService::displaysChanged);

    {
        X11Test::SplitMonitors split(QStringLiteral("QTEST"));
        ASSERT_TRUE(split.isSet());
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return QGuiApplication::screens().size() == 2; }))
            << "QGuiApplication::screens().size()";
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return changed.count() > 0; }));

        const QMap<QString, quint32> ids = expectEveryScreenMapped(service);
        EXPECT_EQ(ids.size(), 2);
        EXPECT_FALSE(ids.values().contains(wholeID));
        EXPECT_TRUE(ids.contains(QStringLiteral("QTEST-LEFT")));
        EXPECT_TRUE(ids.contains(QStringLiteral("QTEST-RIGHT")));
        changed.clear();
    }

    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return changed.count() > 0; }));
    EXPECT_EQ(expectEveryScreenMapped(service).value(QGuiApplication::primaryScreen()->name()), wholeID);
}

TEST(LinuxDisplayServiceX11, FollowsTheServerWithoutQtsHelp)
{
    QUORLIN_REQUIRE_X11();
    LinuxDisplayService service;
    ASSERT_EQ(service.displays().size(), 1);
    // Only the service's own X connection can report the change now.
    QObject::disconnect(qGuiApp, nullptr, &service, nullptr);
    QSignalSpy changed(&service, &DisplayService::displaysChanged);

    {
        X11Test::SplitMonitors split(QStringLiteral("QTEST"));
        ASSERT_TRUE(split.isSet());
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return changed.count() > 0; }));
        QStringList names;
        for (const DisplayInfo& display : service.displays())
            names.append(display.name);
        EXPECT_EQ(names, (QStringList { QStringLiteral("QTEST-LEFT"), QStringLiteral("QTEST-RIGHT") }));
        changed.clear();
    }
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return changed.count() > 0; }));
    EXPECT_EQ(service.displays().size(), 1);
}
