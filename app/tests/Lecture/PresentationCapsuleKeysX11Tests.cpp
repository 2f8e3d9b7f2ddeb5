// The presenter's tool capsule in the running application on two monitors: the tool keys resize
// its panel keeping its place, also in a second presentation after the monitors were set up again,
// the widest tray wraps to stay on the 960-point display, and a colour picked in its tray is the
// colour the presenter then draws with.
#include <QuorlinApp/App/AppDelegate.h>
#include <QuorlinApp/Lecture/PresentationController.h>
#include <QuorlinApp/Presentation/PresentationChromeWindow.h>
#include <QuorlinApp/Presentation/PresentationModeWindow.h>
#include <QuorlinApp/Presentation/ToolCapsule/PresentationPropertyTray.h>
#include <QuorlinApp/Presentation/ToolCapsule/PresentationToolCapsule.h>
#include <QuorlinApp/Presentation/ToolCapsule/PresentationToolCapsuleView.h>
#include <QuorlinApp/Settings/AppSettings.h>

#include <QuorlinCore/Design/QuorlinPalette.h>
#include <QuorlinCore/Localization/AppLanguage.h>

#include "SplitMonitors.h"
#include "TestEnvironment.h"
#include "X11Keycodes.h"
#include "X11TestInput.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>

namespace {

using namespace X11Test::Keycodes;

bool clickCapsuleAt(const QPoint& global)
{
    if (!X11Test::movePointerTo(global.x(), global.y()))
        return false;
    QTest::qWait(60);
    return X11Test::clickButton(1);
}

bool dragAcross(const QPoint& from, const QPoint& to)
{
    if (!X11Test::movePointerTo(from.x(), from.y()))
        return false;
    QTest::qWait(60);
    if (!X11Test::pressButton(1))
        return false;
    for (int step = 1; step <= 16; ++step) {
        const QPoint p = from + (to - from) * step / 16;
        X11Test::movePointerTo(p.x(), p.y());
        QTest::qWait(15);
    }
    return X11Test::releaseButton(1);
}

// How many points along the segment have a pixel of the colour within 3 pixels across.
int pointsShowing(const QImage& shot, const QPoint& from, const QPoint& to, const QColor& colour)
{
    int found = 0;
    for (int i = 2; i <= 14; ++i) {
        const QPoint p = from + (to - from) * i / 16;
        bool hit = false;
        for (int dy = -3; dy <= 3 && !hit; ++dy)
            hit = X11Test::colourNear(shot.pixel(p.x(), p.y() + dy), colour, 40);
        found += hit ? 1 : 0;
    }
    return found;
}

} // namespace

TEST(PresenterToolCapsuleX11, ToolKeysResizeThePanelAndTheTraysColourDrawsOnTheStage)
{
    QUORLIN_REQUIRE_X11();
    ASSERT_EQ(QGuiApplication::screens().size(), 1);
    setPreferredAppLanguage(AppLanguage::english);
    AppDelegate delegate;
    delegate.applicationDidFinishLaunching();
    AppSettings& settings = *delegate.settings();
    settings.setLectureTheme(LectureTheme::blackboard);
    settings.setDrawOpacity(1.0);

    PresentationController& presentation = delegate.presentation();
    const QColor green = QuorlinPalette::drawingColorPalette().at(4).color;
    const QColor red = QuorlinPalette::drawingColorPalette().at(1).color;
    for (int round = 0; round < 2; ++round) {
        // The monitors are set up again for each presentation, as after a projector was unplugged
        // and plugged in again: the second presentation meets screens Qt made anew.
        setPreferredAppLanguage(round == 0 ? AppLanguage::english : AppLanguage::korean);
        X11Test::SplitMonitors split(round == 0 ? QStringLiteral("CAPSULE") : QStringLiteral("CAPSULE2"));
        ASSERT_TRUE(split.isSet());
        ASSERT_TRUE(QuorlinTest::waitUntil([] { return QGuiApplication::screens().size() == 2; }));
        settings.setDrawTool(DrawingTool::brush);
        // As from the panel's tile: every panel starts at its default place.
        presentation.toggleLecturePresentationFromPanel();
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return presentation.presentationModeWindow() != nullptr; }));
        PresentationModeWindow* stage = presentation.presentationModeWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(stage, QuorlinTest::loadedMachineCeilingMs));
        PresentationChromeWindow* panel = presentation.chromeWindow(PresentationChromeSlot::toolCapsule);
        ASSERT_NE(panel, nullptr);
        auto* view = panel->findChild<PresentationToolCapsuleView*>();
        ASSERT_NE(view, nullptr);
        // The 1200-wide panel narrows to the 960-point display, 8 points in from either edge.
        const int panelWidth = stage->width() - 16;
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            return panel->isVisible() && panel->size() == QSize(panelWidth, 122);
        })) << panel->width()
            << "x" << panel->height();

        // Alt+E picks the eraser: the tray goes and the panel shrinks keeping its top centre;
        // Alt+P brings the pen and the tray back. Twice, as a presenter switches back and forth.
        // The panel settles at its place first (a re-anchoring may follow its showing).
        QRect settled = panel->geometry();
        QElapsedTimer still;
        still.start();
        EXPECT_TRUE(QuorlinTest::waitUntil([&] {
            if (panel->geometry() != settled) {
                settled = panel->geometry();
                still.restart();
            }
            return still.elapsed() >= 400;
        })) << "the panel kept moving";
        const QPoint topCentre(panel->geometry().center().x(), panel->geometry().top());
        // On the 960-point control display the panel stays inside it, and the capsule and its tray
        // keep clear of the right capsule.
        const QRect display = stage->geometry();
        EXPECT_TRUE(display.contains(panel->geometry())) << round;
        PresentationChromeWindow* right = presentation.chromeWindow(PresentationChromeSlot::rightCapsule);
        ASSERT_NE(right, nullptr);
        const QRect capsuleArea(view->capsule()->mapToGlobal(QPoint(0, 0)), view->capsule()->size());
        const QRect trayArea(view->tray()->mapToGlobal(QPoint(0, 0)), view->tray()->size());
        EXPECT_FALSE(capsuleArea.united(trayArea).intersects(right->geometry()))
            << round << ": right capsule at " << right->geometry().x() << "," << right->geometry().y();
        for (int press = 0; press < 2; ++press) {
            ASSERT_TRUE(X11Test::typeKeyCombination({ altKey }, eKey));
            ASSERT_TRUE(QuorlinTest::waitUntil([&] { return panel->size() == QSize(panelWidth, 64); }))
                << round << press << ": " << panel->width() << "x" << panel->height();
            EXPECT_EQ(settings.drawTool(), DrawingTool::eraser);
            EXPECT_EQ(QPoint(panel->geometry().center().x(), panel->geometry().top()), topCentre)
                << topCentre.x() << "," << topCentre.y();
            ASSERT_TRUE(X11Test::typeKeyCombination({ altKey }, pKey));
            ASSERT_TRUE(QuorlinTest::waitUntil([&] { return panel->size() == QSize(panelWidth, 122); }))
                << round << press << ": " << panel->width() << "x" << panel->height();
            EXPECT_EQ(settings.drawTool(), DrawingTool::brush);
        }

        // Alt+R picks the rectangle, whose tray (the widest) wraps into rows on this display: the
        // panel grows to the tray's report and the whole tray stays on the display. The second
        // round reads Korean.
        ASSERT_TRUE(X11Test::typeKeyCombination({ altKey }, rKey));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            return settings.drawTool() == DrawingTool::rect && view->tray()->isVisible()
                && view->tray()->item(QStringLiteral("menu.corner"))
                && panel->size() == QSize(panelWidth, view->preferredSize().height());
        })) << round
            << ": " << panel->width() << "x" << panel->height();
        {
            // Wrapped exactly when the one row would not fit.
            PresentationPropertyTray oneRow(settings);
            EXPECT_EQ(view->tray()->rowCount() > 1, oneRow.width() > panelWidth)
                << round << ": one row " << oneRow.width() << " in " << panelWidth;
        }
        {
            const QRect wrappedTray(view->tray()->mapToGlobal(QPoint(0, 0)), view->tray()->size());
            EXPECT_TRUE(display.contains(wrappedTray))
                << round << ": tray " << wrappedTray.left() << ".." << wrappedTray.right() << " on " << display.left()
                << ".." << display.right();
            EXPECT_TRUE(panel->geometry().contains(wrappedTray)) << round;
            EXPECT_TRUE(display.contains(panel->geometry())) << round;
            EXPECT_EQ(QPoint(panel->geometry().center().x(), panel->geometry().top()), topCentre) << round;
            QTest::qWait(100);
            QGuiApplication::primaryScreen()->grabWindow(0).save(
                QStringLiteral(QUORLIN_BINARY_DIR "/presenter-tool-capsule-wrapped-tray-x11-%1.png").arg(round));
        }
        ASSERT_TRUE(X11Test::typeKeyCombination({ altKey }, pKey));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return panel->size() == QSize(panelWidth, 122); }))
            << round << ": " << panel->width() << "x" << panel->height();

        // The tray's swatch picks the colour the next stroke on the stage is drawn in.
        const QColor colour = round == 0 ? green : red;
        const QString swatch = round == 0 ? QStringLiteral("swatch.5") : QStringLiteral("swatch.2");
        const auto swatchRect = view->tray()->itemRect(swatch);
        ASSERT_TRUE(swatchRect.has_value());
        ASSERT_TRUE(clickCapsuleAt(view->tray()->mapToGlobal(swatchRect->center().toPoint())));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return settings.drawColor() == colour; })) << round;

        const QRect stageFrame = stage->geometry();
        const QPoint from = stageFrame.center() + QPoint(-220, 40 + 60 * round);
        const QPoint to = stageFrame.center() + QPoint(220, 40 + 60 * round);
        ASSERT_TRUE(dragAcross(from, to));
        X11Test::movePointerTo(stageFrame.left() + 20, stageFrame.bottom() - 20);
        QImage shot;
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
            return pointsShowing(shot, from, to, colour) >= 10;
        })) << round
            << ": " << pointsShowing(shot, from, to, colour);
        shot.save(QStringLiteral(QUORLIN_BINARY_DIR "/presenter-tool-capsule-x11-%1.png").arg(round));

        // The panel is wider than the capsule and its tray: its clear ends let the pen through
        // to the stage below.
        const QRect capsuleFrame(view->capsule()->mapToGlobal(QPoint(0, 0)), view->capsule()->size());
        const QRect trayFrame(view->tray()->mapToGlobal(QPoint(0, 0)), view->tray()->size());
        const int clearRight = std::min(capsuleFrame.left(), trayFrame.left()) - 12;
        const int clearLeft = std::max(panel->geometry().left(), stageFrame.left()) + 12;
        ASSERT_GT(clearRight - clearLeft, 40);
        const QPoint throughFrom(clearLeft, trayFrame.center().y());
        const QPoint throughTo(clearRight, trayFrame.center().y());
        ASSERT_TRUE(dragAcross(throughFrom, throughTo));
        X11Test::movePointerTo(stageFrame.left() + 20, stageFrame.bottom() - 20);
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
            return pointsShowing(shot, throughFrom, throughTo, colour) >= 10;
        })) << round
            << ": " << pointsShowing(shot, throughFrom, throughTo, colour);

        settings.setMode(OverlayMode::none);
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return presentation.presentationModeWindow() == nullptr; }));
        split.join();
    }
    delegate.applicationWillTerminate();
    setPreferredAppLanguage(AppLanguage::english);
}
