// The drawing palette's window: its geometry rules, its shape, hot spot and saved place, and its
// fading while idle.
#include "DrawingChromeTestSupport.h"
#include "DrawingTestSupport.h"

#include <QuorlinApp/Drawing/Toolbar/DrawingToolbarWindow.h>

#include <QuorlinCore/Defaults/UserDefaults.h>
#include <QuorlinCore/Geometry/ScreenCoordinates.h>
#include <QuorlinCore/Overlay/DrawingCanvasNotifications.h>

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

using DrawingChromeTest::clickAt;
using DrawingChromeTest::clickItemOnly;

TEST(DrawingToolbarWindowGeometry, SlotsClampingAndUsableArea)
{
    const QRectF visible(0, 0, 1920, 1080);
    const QRectF area = visible.adjusted(8, 0, -8, 0);
    EXPECT_EQ(DrawingToolbarWindow::slotCenter(area, LectureToolbarPosition::top), QPointF(960, 139));
    EXPECT_EQ(DrawingToolbarWindow::slotCenter(area, LectureToolbarPosition::bottom), QPointF(960, 1080 - 99));
    const QRectF top = DrawingToolbarWindow::frame(QSizeF(970, 150), QPointF(960, 139), area);
    EXPECT_EQ(top, QRectF(475, 64, 970, 150)) << "64 points below the top";

    struct Case {
        QSizeF size;
        QPointF center;
        QRectF area;
        QPointF origin;
    };
    const Case cases[] = {
        { { 128, 44 }, { 5, 5 }, visible, { 8, 8 } }, // pushed in from the top-left corner
        { { 128, 44 }, { 1919, 1079 }, visible, { 1920 - 128 - 8, 1080 - 44 - 8 } },
        // An area too small for the window: 8 points from its left and bottom edges.
        { { 970, 150 }, { 50, 50 }, QRectF(100, 100, 300, 100), { 108, 200 - 150 - 8 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(DrawingToolbarWindow::frame(c.size, c.center, c.area).topLeft(), c.origin) << c.center.x();

    const QSizeF capsule(128, 44);
    // A frame near the left edge pushes the area 12 points right of it; near the right edge it
    // pulls the right side in; in the middle it is ignored.
    const QRectF left = DrawingToolbarWindow::usableVisibleRect(visible, capsule, { QRectF(40, 300, 200, 400) });
    EXPECT_EQ(left.left(), 252);
    EXPECT_EQ(left.right(), 1912);
    const QRectF right = DrawingToolbarWindow::usableVisibleRect(visible, capsule, { QRectF(1700, 300, 200, 400) });
    EXPECT_EQ(right.left(), 8);
    EXPECT_EQ(right.right(), 1688);
    EXPECT_EQ(DrawingToolbarWindow::usableVisibleRect(visible, capsule, { QRectF(800, 300, 200, 400) }),
        visible.adjusted(8, 0, -8, 0));
    EXPECT_EQ(DrawingToolbarWindow::usableVisibleRect(visible, capsule, { QRectF(40, 3000, 200, 400) }),
        visible.adjusted(8, 0, -8, 0))
        << "a frame off the screen";
    // What is left narrower than 128 + 16: the whole visible frame.
    const QRectF narrow(0, 0, 400, 600);
    EXPECT_EQ(DrawingToolbarWindow::usableVisibleRect(narrow, capsule, { QRectF(10, 0, 240, 100) }), narrow);
    EXPECT_EQ(DrawingToolbarWindow::usableVisibleRect(narrow, capsule, { QRectF(10, 0, 100, 100) }).left(), 122);

    struct Compact {
        QSizeF frame;
        DrawingToolbarChromePresentation presentation;
        bool compact;
    };
    const Compact compacts[] = {
        { { 132, 40 }, DrawingToolbarChromePresentation::expanded, true }, // within 4 points
        { { 124, 48 }, DrawingToolbarChromePresentation::expanded, true },
        { { 209, 60 }, DrawingToolbarChromePresentation::compact, false }, // wider than 208
        { { 150, 85 }, DrawingToolbarChromePresentation::compact, false }, // taller than 84
        { { 150, 60 }, DrawingToolbarChromePresentation::compact, true },
        { { 150, 60 }, DrawingToolbarChromePresentation::expanded, false },
        { { 970, 150 }, DrawingToolbarChromePresentation::compact, false },
    };
    for (const Compact& c : compacts)
        EXPECT_EQ(DrawingToolbarWindow::isCompactFrame(c.frame, c.presentation), c.compact) << c.frame.width();
}

TEST(DrawingToolbarWindow, ShapeHotSpotDragAndOriginSave)
{
    UserDefaults::standard().remove(DrawingToolbarWindow::savedOriginKey);
    SettingsHarness harness;
    std::unique_ptr<AppSettings> settings = harness.make();
    settings->setMode(OverlayMode::draw);
    DrawingToolbarWindow window(*settings);
    QScreen* screen = QGuiApplication::primaryScreen();
    window.position(screen, LectureToolbarPosition::top, {});
    window.show();
    settle();
    EXPECT_EQ(window.size(), DrawingToolbarWindow::expandedSize);

    // Only the newest shape is applied, one turn later.
    QList<QSize> sizes;
    QObject::connect(&window.chromeState(), &DrawingToolbarChromeState::presentationChanged, &window,
        [&] { sizes.append(window.size()); });
    window.chromeState().setPresentation(DrawingToolbarChromePresentation::compact);
    window.chromeState().setPresentation(DrawingToolbarChromePresentation::expanded);
    EXPECT_EQ(window.size(), DrawingToolbarWindow::expandedSize);
    settle();
    EXPECT_EQ(window.size(), DrawingToolbarWindow::expandedSize) << "the stale compact shape is dropped";
    window.chromeState().setPresentation(DrawingToolbarChromePresentation::compact);
    settle();
    EXPECT_EQ(window.size(), DrawingToolbarWindow::compactSize);
    EXPECT_TRUE(window.isCompactPresentation());
    window.chromeState().setPresentation(DrawingToolbarChromePresentation::expanded);
    settle();

    // The hot spot cycles the lecture theme once per click on the palette's own background; a
    // release 5 points away does nothing and reaches no control. It lies over dock buttons, and
    // a click on one of those is the button's.
    DrawingToolbarContentView* content = window.contentView();
    const QRectF hot = DrawingToolbarWindow::hotSpot(QSizeF(window.size())).translated(-QPointF(content->pos()));
    std::optional<QPointF> background;
    std::optional<QPointF> control;
    for (qreal y = hot.top() + 1; y < hot.bottom(); y += 1) {
        for (qreal x = hot.left() + 1; x < hot.right(); x += 1) {
            const QPointF p(x, y);
            if (!content->outline().contains(p))
                continue;
            if (content->hasControlAt(p))
                control = control.value_or(p);
            else
                background = background.value_or(p);
        }
    }
    ASSERT_TRUE(background && control);
    const QPointF spot = *background;
    QSignalSpy clears(&DrawingCanvasNotifications::shared(), &DrawingCanvasNotifications::drawingCanvasClearAll);
    const DrawingTool tool = settings->drawTool();
    const LectureTheme theme = settings->lectureTheme();
    const OverlayMode mode = settings->mode();
    clickAt(content, *control);
    EXPECT_EQ(settings->lectureTheme(), theme) << "the button under the hot spot took the click";
    EXPECT_TRUE(settings->mode() != mode || settings->drawTool() != tool || settings->mousePassThroughEnabled());
    settings->setMode(mode);
    settings->setDrawTool(tool);
    settings->setMousePassThroughEnabled(false);
    harness.uptime += 10;
    clickAt(content, spot);
    EXPECT_NE(settings->lectureTheme(), theme);
    const LectureTheme once = settings->lectureTheme();
    harness.uptime += 10;
    QTest::mousePress(content, Qt::LeftButton, Qt::NoModifier, spot.toPoint());
    QTest::mouseRelease(content, Qt::LeftButton, Qt::NoModifier, (spot + QPointF(3, 4)).toPoint());
    EXPECT_EQ(settings->lectureTheme(), once);
    EXPECT_EQ(settings->drawTool(), tool);
    EXPECT_EQ(clears.count(), 0);

    // A drag of the palette released over a control presses nothing; the window moved.
    const QPointF rectButton = content->itemRect(QStringLiteral("tool.rect"))->topLeft();
    const QPointF start = content->itemRect(QStringLiteral("tool.brush"))->center();
    const QPoint before = window.pos();
    QTest::mousePress(content, Qt::LeftButton, Qt::NoModifier, start.toPoint());
    QMouseEvent drag(QEvent::MouseMove, start + QPointF(30, 0), content->mapToGlobal(start + QPointF(30, 0)),
        Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(content, &drag);
    EXPECT_EQ(window.pos(), before + QPoint(30, 0));
    QTest::mouseRelease(content, Qt::LeftButton, Qt::NoModifier, (rectButton + QPointF(20, 20)).toPoint());
    EXPECT_EQ(settings->drawTool(), tool) << "neither the pressed nor the released control acts";
    clickItemOnly(content, QStringLiteral("tool.rect"));
    EXPECT_EQ(settings->drawTool(), DrawingTool::rect) << "the next click acts";

    // A burst of moves writes the origin once, as the bottom-left corner in y-up points.
    int writes = 0;
    QObject::connect(&window.moveSaveTimer(), &QTimer::timeout, &window, [&] { ++writes; });
    window.moveSaveTimer().setInterval(0);
    window.move(200, 300);
    window.move(210, 300);
    window.move(220, 310);
    settle();
    EXPECT_EQ(writes, 1);
    const QPointF stored(UserDefaults::standard().value(DrawingToolbarWindow::savedOriginKey).toList().at(0).toDouble(),
        UserDefaults::standard().value(DrawingToolbarWindow::savedOriginKey).toList().at(1).toDouble());
    EXPECT_EQ(stored, ScreenCoordinates::fromQt(QPointF(220, 310 + 150)));
    UserDefaults::standard().remove(DrawingToolbarWindow::savedOriginKey);
}

TEST(DrawingToolbarWindow, CapsuleKeepsClearOfAnAvoidedWindow)
{
    SettingsHarness harness;
    std::unique_ptr<AppSettings> settings = harness.make();
    DrawingToolbarWindow window(*settings);
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect visible = screen->availableGeometry();
    window.positionCompact(QPointF(visible.left() + 30, visible.center().y()), screen);
    window.show();
    settle();
    ASSERT_EQ(window.size(), DrawingToolbarWindow::compactSize);
    EXPECT_EQ(window.geometry().left(), visible.left() + 16);

    // Not a window: ignored. A window at the left edge over the capsule moves it out of the way:
    // its area now starts 12 points right of that window.
    QObject notAWindow;
    DrawingCanvasNotifications::shared().postSlideNavFrameChanged(&notAWindow);
    EXPECT_EQ(window.geometry().left(), visible.left() + 16);
    QWidget navigator(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    navigator.setGeometry(visible.left(), visible.top(), 120, visible.height());
    DrawingCanvasNotifications::shared().postSlideNavFrameChanged(&navigator);
    EXPECT_FALSE(window.geometry().intersects(navigator.frameGeometry()));
    EXPECT_GE(window.geometry().left(), QRectF(navigator.frameGeometry()).right() + 12 + 8);
}

TEST(DrawingToolbarWindow, FadesWhenIdleOnlyAfterItsOpaqueSpell)
{
    DrawingTest::ManualClock clock(10);
    SettingsHarness harness;
    std::unique_ptr<AppSettings> settings = harness.make();
    settings->setMode(OverlayMode::draw);
    DrawingToolbarWindow window(*settings);
    window.position(QGuiApplication::primaryScreen(), LectureToolbarPosition::top, {});

    struct Case {
        bool enabled;
        bool pointerInside;
        double seconds;
        bool faded;
    } cases[] = {
        { true, false, 6.9, false },
        { true, false, 7.0, true },
        { true, true, 8, false },
        { false, false, 8, false },
    };
    for (const Case& c : cases) {
        settings->setDrawingToolbarIdleTransparencyEnabled(c.enabled);
        window.show();
        settle();
        window.setPointerInside(c.pointerInside);
        clock.set(10 + c.seconds);
        window.idleDelay().poll();
        EXPECT_EQ(window.isIdleFaded(), c.faded) << c.seconds << " s, inside " << c.pointerInside;
        // (Qt keeps the opacity in 256 steps.)
        EXPECT_NEAR(window.windowOpacity(), c.faded ? DrawingToolbarWindow::idleOpacity : 1.0, 0.01);
        window.hide();
        settle();
        EXPECT_FALSE(window.isIdleFaded());
        clock.set(10);
    }

    // Once faded, the pointer brings it back and taking it away fades it again; turning the
    // setting off shows it opaque at once.
    settings->setDrawingToolbarIdleTransparencyEnabled(true);
    window.show();
    settle();
    clock.set(18);
    window.idleDelay().poll();
    EXPECT_TRUE(window.isIdleFaded());
    window.setPointerInside(true);
    EXPECT_FALSE(window.isIdleFaded());
    window.setPointerInside(false);
    EXPECT_TRUE(window.isIdleFaded());
    settings->setDrawingToolbarIdleTransparencyEnabled(false);
    EXPECT_FALSE(window.isIdleFaded());
    EXPECT_NEAR(window.windowOpacity(), 1.0, 0.01);
    window.hide();
    settings->setDrawingToolbarIdleTransparencyEnabled(true);
}
