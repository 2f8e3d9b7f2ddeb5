// The presentation windows: where each chrome panel opens and how the capsules re-anchor, the
// panels' reactions to screen control and minimized tools, the keys of the stage and the panels.
#include <QuorlinApp/Presentation/PresentationChromeWindow.h>
#include <QuorlinApp/Presentation/PresentationModeWindow.h>
#include <QuorlinApp/Settings/AppSettings.h>

#include <QuorlinCore/Defaults/UserDefaults.h>
#include <QuorlinCore/Geometry/ScreenCoordinates.h>
#include <QuorlinCore/Screens/DisplayIdentity.h>
#include <QuorlinLectureKit/Chrome/PresentationChromeAnchorStore.h>

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTemporaryDir>

using Slot = PresentationChromeSlot;

TEST(PresentationChromePlacement, SavedPlacesDefaultsAndClamping)
{
    // A 2560 x 1440 main display; stored points are y-up.
    const QRectF visible(0, 0, 2560, 1440);
    const qreal primary = 1440;
    auto right = PresentationChromeWindow::initialPlacement(
        Slot::rightCapsule, visible, primary, false, std::nullopt, QPointF(1900, 1100));
    EXPECT_EQ(right.frame, QRectF(1480, 340, 420, 64));
    EXPECT_EQ(primary - right.frame.bottom(), 1036) << "origin (1480, 1036) in the stored convention";
    EXPECT_EQ(right.rightCapsuleMaxX, 1900);

    // A place saved before the displays were rearranged lies off every screen: it is clamped.
    right = PresentationChromeWindow::initialPlacement(
        Slot::rightCapsule, visible, primary, false, std::nullopt, QPointF(6000, -900));
    EXPECT_EQ(right.frame, QRectF(2560 - 420 - 8, 1440 - 64 - 8, 420, 64));

    auto tool = PresentationChromeWindow::initialPlacement(
        Slot::toolCapsule, visible, primary, true, QPointF(1000, 1400), std::nullopt);
    EXPECT_EQ(tool.frame, QRectF(400, 40, 1200, 122)) << "the top centre is the saved anchor";
    EXPECT_EQ(tool.toolCapsuleAnchor, QPointF(1000, 40));
    tool = PresentationChromeWindow::initialPlacement(
        Slot::toolCapsule, visible, primary, false, std::nullopt, QPointF(100, 1300));
    EXPECT_EQ(tool.frame, QRectF(100, 76, 1200, 64)) << "the older key held the bottom-left corner";
    EXPECT_EQ(tool.toolCapsuleAnchor, QPointF(700, 76)) << "a new size keeps the panel where it is shown";
    tool = PresentationChromeWindow::initialPlacement(
        Slot::toolCapsule, visible, primary, false, QPointF(-3000, 50), std::nullopt);
    EXPECT_EQ(tool.frame.topLeft(), QPointF(8, 1440 - 64 - 8)) << "a tool capsule off screen comes back";
    EXPECT_EQ(tool.toolCapsuleAnchor, QPointF(608, 1440 - 64 - 8))
        << "the tray's coming or going keeps the clamped place, not the saved one off screen";
    tool = PresentationChromeWindow::initialPlacement(
        Slot::toolCapsule, visible, primary, false, std::nullopt, std::nullopt);
    EXPECT_EQ(tool.frame, QRectF(680, 24, 1200, 64));
    // A 960-wide display: the panel narrows to fit and starts under the right capsule.
    tool = PresentationChromeWindow::initialPlacement(
        Slot::toolCapsule, QRectF(960, 0, 960, 1080), 1080, true, std::nullopt, std::nullopt);
    EXPECT_EQ(tool.frame, QRectF(968, 24 + 64, 944, 122));
    EXPECT_EQ(tool.toolCapsuleAnchor, QPointF(1440, 88));
    const auto trayGone = PresentationChromeWindow::toolCapsuleFrame(
        tool.frame, QSizeF(944, 64), QPointF(1440, 88), QRectF(960, 0, 960, 1080));
    ASSERT_TRUE(trayGone);
    EXPECT_EQ(*trayGone, QRectF(968, 88, 944, 64));

    const auto bar = PresentationChromeWindow::initialPlacement(
        Slot::bottomBar, visible, primary, false, QPointF(5, 5), QPointF(5, 5));
    EXPECT_EQ(bar.frame.size(), QSizeF(985.6, 60)) << "the bottom panels never take a saved place";
    EXPECT_EQ(bar.frame.top(), 1440 - 78);
}

TEST(PresentationChromePlacement, RightCapsuleWidthChangesKeepTheRightEdgeOrTheCentre)
{
    const QRectF visible(0, 0, 2560, 1440);
    QRectF frame(1480, 340, 420, 64);
    // Recording narrows it to 236 about its centre.
    auto next = PresentationChromeWindow::rightCapsuleFrame(
        frame, QSizeF(236, 64), RightCapsuleAnchorMode::midX, 1900, visible);
    ASSERT_TRUE(next);
    EXPECT_EQ(*next, QRectF(1572, 340, 236, 64));
    frame = *next;
    // Minimizing gives 82 keeping the (new) right edge.
    next = PresentationChromeWindow::rightCapsuleFrame(
        frame, QSizeF(82, 64), RightCapsuleAnchorMode::maxX, frame.right(), visible);
    ASSERT_TRUE(next);
    EXPECT_EQ(*next, QRectF(1808 - 82, 340, 82, 64));
    EXPECT_FALSE(
        PresentationChromeWindow::rightCapsuleFrame(*next, QSizeF(82, 64), RightCapsuleAnchorMode::maxX, 1808, visible))
        << "an unchanged frame is left alone";
    // The tool capsule keeps its top centre for a new size (the tray appears).
    const auto tool = PresentationChromeWindow::toolCapsuleFrame(
        QRectF(680, 24, 1200, 64), QSizeF(1200, 122), QPointF(1280, 24), visible);
    ASSERT_TRUE(tool);
    EXPECT_EQ(*tool, QRectF(680, 24, 1200, 122));
}

class PresentationWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        store = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("d.json")));
        PresentationChromeAnchorStore::setDefaultsForTesting(store.get());
        settings = std::make_unique<AppSettings>();
        settings->setMode(OverlayMode::presentation);
    }
    void TearDown() override { PresentationChromeAnchorStore::setDefaultsForTesting(nullptr); }

    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> store;
    std::unique_ptr<AppSettings> settings;
    QScreen* screen = QGuiApplication::primaryScreen();
};

TEST_F(PresentationWindows, ScreenControlTrayAndMinimizedTools)
{
    settings->setDrawTool(DrawingTool::select);
    PresentationChromeWindow tool(Slot::toolCapsule, screen, settings.get(), {});
    PresentationChromeWindow right(Slot::rightCapsule, screen, settings.get(), {});
    EXPECT_EQ(tool.height(), 64) << "no tray for the select tool";
    EXPECT_TRUE(tool.isVisible());
    const QPoint topCentre(tool.geometry().center().x(), tool.geometry().top());

    settings->setDrawTool(DrawingTool::brush);
    EXPECT_EQ(tool.height(), 122) << "the tray's band is added below";
    EXPECT_EQ(QPoint(tool.geometry().center().x(), tool.geometry().top()), topCentre);
    settings->setDrawTool(DrawingTool::eraser);
    EXPECT_EQ(tool.height(), 64) << "no band left to catch stage clicks";

    settings->setMousePassThroughEnabled(true);
    EXPECT_FALSE(tool.isVisible()) << "screen control orders the tool capsule out";
    settings->setMousePassThroughEnabled(false);
    EXPECT_TRUE(tool.isVisible());

    const qreal rightEdge = right.geometry().x() + right.geometry().width();
    settings->setLectureToolsMinimized(true);
    EXPECT_FALSE(tool.isVisible());
    EXPECT_TRUE(right.isVisible());
    EXPECT_EQ(right.width(), 82);
    EXPECT_EQ(right.geometry().x() + right.geometry().width(), rightEdge);
    settings->setLectureToolsMinimized(false);
    EXPECT_TRUE(tool.isVisible());
}

TEST_F(PresentationWindows, DraggingTheRightCapsuleSavesItsCornerUnclampedPlacementsDoNot)
{
    const quint32 display = DisplayIdentity::displayID(screen);
    PresentationChromeWindow right(Slot::rightCapsule, screen, settings.get(), {});
    EXPECT_FALSE(PresentationChromeAnchorStore::savedOrigin(Slot::rightCapsule, display))
        << "opening at the default place saves nothing";
    right.move(300, 200);
    const auto saved = PresentationChromeAnchorStore::savedOrigin(Slot::rightCapsule, display);
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, ScreenCoordinates::fromQt(QPointF(300 + right.width(), 200)));
}

TEST_F(PresentationWindows, EscapeLeavesShiftEscapeKeepsTheStage)
{
    int closes = 0;
    PresentationModeView::Callbacks callbacks;
    callbacks.onClose = [&] { ++closes; };
    PresentationModeWindow stage(screen, settings.get(), false, callbacks);
    QKeyEvent shiftEscape(QEvent::KeyPress, Qt::Key_Escape, Qt::ShiftModifier);
    QCoreApplication::sendEvent(&stage, &shiftEscape);
    EXPECT_EQ(closes, 0);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&stage, &escape);
    EXPECT_EQ(closes, 1);

    int minimizes = 0;
    callbacks.onToggleToolMinimized = [&] { ++minimizes; };
    PresentationChromeWindow panel(Slot::rightCapsule, screen, settings.get(), callbacks);
    const LectureChromeTheme theme = settings->lectureChromeTheme();
    for (const auto& [key, modifiers] :
        std::initializer_list<std::pair<Qt::Key, Qt::KeyboardModifiers>> { { Qt::Key_M, Qt::ControlModifier },
            { Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier }, { Qt::Key_T, Qt::ControlModifier },
            { Qt::Key_Escape, Qt::ControlModifier }, { Qt::Key_Escape, Qt::NoModifier } }) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(&panel, &event);
    }
    EXPECT_EQ(minimizes, 1) << "Ctrl+M alone";
    EXPECT_NE(settings->lectureChromeTheme(), theme) << "Ctrl+T switches the chrome theme";
    EXPECT_EQ(closes, 2) << "only Escape alone closes";
}
