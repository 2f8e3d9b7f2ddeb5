// The presenter chrome's shared pieces: the slot and shortcut tables, the audience button's
// states, the panels' sizes and places, the saved positions, the click gate and the hit test that
// decides which clicks the stage keeps while screen control is on.
#include <QuorlinLectureKit/Chrome/PresentationChromeAnchorStore.h>
#include <QuorlinLectureKit/Chrome/PresentationChromeClickGate.h>
#include <QuorlinLectureKit/Chrome/PresentationChromeLayout.h>
#include <QuorlinLectureKit/Chrome/PresentationChromeModels.h>
#include <QuorlinLectureKit/Chrome/PresentationChromeTraySettingsProviding.h>

#include <QuorlinCore/Defaults/UserDefaults.h>

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>

namespace Layout = PresentationChromeLayout;

namespace {

struct Tray : PresentationChromeTraySettingsProviding {
    bool passThrough = false;
    DrawingTool tool = DrawingTool::brush;
    bool mousePassThroughEnabled() const override { return passThrough; }
    DrawingTool drawTool() const override { return tool; }
};

} // namespace

TEST(PresentationChromeModels, SlotsViewModesOutputStatesAndShortcuts)
{
    QStringList raw;
    for (PresentationChromeSlot slot : PresentationChromeSlots::allCases()) {
        raw << PresentationChromeSlots::rawValue(slot);
        EXPECT_EQ(PresentationChromeSlots::fromRawValue(raw.last()), slot);
    }
    EXPECT_EQ(raw, QStringList({ "toolCapsule", "rightCapsule", "thumbnailStrip", "bottomBar" }));
    for (const char* text : { "", "ToolCapsule", "toolcapsule", "bottomBar " })
        EXPECT_FALSE(PresentationChromeSlots::fromRawValue(QString::fromLatin1(text))) << text;

    const auto tool = PresentationViewMode::chrome(PresentationChromeSlot::toolCapsule);
    EXPECT_EQ(tool, PresentationViewMode::chrome(PresentationChromeSlot::toolCapsule));
    EXPECT_NE(tool, PresentationViewMode::chrome(PresentationChromeSlot::rightCapsule));
    EXPECT_NE(tool, PresentationViewMode::full());

    struct Case {
        bool active;
        quint32 presenter;
        quint32 control;
        bool canToggle;
        const char* icon;
        const char* title;
    };
    const Case cases[] = {
        { false, 5, 5, false, "display", "Need display" },
        { true, 5, 5, true, "stop.fill", "Stop presenting" },
        { false, 5, 6, true, "play.fill", "Start presenting" },
        { true, 5, 6, true, "stop.fill", "Stop presenting" },
    };
    for (const Case& c : cases) {
        const auto state = PresentationOutputControlState::forDisplays(c.active, c.presenter, c.control);
        EXPECT_EQ(state.canToggle(), c.canToggle);
        EXPECT_EQ(state.iconSystemName(), QString::fromLatin1(c.icon));
        EXPECT_EQ(state.title(), QString::fromLatin1(c.title));
        EXPECT_EQ(state.tooltip().contains(QStringLiteral("separate presentation display")), !c.canToggle);
    }

    using S = PresentationRightCapsuleShortcut;
    EXPECT_FALSE(PresentationRightCapsuleShortcuts::shortcut(12));
    EXPECT_EQ(PresentationRightCapsuleShortcuts::shortcut(46), S::toolMinimized);
    EXPECT_EQ(PresentationRightCapsuleShortcuts::shortcut(14), S::backdropTheme);
    QStringList labels;
    for (S shortcut : PresentationRightCapsuleShortcuts::allCases()) {
        EXPECT_EQ(PresentationRightCapsuleShortcuts::shortcut(PresentationRightCapsuleShortcuts::keyCode(shortcut)),
            shortcut);
        labels << PresentationRightCapsuleShortcuts::keyLabel(shortcut);
    }
    // Linux names in place of the other platform's key glyphs.
    EXPECT_EQ(labels, QStringList({ "Ctrl+E", "Ctrl+R", "Ctrl+W", "Ctrl+T", "Ctrl+M" }));
}

TEST(PresentationChromeLayout, WidthsTrayAndSizes)
{
    struct Width {
        qreal visible;
        qreal margin;
        qreal bar;
        qreal bottom;
    };
    for (const Width& c : { Width { 800, 24, 752, 660 }, Width { 1440, 36, 1368, 660 }, Width { 1920, 48, 1824, 729.6 },
             Width { 2560, 48, 2464, 985.6 } }) {
        const QRectF visible(0, 0, c.visible, 900);
        EXPECT_DOUBLE_EQ(Layout::chromeHorizontalMargin(visible), c.margin) << c.visible;
        EXPECT_DOUBLE_EQ(Layout::barWidth(visible), c.bar) << c.visible;
        EXPECT_NEAR(Layout::bottomToolWidth(visible), c.bottom, 1e-9) << c.visible;
        EXPECT_NEAR(Layout::thumbnailStripSize(visible).width(), c.bottom, 1e-9);
        EXPECT_EQ(Layout::thumbnailStripSize(visible).height(), 132);
        EXPECT_EQ(Layout::bottomChromeSize(visible).height(), 60);
    }

    EXPECT_EQ(Layout::rightCapsuleFullWidthForLabelWidth(0), 313);
    EXPECT_EQ(Layout::rightCapsuleFullWidthForLabelWidth(107), 420);
    EXPECT_EQ(Layout::rightCapsuleFullWidthForLabelWidth(150), 420);
    EXPECT_EQ(Layout::rightCapsuleFullWidth(QString()), 313);
    EXPECT_EQ(Layout::rightCapsuleWidth(true, true, QStringLiteral("Slides")), 82) << "minimized wins";
    EXPECT_EQ(Layout::rightCapsuleWidth(true, false, QStringLiteral("Slides")), 236);
    EXPECT_EQ(Layout::toolCapsuleWindowSize(true), QSizeF(1200, 122));
    EXPECT_EQ(Layout::toolCapsuleWindowSize(false), QSizeF(1200, 64));

    Tray tray;
    for (DrawingTool tool : { DrawingTool::brush, DrawingTool::text, DrawingTool::spotlightBox }) {
        tray.tool = tool;
        tray.passThrough = false;
        EXPECT_TRUE(Layout::toolCapsuleShouldShowTray(tray));
        tray.passThrough = true;
        EXPECT_FALSE(Layout::toolCapsuleShouldShowTray(tray)) << "screen control hides every tray";
    }
    tray.passThrough = false;
    for (DrawingTool tool : { DrawingTool::select, DrawingTool::eraser }) {
        tray.tool = tool;
        EXPECT_FALSE(Layout::toolCapsuleShouldShowTray(tray));
    }
}

TEST(PresentationChromeLayout, DefaultOriginsInQtCoordinatesAndClamping)
{
    // A 1920 x 1080 display with a 24-point panel at the top.
    const QRectF visible(0, 24, 1920, 1056);
    const QSizeF bar = Layout::bottomChromeSize(visible);
    const QSizeF strip = Layout::thumbnailStripSize(visible);
    EXPECT_EQ(Layout::defaultOrigin(PresentationChromeSlot::toolCapsule, visible, QSizeF(1200, 64)), QPointF(360, 48));
    EXPECT_EQ(Layout::defaultOrigin(PresentationChromeSlot::rightCapsule, visible, QSizeF(420, 64)),
        QPointF(1920 - 420 - 18, 48));
    const QPointF barOrigin = Layout::defaultOrigin(PresentationChromeSlot::bottomBar, visible, bar);
    EXPECT_NEAR(barOrigin.x(), 960 - 729.6 / 2, 1e-9);
    EXPECT_EQ(barOrigin.y(), 1080 - 18 - 60) << "18 above the bottom";
    EXPECT_EQ(Layout::defaultOrigin(PresentationChromeSlot::thumbnailStrip, visible, strip).y(), 1080 - 90 - 132)
        << "12 above the bar";
    EXPECT_EQ(Layout::bottomChromeTop(visible), 1080 - 78);
    EXPECT_EQ(Layout::thumbnailStripTop(visible), 1080 - 90 - 132);

    const QRectF narrow(0, 0, 1000, 800);
    for (qreal x : { -500.0, 0.0, 300.0, 5000.0 })
        EXPECT_EQ(Layout::clampOrigin(QPointF(x, 100), narrow, QSizeF(1200, 64)).x(), 8) << x;
    EXPECT_EQ(Layout::clampOrigin(QPointF(5000, -300), narrow, QSizeF(420, 64)), QPointF(1000 - 420 - 8, 8));
    EXPECT_EQ(Layout::clampOrigin(QPointF(100, 5000), narrow, QSizeF(420, 64)), QPointF(100, 800 - 64 - 8));
}

TEST(PresentationChromeLayout, ToolCapsuleStaysOnNarrowDisplaysAndClearOfTheRightCapsule)
{
    // Displays from a small projector to full HD, with and without a panel at the top: the tool
    // capsule panel lies inside the visible frame, and its widest content, centred in it, keeps
    // clear of the right capsule at its default place (it starts under it where the two would meet).
    const struct {
        qreal width;
        qreal top;
        bool below;
    } cases[] = {
        { 800, 0, true },
        { 960, 0, true },
        { 1024, 24, true },
        { 1280, 0, true },
        { 1366, 24, true },
        { 1920, 0, false },
        { 1920, 24, false },
        { 2560, 0, false },
    };
    for (const auto& c : cases) {
        for (const qreal left : { 0.0, 1920.0 }) {
            const QRectF visible(left, c.top, c.width, 1080 - c.top);
            const QRectF rightCapsule(Layout::defaultOrigin(PresentationChromeSlot::rightCapsule, visible,
                                          QSizeF(Layout::rightCapsuleFullWidthLimit, Layout::rightCapsulePanelHeight)),
                QSizeF(Layout::rightCapsuleFullWidthLimit, Layout::rightCapsulePanelHeight));
            EXPECT_TRUE(visible.contains(rightCapsule)) << c.width;
            EXPECT_EQ(Layout::toolCapsuleStartsBelowRightCapsule(visible), c.below) << c.width;
            for (const bool tray : { true, false }) {
                const QSizeF size = Layout::initialSize(PresentationChromeSlot::toolCapsule, visible, tray);
                const QRectF panel(Layout::defaultOrigin(PresentationChromeSlot::toolCapsule, visible, size), size);
                EXPECT_TRUE(visible.adjusted(8, 8, -8, -8).contains(panel))
                    << c.width << " tray " << tray << ": " << panel.left() << ".." << panel.right();
                EXPECT_EQ(panel.height(), tray ? 122 : 64);
                EXPECT_NEAR(panel.center().x(), visible.center().x(), 1e-9) << c.width;
                const qreal content = std::min(Layout::toolCapsuleContentWidthLimit, panel.width());
                const QRectF column(panel.center().x() - content / 2, panel.top(), content, panel.height());
                EXPECT_FALSE(column.intersects(rightCapsule)) << c.width << " tray " << tray;
                // Clamping the default place changes nothing.
                EXPECT_EQ(Layout::clampOrigin(panel.topLeft(), visible, size), panel.topLeft()) << c.width;
            }
        }
    }
    // The panel keeps its designed width wherever it fits.
    EXPECT_EQ(Layout::fitToolCapsuleSize(QSizeF(1200, 122), QRectF(0, 0, 1216, 800)), QSizeF(1200, 122));
    EXPECT_EQ(Layout::fitToolCapsuleSize(QSizeF(1200, 64), QRectF(0, 0, 960, 800)), QSizeF(944, 64));
}

class AnchorStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        store = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("defaults.json")));
        PresentationChromeAnchorStore::setDefaultsForTesting(store.get());
    }
    void TearDown() override { PresentationChromeAnchorStore::setDefaultsForTesting(nullptr); }

    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> store;
};

TEST_F(AnchorStore, KeysValuesAndAbsentPoints)
{
    using namespace PresentationChromeAnchorStore;
    saveOrigin(QPointF(1900, 1100), PresentationChromeSlot::rightCapsule, 42);
    saveToolCapsuleAnchor(QPointF(960.5, 1056), 42);
    saveOrigin(QPointF(10, 20), PresentationChromeSlot::toolCapsule, 42);
    EXPECT_EQ(store->value(QStringLiteral("presentationChrome.rightCapsule.42.originV2")).toString(),
        QStringLiteral("{1900, 1100}"));
    EXPECT_EQ(store->value(QStringLiteral("presentationChrome.toolCapsule.42.anchorV2")).toString(),
        QStringLiteral("{960.5, 1056}"));
    EXPECT_EQ(store->value(QStringLiteral("presentationChrome.toolCapsule.42.origin")).toString(),
        QStringLiteral("{10, 20}"));
    EXPECT_EQ(savedOrigin(PresentationChromeSlot::rightCapsule, 42), QPointF(1900, 1100));
    EXPECT_EQ(savedToolCapsuleAnchor(42), QPointF(960.5, 1056));
    EXPECT_FALSE(savedOrigin(PresentationChromeSlot::rightCapsule, 43)) << "another display";

    // A corner dragged exactly to (0, 0) is saved but reads as absent; so does text that does not
    // parse, or a huge value.
    saveOrigin(QPointF(0, 0), PresentationChromeSlot::rightCapsule, 42);
    EXPECT_TRUE(store->contains(QStringLiteral("presentationChrome.rightCapsule.42.originV2")));
    EXPECT_FALSE(savedOrigin(PresentationChromeSlot::rightCapsule, 42));
    for (const char* text : { "", "{1, }", "garbage", "{nan, 3}", "{1, 2, 3}" }) {
        store->setValue(QStringLiteral("presentationChrome.toolCapsule.42.anchorV2"), QString::fromLatin1(text));
        EXPECT_FALSE(savedToolCapsuleAnchor(42)) << text;
    }
    EXPECT_EQ(pointFromString(QStringLiteral("{-12.25, 3e2}")), QPointF(-12.25, 300));
    EXPECT_EQ(pointFromString(pointString(QPointF(1234.5678, -0.125))), QPointF(1234.5678, -0.125));
}

TEST_F(AnchorStore, ClearingForgetsTenKeysOfTwoDisplaysOnly)
{
    using namespace PresentationChromeAnchorStore;
    for (quint32 display : { 1u, 2u, 3u }) {
        for (const QString& key : keysForDisplay(display))
            store->setValue(key, QStringLiteral("{5, 5}"));
    }
    store->setValue(QStringLiteral("unrelated"), 1);
    EXPECT_EQ(keysForDisplay(1).size(), 5);
    clearAllSavedAnchors({ 1, 2 });
    QStringList left = store->allKeys();
    left.sort();
    QStringList expected = keysForDisplay(3);
    expected << QStringLiteral("unrelated");
    expected.sort();
    EXPECT_EQ(left, expected);
}

TEST(PresentationChromeClickGate, ClickDragAndStrayMouseUp)
{
    struct Case {
        QPointF to;
        bool dragged;
    };
    for (const Case& c : { Case { { 104, 100 }, false }, Case { { 104.01, 100 }, true }, Case { { 103, 103 }, true },
             Case { { 100, 97 }, false } }) {
        PresentationChromeClickGate gate;
        gate.noteMouseDown(QPointF(100, 100));
        gate.noteMouseDragged(QPointF(100, 101));
        gate.noteMouseDragged(c.to);
        gate.noteMouseDragged(QPointF(100, 100)); // back: once a drag, always a drag
        EXPECT_EQ(gate.consumeMouseUpIfDragged(), c.dragged) << c.to.x() << "," << c.to.y();
        EXPECT_FALSE(gate.dragStartLocation);
        EXPECT_FALSE(gate.didDragWindow);
    }
    PresentationChromeClickGate stray;
    stray.noteMouseDragged(QPointF(500, 500));
    EXPECT_FALSE(stray.consumeMouseUpIfDragged()) << "a mouse-up without a press passes";
}

TEST(PresentationMouseModeChrome, TopPaddingAndHitTest)
{
    EXPECT_EQ(PresentationMouseModeChrome::topChromePadding(0, 24), 56);
    EXPECT_EQ(PresentationMouseModeChrome::topChromePadding(0, 37), 61);
    EXPECT_EQ(PresentationMouseModeChrome::topChromePadding(0, 0), 56);

    const QSizeF bounds(1920, 1080);
    const double padding = 56;
    const double inset = 0;
    const double bottom = 729.6;
    struct Case {
        const char* name;
        QPointF point;
        bool passThrough;
        bool chrome;
    };
    const Case cases[] = {
        { "centre with screen control", { 960, 540 }, true, false },
        { "centre without", { 960, 540 }, false, false },
        { "top centre group", { 960, 80 }, true, true },
        { "top left group", { 100, 60 }, true, true },
        { "top right group", { 1800, 100 }, true, true },
        { "top band gap", { 450, 80 }, true, false },
        { "bottom bar with screen control", { 960, 1080 - 40 }, true, false },
        { "bottom bar without", { 960, 1080 - 40 }, false, true },
        { "thumbnail strip without", { 960, 1080 - 150 }, false, true },
        { "left column without", { 100, 500 }, false, true },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PresentationMouseModeChrome::containsChrome(c.point, bounds, padding, inset, bottom, c.passThrough),
            c.chrome)
            << c.name;
    }
}
