// The slide panel's geometry and remembered choices: clamping, resizing, content heights, the
// stored frame per display and the two preferences.
#include <QuorlinLectureKit/SlidePanel/SlidePanelFrameLayout.h>
#include <QuorlinLectureKit/SlidePanel/SlidePanelPreferences.h>

#include <QuorlinCore/Defaults/UserDefaults.h>

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>

#include <limits>

namespace FrameLayout = SlidePanelFrameLayout;

namespace {

// A 1920 × 1080 display whose visible frame starts under a 32-point top panel.
const SlidePanelScreen screen { 7, QRectF(0, 32, 1920, 1048) };
constexpr qreal primaryHeight = 1080;
constexpr qreal inf = std::numeric_limits<qreal>::infinity();

struct Store {
    QTemporaryDir dir;
    UserDefaults defaults { dir.filePath(QStringLiteral("defaults.json")) };
};

} // namespace

TEST(SlidePanelFrameLayout, SizesFollowSmallVisibleFrames)
{
    const SlidePanelScreen narrow { 1, QRectF(0, 0, 200, 250) };
    EXPECT_EQ(FrameLayout::expandedMinSize(narrow), QSizeF(200, 250));
    EXPECT_EQ(FrameLayout::clampExpandedFrame(QRectF(0, 0, 100, 100), narrow).width(), 200);
    EXPECT_EQ(FrameLayout::defaultExpandedFrame(narrow).width(), 200);
    EXPECT_EQ(FrameLayout::expandedMinSize(screen), QSizeF(220, 300));
    // The collapsed bar sits 12 points inside the bottom-left corner.
    EXPECT_EQ(FrameLayout::collapsedFrame(screen), QRectF(12, 32 + 1048 - 12 - 44, 208, 44));
    // The default column runs the full height, 12 points inside.
    EXPECT_EQ(FrameLayout::defaultExpandedFrame(screen), QRectF(12, 44, 240, 1048 - 24));
}

TEST(SlidePanelFrameLayout, ClampMovesInsideAndShrinksToTheFrame)
{
    // Partly off the left and the bottom: moved inside, size kept.
    EXPECT_EQ(FrameLayout::clampExpandedFrame(QRectF(-50, 900, 240, 400), screen), QRectF(0, 1080 - 400, 240, 400));
    // Larger than the visible frame: exactly the visible frame.
    EXPECT_EQ(FrameLayout::clampExpandedFrame(QRectF(-10, 0, 4000, 3000), screen), screen.visibleFrame);
    // Too small: grown to the minimum.
    EXPECT_EQ(FrameLayout::clampExpandedFrame(QRectF(100, 100, 50, 50), screen), QRectF(100, 100, 220, 300));
}

TEST(SlidePanelFrameLayout, ResizeTable)
{
    const QRectF start(100, 200, 300, 500);
    struct Case {
        const char* name;
        int edges;
        QSizeF translation;
        QRectF expected;
    } cases[] = {
        { "left dragged far right stops at the minimum width", SlidePanelResizeEdges::left, { 1000, 0 },
            QRectF(180, 200, 220, 500) },
        { "left dragged far left stops at the frame", SlidePanelResizeEdges::left, { -1000, 0 },
            QRectF(0, 200, 400, 500) },
        { "right dragged right grows", SlidePanelResizeEdges::right, { 50, 0 }, QRectF(100, 200, 350, 500) },
        { "top dragged far up stops at the frame", SlidePanelResizeEdges::top, { 0, -1000 },
            QRectF(100, 32, 300, 668) },
        { "top dragged far down stops at the minimum height", SlidePanelResizeEdges::top, { 0, 1000 },
            QRectF(100, 400, 300, 300) },
        { "bottom moves down by dy", SlidePanelResizeEdges::bottom, { 0, 40 }, QRectF(100, 200, 300, 540) },
        { "bottom stops at the frame", SlidePanelResizeEdges::bottom, { 0, 1000 }, QRectF(100, 200, 300, 880) },
        { "top-left corner moves both", SlidePanelResizeEdges::top | SlidePanelResizeEdges::left, { -20, -30 },
            QRectF(80, 170, 320, 530) },
        { "no edges leave the frame unchanged", 0, { 300, 300 }, start },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            FrameLayout::resizedFrame(start, SlidePanelResizeEdges { c.edges }, c.translation, screen), c.expected)
            << c.name;
    }
    // An edge that is not moved keeps its place even outside the visible frame.
    const QRectF outside(-40, 200, 300, 500);
    EXPECT_EQ(
        FrameLayout::resizedFrame(outside, SlidePanelResizeEdges { SlidePanelResizeEdges::right }, { 10, 0 }, screen)
            .left(),
        -40);
}

TEST(SlidePanelFrameLayout, ContentHeights)
{
    struct Case {
        SlidePanelLayoutMode mode;
        int pages;
        bool addRow;
        qreal expected;
    } cases[] = {
        { SlidePanelLayoutMode::list, 5, false, 763 },
        { SlidePanelLayoutMode::grid, 5, false, 301 },
        { SlidePanelLayoutMode::grid, 5, true, 339 },
        { SlidePanelLayoutMode::list, 0, false, 300 },
        { SlidePanelLayoutMode::grid, 0, true, 300 },
        { SlidePanelLayoutMode::list, 1, true, 300 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FrameLayout::preferredExpandedHeight(c.mode, c.pages, c.addRow, 240), c.expected)
            << rawValue(c.mode).toStdString() << " " << c.pages << " " << c.addRow;
    }
}

TEST(SlidePanelFrameLayout, ContentFittedFrameHangsFromItsTop)
{
    // Keeps the top edge and the left position.
    EXPECT_EQ(FrameLayout::contentFittedExpandedFrame(
                  screen, QRectF(50, 100, 240, 900), SlidePanelLayoutMode::grid, 5, false),
        QRectF(50, 100, 240, 301));
    // Pushed up when it would reach below the visible frame.
    EXPECT_EQ(FrameLayout::contentFittedExpandedFrame(
                  screen, QRectF(50, 900, 240, 100), SlidePanelLayoutMode::list, 5, false),
        QRectF(50, 1080 - 763, 240, 763));
    // A top edge that is not a number: 12 points under the top of the visible frame.
    EXPECT_EQ(FrameLayout::contentFittedExpandedFrame(
                  screen, QRectF(50, -inf, 240, 500), SlidePanelLayoutMode::list, 5, false)
                  .top(),
        32 + 12);
}

TEST(SlidePanelFrameLayout, SavedFramesPerDisplay)
{
    Store store;
    const QString key = QStringLiteral("slidePanel.expandedFrame.7");
    struct Case {
        const char* name;
        QVariant stored;
        std::optional<QRectF> expectedYUp;
    } cases[] = {
        { "four numbers", QVariantList { 10, 20, 240, 500 }, QRectF(10, 20, 240, 500) },
        { "three numbers", QVariantList { 10, 20, 240 }, std::nullopt },
        { "a string among four", QVariantList { 10, QStringLiteral("20"), 240, 500 }, std::nullopt },
        { "five elements", QVariantList { 10, 20, 240, 500, 1 }, std::nullopt },
        { "a string", QStringLiteral("[10, 20, 240, 500]"), std::nullopt },
        { "nothing", QVariant(), std::nullopt },
    };
    for (const Case& c : cases) {
        if (c.stored.isValid())
            store.defaults.setValue(key, c.stored);
        else
            store.defaults.remove(key);
        const auto loaded = FrameLayout::loadSavedExpandedFrame(screen, store.defaults, primaryHeight);
        ASSERT_EQ(loaded.has_value(), c.expectedYUp.has_value()) << c.name;
        if (loaded) {
            // Stored y-up: the frame's bottom is 20 above the primary screen's bottom.
            EXPECT_EQ(*loaded, QRectF(10, primaryHeight - 20 - 500, 240, 500)) << c.name;
        }
    }

    // A frame saved on one display round-trips and stays y-up on disk; other displays see none.
    const QRectF frame(30, 100, 260, 600);
    FrameLayout::saveExpandedFrame(frame, screen, store.defaults, primaryHeight);
    EXPECT_EQ(store.defaults.value(key).toList(), (QVariantList { 30.0, 380.0, 260.0, 600.0 }));
    EXPECT_EQ(FrameLayout::loadSavedExpandedFrame(screen, store.defaults, primaryHeight), frame);
    EXPECT_FALSE(FrameLayout::loadSavedExpandedFrame(
        SlidePanelScreen { 8, screen.visibleFrame }, store.defaults, primaryHeight));
    // A saved frame with a number that is not finite reads as none.
    FrameLayout::saveExpandedFrame(QRectF(30, 100, inf, 600), screen, store.defaults, primaryHeight);
    EXPECT_FALSE(FrameLayout::loadSavedExpandedFrame(screen, store.defaults, primaryHeight));
}

TEST(SlidePanelPreferences, LoadsWithoutWritingAndStoresEveryAssignment)
{
    Store store;
    {
        const quint64 writes = UserDefaults::fileWritesSoFar();
        SlidePanelPreferences fresh(store.defaults);
        EXPECT_FALSE(fresh.collapsed());
        EXPECT_EQ(fresh.layoutModeRaw(), QStringLiteral("list"));
        EXPECT_TRUE(store.defaults.allKeys().isEmpty());
        EXPECT_EQ(UserDefaults::fileWritesSoFar(), writes);

        QSignalSpy changed(&fresh, &SlidePanelPreferences::layoutModeRawChanged);
        fresh.setLayoutModeRaw(QStringLiteral("grid"));
        EXPECT_EQ(changed.count(), 1);
        EXPECT_EQ(store.defaults.value(QStringLiteral("slidePanel.layoutMode")), QVariant(QStringLiteral("grid")));
        fresh.setCollapsed(false);
        EXPECT_EQ(store.defaults.value(QStringLiteral("slidePanel.collapsed")), QVariant(false));
    }
    // Read back; a collapsed value that is not a Boolean counts as false, an unknown mode stays.
    store.defaults.setValue(QStringLiteral("slidePanel.collapsed"), QStringLiteral("yes"));
    store.defaults.setValue(QStringLiteral("slidePanel.layoutMode"), QStringLiteral("mosaic"));
    SlidePanelPreferences again(store.defaults);
    EXPECT_FALSE(again.collapsed());
    EXPECT_EQ(again.layoutModeRaw(), QStringLiteral("mosaic"));
    EXPECT_FALSE(fromRawValue<SlidePanelLayoutMode>(again.layoutModeRaw()));
    store.defaults.setValue(QStringLiteral("slidePanel.collapsed"), true);
    EXPECT_TRUE(SlidePanelPreferences(store.defaults).collapsed());
}
