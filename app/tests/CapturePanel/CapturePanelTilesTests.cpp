#include "CapturePanelTestSupport.h"

#include "MemoryCapturePanelSettings.h"
#include <QuorlinApp/CapturePanel/CapturePanelCardShell.h>
#include <QuorlinApp/CapturePanel/CapturePanelDesign.h>
#include <QuorlinApp/CapturePanel/CapturePanelHoverCard.h>
#include <QuorlinApp/CapturePanel/CapturePanelView.h>
#include <QuorlinApp/CapturePanel/CaptureToolContent.h>
#include <QuorlinApp/CapturePanel/FittedText.h>
#include <QuorlinApp/CapturePanel/IconTileButton.h>
#include <QuorlinApp/CapturePanel/LectureOverlayToolsMenu.h>
#include <QuorlinApp/CapturePanel/LectureToolContent.h>
#include <QuorlinCore/Design/QuorlinPalette.h>
#include <QuorlinCore/Localization/AppLanguage.h>

#include <gtest/gtest.h>

#include <QTest>

namespace {

// The panel's closures, each counting its calls under its name.
struct RecordedActions {
    QStringList calls;

    CapturePanelActions actions()
    {
        CapturePanelActions a;
        const auto record = [this](const char* name) { return [this, name] { calls << QString::fromLatin1(name); }; };
        a.captureArea = record("captureArea");
        a.captureFull = record("captureFull");
        a.captureWindow = record("captureWindow");
        a.captureScroll = record("captureScroll");
        a.toggleLecturePresentation = record("toggleLecturePresentation");
        a.toggleMode = [this](OverlayMode mode) { calls << QStringLiteral("toggleMode:") + rawValue(mode); };
        a.openPreferences = record("openPreferences");
        a.showContextMenu = record("showContextMenu");
        a.quit = record("quit");
        return a;
    }
};

} // namespace

TEST(CapturePanelTiles, EachTileCallsItsClosureExactlyOncePerClick)
{
    PanelEditionScope edition(QStringLiteral("combo"));
    MemoryCapturePanelSettings settings;
    RecordedActions recorded;
    CapturePanelView view(settings, recorded.actions(), {});
    view.resize(CapturePanelView::panelWidth, CapturePanelView::panelHeight);
    view.show();

    const struct {
        const char* tile;
        const char* call;
    } cases[] = {
        { "SpotlightTile", "toggleMode:spotlight" },
        { "ZoomTile", "toggleMode:zoom" },
        { "DrawTile", "toggleMode:draw" },
        { "PresentationTile", "toggleLecturePresentation" },
        { "AreaTile", "captureArea" },
        { "WindowTile", "captureWindow" },
        { "FullTile", "captureFull" },
        { "ScrollTile", "captureScroll" },
    };
    for (const auto& c : cases) {
        auto* tile = view.findChild<IconTileButton*>(QString::fromLatin1(c.tile));
        ASSERT_NE(tile, nullptr) << c.tile;
        recorded.calls.clear();
        QTest::mouseClick(tile, Qt::LeftButton, Qt::NoModifier, tile->rect().center());
        EXPECT_EQ(recorded.calls, QStringList { QString::fromLatin1(c.call) }) << c.tile;
    }

    // A mode tile passes its mode whether that mode is on or not.
    settings.setMode(OverlayMode::zoom);
    recorded.calls.clear();
    QTest::mouseClick(view.lectureToolContent()->zoomTile(), Qt::LeftButton);
    EXPECT_EQ(recorded.calls, QStringList { "toggleMode:zoom" });
}

TEST(CapturePanelTiles, APressDraggedOutKeepsThePressedLookAndDoesNotClick)
{
    int clicks = 0;
    IconTileButton tile(QStringLiteral("Area"), { "Alt", "Shift", "4" }, QuorlinPalette::captureTileArea(), false,
        nullptr, [&] { ++clicks; });
    tile.resize(84, IconTileButton::tileHeight);
    tile.show();
    QTest::mousePress(&tile, Qt::LeftButton, Qt::NoModifier, tile.rect().center());
    EXPECT_TRUE(tile.pressedState());
    QMouseEvent away(QEvent::MouseMove, QPointF(300, 300), tile.mapToGlobal(QPointF(300, 300)), Qt::NoButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&tile, &away);
    EXPECT_TRUE(tile.pressedState());
    // Pressed, inactive: the icon box takes the active look, the tile keeps its own.
    EXPECT_EQ(tile.iconBoxFill(), CapturePanelDesign::withOpacity(QuorlinPalette::captureTileArea(), 0.24));
    EXPECT_EQ(tile.iconColor(), QColor(Qt::white));
    EXPECT_EQ(tile.tileFill(), CapturePanelDesign::panel2());
    EXPECT_DOUBLE_EQ(tile.tileScale(), 0.97);
    EXPECT_DOUBLE_EQ(tile.iconBoxScale(), 0.96);
    QTest::mouseRelease(&tile, Qt::LeftButton, Qt::NoModifier, QPoint(300, 300));
    EXPECT_FALSE(tile.pressedState());
    EXPECT_EQ(clicks, 0);
}

TEST(CapturePanelTiles, TheLitTileFollowsTheModeWithItsLookAndHoverTexts)
{
    PanelEditionScope edition(QStringLiteral("combo"));
    MemoryCapturePanelSettings settings;
    CapturePanelActions actions;
    LectureToolContent lecture(settings, actions);
    const QList<IconTileButton*> tiles = lecture.tiles();
    const QString opening = QStringLiteral("Open the presenter workspace. Load the slide deck from inside.");

    const struct {
        OverlayMode mode;
        int lit; // index of the lit tile, -1 for none
        QString presentationText;
    } cases[] = {
        { OverlayMode::none, -1, opening },
        { OverlayMode::spotlight, 0, opening },
        { OverlayMode::zoom, 1, opening },
        { OverlayMode::draw, 2, opening },
        { OverlayMode::presentation, 3, QStringLiteral("Exit presentation mode.") },
    };
    for (const auto& c : cases) {
        settings.setMode(c.mode);
        for (int i = 0; i < tiles.size(); ++i) {
            const bool lit = i == c.lit;
            EXPECT_EQ(tiles[i]->active(), lit) << rawValue(c.mode).toStdString() << " tile " << i;
            const QColor tint = tiles[i]->tint();
            EXPECT_EQ(
                tiles[i]->tileFill(), lit ? CapturePanelDesign::withOpacity(tint, 0.14) : CapturePanelDesign::panel2());
            EXPECT_EQ(
                tiles[i]->tileStroke(), lit ? CapturePanelDesign::withOpacity(tint, 0.42) : CapturePanelDesign::line());
            EXPECT_EQ(tiles[i]->iconColor(), lit ? QColor(Qt::white) : tint);
        }
        EXPECT_EQ(lecture.presentationTile()->pulsing(), c.mode == OverlayMode::presentation);
        const auto card = CapturePanelHoverCard::content(lecture.presentationTile());
        ASSERT_TRUE(card.has_value());
        EXPECT_EQ(card->title, QStringLiteral("Present"));
        EXPECT_EQ(card->description, c.presentationText);
        EXPECT_EQ(card->shortcut, (QStringList { "Ctrl", "Shift", "P" }));
    }

    // A lit tile under the pointer keeps the lit fill.
    settings.setMode(OverlayMode::draw);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(lecture.drawTile(), &enter);
    EXPECT_TRUE(lecture.drawTile()->hoverState());
    EXPECT_EQ(lecture.drawTile()->tileFill(), CapturePanelDesign::withOpacity(QuorlinPalette::subToolDraw(), 0.14));
    QApplication::sendEvent(lecture.spotlightTile(), &enter);
    EXPECT_EQ(lecture.spotlightTile()->tileFill(), CapturePanelDesign::panel3());
}

TEST(CapturePanelTiles, TilesCarryTheirCaptionsKeyCapsAndDescriptions)
{
    MemoryCapturePanelSettings settings;
    CapturePanelActions actions;
    LectureToolContent lecture(settings, actions);
    CaptureToolContent capture(actions);
    const struct {
        IconTileButton* tile;
        QString title;
        QStringList keys;
        QString description;
        QColor tint;
    } cases[] = {
        { lecture.spotlightTile(), "Spotlight", { "Ctrl", "Shift", "S" },
            "Dims the screen and spotlights only the area around the cursor.", QuorlinPalette::subToolSpotlight() },
        { lecture.zoomTile(), "Zoom", { "Ctrl", "Shift", "Z" },
            "Live magnifier that zooms the area around your cursor.", QuorlinPalette::subToolZoom() },
        { lecture.drawTile(), "Create", { "Ctrl", "Shift", "D" },
            "Create screen lessons with annotations, highlights, and recording.", QuorlinPalette::subToolDraw() },
        { capture.areaTile(), "Area", { "Alt", "Shift", "4" },
            "Select a region of the screen and save as a screenshot.", QuorlinPalette::captureTileArea() },
        { capture.windowTile(), "Window", { "Alt", "Shift", "W" },
            "Choose an app window from a list and save only that window as a screenshot.",
            CapturePanelDesign::accentViolet() },
        { capture.fullTile(), "Full", { "Alt", "Shift", "3" },
            "Click, then choose the display to capture. The hotkey captures the display under the mouse immediately.",
            QuorlinPalette::captureTileFull() },
        { capture.scrollTile(), "Scroll", { "Alt", "Shift", "5" }, "Stitch a scrollable area into one long screenshot.",
            QuorlinPalette::captureTileScroll() },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.tile->title(), c.title);
        EXPECT_EQ(c.tile->shortcutKeys(), c.keys) << qPrintable(c.title);
        EXPECT_EQ(c.tile->tint(), c.tint) << qPrintable(c.title);
        EXPECT_FALSE(c.tile->active());
        const auto card = CapturePanelHoverCard::content(c.tile);
        ASSERT_TRUE(card.has_value()) << qPrintable(c.title);
        EXPECT_EQ(*card, (CapturePanelHoverCard::Content { c.title, c.description, c.keys }));
    }
}

TEST(CapturePanelTiles, ThePanelsTextsFollowTheLanguageEachTimeItAppears)
{
    PanelEditionScope edition(QStringLiteral("combo"));
    MemoryCapturePanelSettings settings;
    CapturePanelView view(settings, {}, {});
    EXPECT_EQ(view.captureToolContent()->areaTile()->title(), QStringLiteral("Area"));
    setPreferredAppLanguage(AppLanguage::korean);
    view.appear();
    EXPECT_EQ(view.captureToolContent()->areaTile()->title(), QStringLiteral("영역"));
    EXPECT_EQ(view.lectureToolContent()->drawTile()->title(), QStringLiteral("강의제작"));
    EXPECT_EQ(view.dashboardCard(CapturePanelCardID::recent)->titleText(), QStringLiteral("최근 캡처 & 녹화"));
    EXPECT_EQ(CapturePanelHoverCard::content(view.lectureOverlayToolsMenu())->title, QStringLiteral("강의 효과"));
    setPreferredAppLanguage(AppLanguage::english);
}

// A tile title too long for its tile even shrunk takes two lines, broken nearest its middle; what
// fits, shrunk or not, or cannot be broken, stays on one line.
TEST(CapturePanelTiles, TitlesTooLongForTheirTileTakeTwoLines)
{
    const QFont font = CapturePanelDesign::font(12, QFont::Bold);
    const qreal fullWidth = QFontMetricsF(font).horizontalAdvance(QStringLiteral("Screen Recording"));
    const struct {
        const char* text;
        qreal width;
        QStringList lines;
    } cases[] = {
        { "Screen Recording", fullWidth + 1, { "Screen Recording" } },
        { "Screen Recording", fullWidth * 0.8, { "Screen Recording" } }, // shrinking is enough
        { "Screen Recording", fullWidth * 0.5, { "Screen", "Recording" } },
        { "Recent Captures & Recordings", fullWidth * 0.5, { "Recent Captures", "& Recordings" } },
        { "Webcamrecording", 20, { "Webcamrecording" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QStringList lines = FittedText::lines(font, QString::fromUtf8(c.text), c.width, 0.74);
        EXPECT_EQ(lines, c.lines);
    }
}
