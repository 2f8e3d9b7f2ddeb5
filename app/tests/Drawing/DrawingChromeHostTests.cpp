// The controller's shortcuts that place the drawing palette and the control bar.
#include "../Controller/LiveToolsHarness.h"

#include <QuorlinApp/Controller/DrawingToolDisplay.h>
#include <QuorlinApp/Drawing/DrawingChromeHost.h>
#include <QuorlinApp/Drawing/Toolbar/DrawingToolbarWindow.h>
#include <QuorlinApp/Drawing/UtilityBar/DrawingUtilityBarWindow.h>

#include <QuorlinCore/Geometry/ScreenCoordinates.h>

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

TEST(DrawingChromeHost, ShortcutsPlaceThePaletteAtThePointer)
{
    LiveToolsHarness harness;
    AppSettings& settings = harness.settings();
    DrawingChromeHost& chrome = harness.delegate->drawingChrome();
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect visible = screen->availableGeometry();
    const auto pointAt = [&](const QPointF& qt) { harness.pointer = ScreenCoordinates::fromQt(qt); };

    // The chrome shortcut does nothing outside draw and presentation.
    pointAt(visible.center());
    chrome.toggleDrawingToolbarChromeFromShortcut();
    EXPECT_FALSE(chrome.toolbarWindow());

    settings.setMode(OverlayMode::draw);
    harness.runDeferred();
    DrawingToolbarWindow* palette = chrome.toolbarWindow();
    ASSERT_TRUE(palette);
    ASSERT_TRUE(chrome.utilityBarWindow());
    EXPECT_TRUE(palette->isVisible());
    EXPECT_TRUE(chrome.utilityBarWindow()->isVisible());

    // Minimised, the chrome shortcut brings the palette back expanded around the pointer,
    // clamped 8 points inside the visible frame near an edge.
    chrome.toggleLectureToolsMinimized();
    EXPECT_TRUE(settings.lectureToolsMinimized());
    EXPECT_FALSE(palette->isVisible());
    EXPECT_EQ(chrome.utilityBarWindow()->width(), 96);
    pointAt(QPointF(visible.left() + 20, visible.bottom() - 20));
    chrome.toggleDrawingToolbarChromeFromShortcut();
    QCoreApplication::processEvents();
    EXPECT_FALSE(settings.lectureToolsMinimized());
    EXPECT_TRUE(palette->isVisible());
    EXPECT_EQ(palette->size(), DrawingToolbarWindow::expandedSize);
    const QRectF usable = DrawingToolbarWindow::usableVisibleRect(visible, QSizeF(970, 150), {});
    EXPECT_EQ(palette->geometry().left(), usable.left() + 8) << "not centred on the pointer: clamped";
    EXPECT_EQ(palette->geometry().bottom() + 1, visible.bottom() + 1 - 8);

    // Pressed again: compact around the pointer; again: expanded.
    pointAt(visible.center());
    chrome.toggleDrawingToolbarChromeFromShortcut();
    QCoreApplication::processEvents();
    EXPECT_EQ(palette->size(), DrawingToolbarWindow::compactSize);
    EXPECT_LE((palette->geometry().center() - visible.center()).manhattanLength(), 2);

    // The draw shortcut while compact hides the capsule on its display and brings it back to the
    // pointer; drawing goes on.
    harness.delegate->drawingToolDisplay().toggleDrawFromShortcut();
    EXPECT_FALSE(palette->isVisible());
    EXPECT_EQ(settings.mode(), OverlayMode::draw);
    pointAt(visible.center() + QPoint(100, 50));
    harness.delegate->drawingToolDisplay().toggleDrawFromShortcut();
    EXPECT_TRUE(palette->isVisible());
    EXPECT_LE((palette->geometry().center() - (visible.center() + QPoint(100, 50))).manhattanLength(), 2);
    EXPECT_EQ(settings.mode(), OverlayMode::draw);

    chrome.toggleDrawingToolbarChromeFromShortcut();
    QCoreApplication::processEvents();
    EXPECT_EQ(palette->size(), DrawingToolbarWindow::expandedSize);
    // Expanded, the draw shortcut ends drawing as before.
    harness.delegate->drawingToolDisplay().toggleDrawFromShortcut();
    EXPECT_EQ(settings.mode(), OverlayMode::none);
    EXPECT_FALSE(palette->isVisible());
    EXPECT_FALSE(chrome.utilityBarWindow()->isVisible());
}
