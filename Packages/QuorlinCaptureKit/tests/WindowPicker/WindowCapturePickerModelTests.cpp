#include "PickerTestEnvironment.h"

#include <QuorlinPlatform/Screens/FakeDisplayService.h>

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include <QStringList>

namespace {

QStringList names(const QList<WindowCapturePickerItem>& items)
{
    QStringList list;
    for (const WindowCapturePickerItem& item : items)
        list << item.displayName;
    return list;
}

struct PickerModelTest : ::testing::Test {
    PickerTestEnvironment env;
    WindowCapturePickerModel model { {}, {}, env.environment() };

    QStringList offered(const QList<DesktopWindowInfo>& windows) { return names(model.offeredItems(windows)); }
};

} // namespace

TEST_F(PickerModelTest, OffersOrdinaryWindowsOfOtherProgramsThatAreLargeEnough)
{
    using W = PickerTestEnvironment;
    struct Case {
        const char* label;
        DesktopWindowInfo window;
        bool offered;
    };
    DesktopWindowInfo dock = W::window(9, "Panel", "Dock bar");
    dock.normalLayer = false;
    DesktopWindowInfo nameless = W::window(10, "  ", "");
    DesktopWindowInfo fromProcess = W::window(11, "", "");
    fromProcess.processName = QStringLiteral("xterm");
    const Case cases[] = {
        { "80 x 60 points", W::window(1, "Editor", "a", QRect(0, 0, 800, 600)), true },
        { "79.9 points wide", W::window(2, "Editor", "b", QRect(0, 0, 799, 600)), false },
        { "59.9 points high", W::window(3, "Editor", "c", QRect(0, 0, 800, 599)), false },
        { "our own window", W::window(4, "Quorlin", "Preferences", QRect(0, 0, 800, 600), 4242), false },
        { "our tool window naming no process", W::window(0x4200001, "Quorlin", "Palette", QRect(0, 0, 800, 600), -1),
            false },
        { "a dock", dock, false },
        { "no name and no title", nameless, false },
        { "named after its process", fromProcess, true },
        { "Backstop Menubar", W::window(5, "Shell", "Backstop Menubar"), false },
        { "Wallpaper-Main", W::window(6, "Shell", "Wallpaper-Main"), false },
        { "Underbelly", W::window(7, "Shell", "Underbelly"), false },
        { "underbelly 2", W::window(8, "Shell", "underbelly 2"), true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(model.offeredItems({ c.window }).size(), c.offered ? 1 : 0) << c.label;
    EXPECT_EQ(model.offeredItems({ fromProcess }).value(0).appName, "xterm");
}

TEST_F(PickerModelTest, ScreenToolArtifactsGoByTitleAndDisplayCoverage)
{
    // Display "Left" is 192 x 108 points: 172.9 x 108 covers 90 % of it, 170.9 x 108 only 89 %.
    const QRect ninety(0, 0, 1729, 1080);
    const QRect eightyNine(0, 0, 1709, 1080);
    using W = PickerTestEnvironment;
    struct Case {
        const char* label;
        DesktopWindowInfo window;
        bool offered;
    };
    const Case cases[] = {
        { "24 hex characters", W::window(1, "Monosnap", "0123456789abcdef 0123-45"), false },
        { "23 hex characters", W::window(2, "Monosnap", "0123456789abcdef 0123-4"), true },
        { "23 hex characters over 90 %", W::window(3, "MONOSNAP", "0123456789abcdef 0123-4", ninety), false },
        { "ordinary title over 90 %", W::window(4, "Monosnap", "Notes", ninety), false },
        { "ordinary title over 89 %", W::window(5, "Monosnap", "Notes", eightyNine), true },
        { "another program over 90 %", W::window(6, "Editor", "Notes", ninety), true },
        { "untitled file manager over 90 %", W::window(7, "com.apple.finder", "", ninety), false },
        { "untitled file manager over 89 %", W::window(8, "com.apple.finder", "", eightyNine), true },
        { "titled file manager over 90 %", W::window(9, "com.apple.finder", "Documents", ninety), true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(model.offeredItems({ c.window }).size(), c.offered ? 1 : 0) << c.label;
}

TEST_F(PickerModelTest, ItemsSortByDisplayThenApplicationThenNameWithNumbersAsNumbers)
{
    using W = PickerTestEnvironment;
    const QRect right(2000, 100, 800, 600);
    EXPECT_EQ(offered({
                  W::window(1, "zeta", "On the right", right),
                  W::window(2, "Editor", "Report 10"),
                  W::window(3, "editor", "Report 9"),
                  W::window(4, "Browser", "News"),
              }),
        (QStringList { "News", "Report 9", "Report 10", "On the right" }));
}

TEST_F(PickerModelTest, SizesAndDisplaysOfItems)
{
    WindowCapturePickerItem item;
    item.frame = QRectF(0, 0, 1439.5, 899.4);
    EXPECT_EQ(item.sizeLabel(), QString::fromUtf8("1440×899"));

    const auto onRight = model.screenInfo(QRectF(200, 10, 50, 50));
    EXPECT_EQ(onRight.name, "Right");
    EXPECT_EQ(onRight.index, 1);
    EXPECT_EQ(onRight.displayID, 22u);
    // A centre on no display: the main one's name, index 0.
    const auto nowhere = model.screenInfo(QRectF(1000, 1000, 50, 50));
    EXPECT_EQ(nowhere.name, "Right");
    EXPECT_EQ(nowhere.index, 0);
    EXPECT_EQ(nowhere.displayID, 22u);
    env.state->screens.clear();
    EXPECT_EQ(model.screenInfo(QRectF(0, 0, 10, 10)).name, "Display");
}

TEST_F(PickerModelTest, SearchMatchesApplicationOrNameAndGroupsByDisplay)
{
    using W = PickerTestEnvironment;
    env.state->windows = {
        W::window(1, "Editor", "notes.txt"),
        W::window(2, "Browser", "Docs", QRect(2000, 100, 800, 600)),
        W::window(3, "Browser", "Mail"),
    };
    model.reload();
    env.run();

    const auto all = model.groups(QStringLiteral("   "));
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all.at(0).title, "Left");
    EXPECT_EQ(names(all.at(0).items), (QStringList { "Mail", "notes.txt" }));
    EXPECT_EQ(all.at(1).title, "Right");

    const auto editor = model.groups(QStringLiteral("EDITOR"));
    ASSERT_EQ(editor.size(), 1);
    EXPECT_EQ(names(editor.at(0).items), QStringList { "notes.txt" });
    EXPECT_EQ(model.groups(QStringLiteral(" docs ")).value(0).title, "Right");
    EXPECT_TRUE(model.groups(QStringLiteral("nothing like it")).isEmpty());
}

TEST_F(PickerModelTest, ALoadPublishesTheListThenThumbnailsOneAtATimeUpTo48)
{
    for (quint32 id = 1; id <= 50; ++id)
        env.state->windows.append(PickerTestEnvironment::window(id, "App", QStringLiteral("Window %1").arg(id)));
    QList<bool> loadingSeen;
    QObject::connect(&model, &WindowCapturePickerModel::isLoadingChanged, [&] { loadingSeen << model.isLoading(); });

    model.reload();
    // Nothing happens inside reload itself.
    EXPECT_FALSE(model.isLoading());
    env.run(1);
    EXPECT_EQ(loadingSeen, (QList<bool> { true, false }));
    ASSERT_EQ(model.items().size(), 50);
    // Previews are made strictly one after another, in one job.
    EXPECT_EQ(env.state->jobs.size(), 1u);
    env.run();
    EXPECT_EQ(env.state->previewed.size(), 48);
    EXPECT_FALSE(model.items().at(47).thumbnail.isNull());
    EXPECT_TRUE(model.items().at(48).thumbnail.isNull());
    EXPECT_TRUE(model.items().at(49).thumbnail.isNull());
}

TEST_F(PickerModelTest, AReloadStopsTheOldThumbnailsAndDropsPreviewsOfGoneWindows)
{
    using W = PickerTestEnvironment;
    env.state->windows = { W::window(1, "A", "one"), W::window(2, "B", "two"), W::window(3, "C", "three") };
    // The second preview is under way when the list changes and the picker reloads.
    env.state->whilePreviewing = [&](quint32 id) {
        if (id != 2)
            return;
        env.state->whilePreviewing = nullptr;
        env.state->windows = { W::window(7, "D", "seven") };
        model.reload();
    };
    model.reload();
    env.run(2); // the list and the thumbnails, stopped by the reload
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(model.items().isEmpty());
    EXPECT_TRUE(model.isLoading());
    env.run();
    ASSERT_EQ(model.items().size(), 1);
    EXPECT_EQ(model.items().at(0).id, 7u);
    EXPECT_FALSE(model.items().at(0).thumbnail.isNull());
    // Window 3 never got a preview: the old loop stopped before it.
    EXPECT_EQ(env.state->previewed, (QList<quint32> { 1, 2, 7 }));
}

TEST_F(PickerModelTest, AFailedQueryShowsItsReasonAndARetryCanSucceed)
{
    env.state->failure = QStringLiteral("The window manager does not list its windows.");
    model.reload();
    env.run();
    EXPECT_FALSE(model.isLoading());
    EXPECT_EQ(model.errorMessage().value_or(QString()), env.state->failure);
    EXPECT_TRUE(model.items().isEmpty());
    EXPECT_TRUE(env.state->previewed.isEmpty());

    env.state->failure.clear();
    env.state->windows = { PickerTestEnvironment::window(1, "Editor", "x") };
    model.reload();
    env.run();
    EXPECT_FALSE(model.errorMessage());
    EXPECT_EQ(model.items().size(), 1);
}

TEST_F(PickerModelTest, EveryWindowGetsItsThumbnailInBatchesAndAFailedOneKeepsTheSpinner)
{
    using W = PickerTestEnvironment;
    for (quint32 id = 1; id <= 6; ++id)
        env.state->windows.append(W::window(id, "App", QStringLiteral("Window %1").arg(id)));
    auto base = env.environment();
    auto preview = base.previewImage;
    // Window 3 cannot be read (it went away meanwhile).
    base.previewImage
        = [preview](const DesktopWindowInfo& window) { return window.id == 3 ? QImage() : preview(window); };
    int guiCalls = 0;
    base.onGuiThread = [&guiCalls, post = base.onGuiThread](std::function<void()> fn) {
        ++guiCalls;
        post(std::move(fn));
    };
    WindowCapturePickerModel picker({}, {}, base);
    picker.setCardThumbnailSize(QSize(18, 18));
    QList<int> told;
    QObject::connect(&picker, &WindowCapturePickerModel::thumbnailChanged, [&](int index) { told << index; });
    picker.reload();
    env.run(1);
    ASSERT_EQ(picker.items().size(), 6);
    env.run();
    // All thumbnails made while the GUI thread was busy reach it in one call.
    EXPECT_EQ(guiCalls, 1);
    EXPECT_EQ(told.size(), 5);
    for (const WindowCapturePickerItem& item : picker.items()) {
        EXPECT_EQ(item.thumbnail.isNull(), item.id == 3) << item.id;
        // The card's copy fits the card (36x20 into 18x18: 18x10), never larger.
        if (item.id != 3) {
            EXPECT_EQ(item.cardThumbnail.size(), QSize(18, 10)) << item.id;
        }
    }
}

TEST(WindowCapturePickerDisplays, TitlesAreTheMonitorsProductNamesToldApart)
{
    struct Case {
        const char* name;
        QStringList products;
        QStringList connectors;
        QStringList titles;
    };
    const Case cases[] = {
        { "product names", { "DELL U2720Q", "LG HDR 4K" }, { "DP-1", "HDMI-1" }, { "DELL U2720Q", "LG HDR 4K" } },
        { "a monitor without one keeps its connector", { "DELL U2720Q", "" }, { "DP-1", "HDMI-1" },
            { "DELL U2720Q", "HDMI-1" } },
        { "two of one model", { "DELL U2720Q", "DELL U2720Q", "LG HDR 4K" }, { "DP-1", "DP-2", "HDMI-1" },
            { "DELL U2720Q (1)", "DELL U2720Q (2)", "LG HDR 4K" } },
        { "nothing named", { "", "" }, { "", " " }, { "Display (1)", "Display (2)" } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(WindowCapturePickerModel::displayTitles(c.products, c.connectors), c.titles) << c.name;
}

// The running picker asks the platform's display adapter for the monitor under each screen.
TEST(WindowCapturePickerDisplays, TheStandardEnvironmentNamesAScreenByItsMonitor)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    auto fake = std::make_unique<FakeDisplayService>();
    DisplayInfo monitor;
    monitor.id = 7;
    monitor.name = QStringLiteral("not the screen's name");
    monitor.geometry = screen->geometry();
    monitor.primary = true;
    monitor.productName = QStringLiteral("DELL U2720Q");
    fake->setDisplays({ monitor });
    FakeDisplayService* displays = fake.get();
    DisplayService::setShared(std::move(fake));
    const QList<WindowCapturePickerModel::Screen> named = WindowCapturePickerModel::Environment::standard().screens();
    ASSERT_FALSE(named.isEmpty());
    EXPECT_EQ(named.first().name, QStringLiteral("DELL U2720Q"));
    // A monitor that names nothing leaves the connector's name (a virtual screen may have none).
    monitor.productName.clear();
    displays->setDisplays({ monitor });
    EXPECT_EQ(WindowCapturePickerModel::Environment::standard().screens().first().name,
        screen->name().isEmpty() ? QStringLiteral("Display") : screen->name());
    DisplayService::setShared(nullptr);
}
