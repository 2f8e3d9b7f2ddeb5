#include <QuorlinCore/Geometry/ScreenCoordinates.h>
#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinCore/Overlay/HaloWindow.h>
#include <QuorlinCore/Overlay/OverlayView.h>
#include <QuorlinCore/Overlay/OverlayWindow.h>
#include <QuorlinCore/Time/MediaClock.h>
#include <QuorlinCore/Windows/WindowLevel.h>
#include <QuorlinCore/Windows/WindowStacker.h>

#include <QuorlinPlatform/Display/FakeCompositingStatus.h>
#include <QuorlinPlatform/Screens/FakeDisplayService.h>

#include <FakeOverlaySettings.h>

#include <TestEnvironment.h>

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTest>

#include <cmath>
#include <functional>
#include <string>

namespace {
QRectF primaryFrame()
{
    return ScreenCoordinates::fromQt(QRectF(QGuiApplication::primaryScreen()->geometry()));
}
} // namespace

TEST(OverlayWindow, CoversItsDisplayAndTakesNoInput)
{
    FakeOverlaySettings settings;
    OverlayWindow window(QGuiApplication::primaryScreen(), &settings);
    EXPECT_EQ(window.geometry(), QGuiApplication::primaryScreen()->geometry());
    EXPECT_EQ(window.targetFrame(), primaryFrame());
    const Qt::WindowFlags flags = window.windowFlags();
    for (const Qt::WindowType flag : { Qt::WindowTransparentForInput, Qt::X11BypassWindowManagerHint,
             Qt::WindowStaysOnTopHint, Qt::WindowDoesNotAcceptFocus, Qt::FramelessWindowHint })
        EXPECT_TRUE(flags.testFlag(flag)) << flag;
    EXPECT_EQ(window.windowType(), Qt::Tool);
    EXPECT_TRUE(window.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_EQ(WindowStacker::shared().level(&window), WindowLevel::fullDisplayLive);
}

TEST(OverlayWindow, IsKeyedByItsDisplaysIdentifier)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    auto displays = std::make_unique<FakeDisplayService>();
    DisplayInfo display;
    display.id = 4242;
    display.name = screen->name();
    display.geometry = screen->geometry();
    display.primary = true;
    displays->setDisplays({ display });
    DisplayService::setShared(std::move(displays));
    FakeOverlaySettings settings;
    EXPECT_EQ(OverlayWindow(screen, &settings).displayID(), 4242u);
    DisplayService::setShared(nullptr);
}

TEST(OverlayWindow, KeepsOnlyWhatFallsOnItsDisplay)
{
    FakeOverlaySettings settings;
    OverlayWindow window(QGuiApplication::primaryScreen(), &settings);
    OverlayView* view = window.overlayView();
    const QRectF frame = window.targetFrame();

    window.updateCursor(frame.topLeft() + QPointF(100, 40));
    EXPECT_EQ(view->cursorPosition(), QPointF(100, 40));
    EXPECT_TRUE(view->cursorOnScreen());
    window.updateCursor(QPointF(frame.right(), frame.top() + 10)); // the maximum edge is outside
    EXPECT_FALSE(view->cursorOnScreen());
    window.updateCursor(frame.topLeft()); // the minimum edges are inside
    EXPECT_TRUE(view->cursorOnScreen());
    window.clearCursor();
    EXPECT_FALSE(view->cursorOnScreen());

    window.showClick(QPointF(frame.right(), frame.top() + 10), true);
    window.showClick(QPointF(frame.left() + 10, frame.bottom()), true);
    EXPECT_TRUE(view->clicks().isEmpty());
    window.showClick(QPointF(frame.right() - 0.5, frame.top() + 10), false);
    ASSERT_EQ(view->clicks().size(), 1);
    EXPECT_EQ(view->clicks().first().position, QPointF(frame.width() - 0.5, 10));
    EXPECT_FALSE(view->clicks().first().isLeft);

    window.displayKeyPress(HotkeyKeyPress { { "Ctrl", "S" }, true });
    EXPECT_EQ(view->keyEntries().size(), 1);
}

TEST(OverlayWindow, SpotlightRedrawsOnlyOnChange)
{
    FakeOverlaySettings settings;
    OverlayWindow window(QGuiApplication::primaryScreen(), &settings);
    OverlayView* view = window.overlayView();
    const int before = view->redrawRequestCount();
    window.setSpotlightActive(true);
    window.setSpotlightActive(true);
    EXPECT_EQ(view->redrawRequestCount(), before + 1);
    window.clearVisuals();
    EXPECT_FALSE(view->spotlightActive());
    const int cleared = view->redrawRequestCount();
    window.setSpotlightActive(true);
    EXPECT_EQ(view->redrawRequestCount(), cleared + 1);
    window.needsRedraw();
    EXPECT_EQ(view->redrawRequestCount(), cleared + 2);
}

TEST(OverlayWindow, WithoutCompositingShowsOnlyWhatCanBeDrawnAndLogsOnce)
{
    QStringList lines;
    const QuorlinLogSink previous = setQuorlinLogSink([&lines](const QString& line) { lines << line; });
    auto status = std::make_unique<FakeCompositingStatus>();
    status->compositing = false;
    CompositingStatus::setShared(std::move(status));
    MediaClock::setSource([] { return 5.0; });
    // Earlier overlays of this process may have said it already.
    OverlayWindow::forgetMissingCompositorNotice();

    FakeOverlaySettings settings;
    settings.halo = true;
    OverlayWindow window(QGuiApplication::primaryScreen(), &settings);
    OverlayWindow second(QGuiApplication::primaryScreen(), &settings);
    OverlayView* view = window.overlayView();
    // The pointer has not been seen yet.
    window.clearCursor();
    EXPECT_FALSE(view->compositing());
    EXPECT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.value(0).startsWith(QStringLiteral("Quorlin: no compositing manager")));

    // Nothing to show: the mask shows nothing of the window.
    EXPECT_FALSE(window.mask().isEmpty());
    EXPECT_FALSE(window.mask().intersects(window.rect()));

    // The halo's ring shows around the pointer.
    window.updateCursor(window.targetFrame().topLeft() + QPointF(300, 300));
    second.updateCursor(second.targetFrame().topLeft() + QPointF(300, 300));
    const QPoint pointerDevice(300, window.height() - 300);
    for (OverlayWindow* overlay : { &window, &second })
        EXPECT_TRUE(overlay->mask().contains(pointerDevice + QPoint(40, 0)));

    // The spotlight dims a picture of the screen. Before it is taken every ring leaves the
    // screen, so the picture shows what lies under them; the spotlight comes on with it.
    window.setSpotlightActive(true);
    EXPECT_TRUE(window.screenPicturePending());
    EXPECT_FALSE(view->spotlightActive());
    for (OverlayWindow* overlay : { &window, &second }) {
        EXPECT_FALSE(overlay->mask().isEmpty());
        EXPECT_FALSE(overlay->mask().intersects(overlay->rect())) << "no ring in the picture";
    }
    window.updateCursor(window.targetFrame().topLeft() + QPointF(310, 300));
    EXPECT_FALSE(window.mask().intersects(window.rect())) << "a move meanwhile shows no ring either";
    window.takeScreenPicture();
    EXPECT_FALSE(window.screenPicturePending());
    EXPECT_TRUE(view->spotlightActive());
    EXPECT_FALSE(view->underlay().isNull());
    EXPECT_TRUE(second.mask().contains(pointerDevice + QPoint(40, 0))) << "the other ring is back";

    // Everywhere but around the pointer, where the window shows nothing (the live screen), the
    // spotlight dims that picture; a click shows within its own area.
    QPixmap screen(window.size());
    screen.fill(QColor(200, 200, 200));
    view->setUnderlay(screen);
    window.updateCursor(window.targetFrame().topLeft() + QPointF(300, 300));
    window.showClick(window.targetFrame().topLeft() + QPointF(100, 100), true);
    QRegion mask = window.mask();
    EXPECT_EQ(mask, view->contentRegion());
    const QPoint clickDevice(100, window.height() - 100);
    EXPECT_TRUE(mask.contains(clickDevice));
    EXPECT_TRUE(mask.contains(QPoint(5, 5)));
    EXPECT_FALSE(mask.contains(pointerDevice));
    EXPECT_FALSE(mask.contains(pointerDevice + QPoint(45, 0)));
    QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    view->paint(painter);
    painter.end();
    const QColor dimmed = image.pixelColor(5, 5);
    EXPECT_EQ(dimmed.alpha(), 255) << "opaque: nothing shows black through it";
    EXPECT_LT(dimmed.red(), 200);
    EXPECT_GT(dimmed.red(), 40);

    // The spotlight off: the halo shows as a solid ring around the pointer, nothing inside it.
    window.setSpotlightActive(false);
    EXPECT_TRUE(view->underlay().isNull());
    mask = window.mask();
    EXPECT_TRUE(mask.contains(pointerDevice + QPoint(40, 0)));
    EXPECT_FALSE(mask.contains(pointerDevice));
    EXPECT_FALSE(mask.contains(QPoint(5, 5)));
    QImage ring(view->size(), QImage::Format_ARGB32_Premultiplied);
    ring.fill(Qt::transparent);
    QPainter ringPainter(&ring);
    view->paint(ringPainter);
    ringPainter.end();
    EXPECT_EQ(ring.pixelColor(pointerDevice + QPoint(40, 0)), QColor(255, 220, 0));

    // Turned off before its picture is taken: it never comes on, and the ring is back at once.
    window.setSpotlightActive(true);
    EXPECT_FALSE(window.mask().intersects(window.rect()));
    window.setSpotlightActive(false);
    EXPECT_FALSE(window.screenPicturePending());
    window.takeScreenPicture();
    EXPECT_FALSE(view->spotlightActive());
    EXPECT_TRUE(window.mask().contains(pointerDevice + QPoint(40, 0)));

    // Anyone else's picture (the drawing windows') holds every ring off the screen meanwhile.
    {
        const std::shared_ptr<void> hold = OverlayWindow::holdForScreenPicture();
        const std::shared_ptr<void> nested = OverlayWindow::holdForScreenPicture();
        EXPECT_FALSE(window.mask().intersects(window.rect()));
    }
    EXPECT_TRUE(window.mask().contains(pointerDevice + QPoint(40, 0)));

    MediaClock::setSource({});
    CompositingStatus::setShared(nullptr);
    setQuorlinLogSink(previous);
}

// A compositing manager that starts or stops while the overlay is up: the window follows at once,
// so it never covers the display with black where it should be clear.
TEST(OverlayWindow, FollowsACompositingManagerThatComesAndGoes)
{
    auto status = std::make_unique<FakeCompositingStatus>();
    FakeCompositingStatus* compositing = status.get();
    CompositingStatus::setShared(std::move(status));
    FakeOverlaySettings settings;
    settings.halo = true;
    OverlayWindow window(QGuiApplication::primaryScreen(), &settings);
    window.updateCursor(window.targetFrame().topLeft() + QPointF(300, 300));
    EXPECT_TRUE(window.overlayView()->compositing());
    EXPECT_TRUE(window.mask().isEmpty());

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        compositing->compositing = false;
        CompositingStatus::announceChange();
        EXPECT_FALSE(window.overlayView()->compositing());
        EXPECT_FALSE(window.mask().isEmpty());
        EXPECT_FALSE(window.mask().contains(QPoint(5, 5))) << "only the halo shows, not the clear rest";

        compositing->compositing = true;
        CompositingStatus::announceChange();
        EXPECT_TRUE(window.overlayView()->compositing());
        EXPECT_TRUE(window.mask().isEmpty());
    }
    CompositingStatus::setShared(nullptr);
}

// The spotlight on while the compositing manager goes and comes back: each time it changes to the
// form the display allows (the dimmed picture of the screen cut around the pointer; the translucent
// dimming over the screen itself), and it never stops showing. With a picture of the screen to be
// had at once, and with one taken after the windows below had their moment to repaint.
TEST(OverlayWindow, TheSpotlightFollowsACompositingManagerThatGoesAndComesBack)
{
    const struct Case {
        const char* name;
        bool pictureAtOnce;
    } cases[] = { { "picture at once", true }, { "picture after the windows repaint", false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto status = std::make_unique<FakeCompositingStatus>();
        FakeCompositingStatus* compositing = status.get();
        CompositingStatus::setShared(std::move(status));
        FakeOverlaySettings settings;
        settings.spotlight = 60;
        QScreen* screen = QGuiApplication::primaryScreen();
        int pictures = 0;
        OverlayWindow::ScreenPicture picture;
        if (c.pictureAtOnce) {
            picture = [&pictures](QScreen* on) {
                ++pictures;
                QPixmap shot(on->geometry().size());
                shot.fill(QColor(40, 120, 200));
                return shot;
            };
        }
        OverlayWindow window(screen, &settings, picture);
        const QPointF pointer = window.targetFrame().topLeft() + QPointF(300, 300);
        window.updateCursor(pointer);
        window.show();
        window.setSpotlightActive(true);
        const QPoint pointerInWindow(300, int(window.height()) - 300);
        const QPoint farAway(int(window.width()) - 10, 10);

        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            compositing->compositing = false;
            CompositingStatus::announceChange();
            if (!c.pictureAtOnce) {
                EXPECT_TRUE(window.screenPicturePending());
                window.takeScreenPicture();
            }
            EXPECT_TRUE(window.overlayView()->spotlightActive());
            EXPECT_FALSE(window.overlayView()->underlay().isNull()) << "no picture of the screen to dim";
            EXPECT_TRUE(window.mask().contains(farAway)) << "the dimming is not shown";
            EXPECT_FALSE(window.mask().contains(pointerInWindow)) << "the pointer's circle is not clear";
            EXPECT_TRUE(window.isVisible());

            compositing->compositing = true;
            CompositingStatus::announceChange();
            EXPECT_TRUE(window.overlayView()->spotlightActive());
            EXPECT_TRUE(window.overlayView()->underlay().isNull()) << "an old picture over the live screen";
            EXPECT_TRUE(window.mask().isEmpty());
            EXPECT_TRUE(window.overlayView()->drawsSomething());
            EXPECT_TRUE(window.isVisible());
        }
        if (c.pictureAtOnce) {
            EXPECT_EQ(pictures, 2);
        }
        window.hide();
        CompositingStatus::setShared(nullptr);
    }
}

// An overlay the application shows but that has nothing to draw leaves the screen a moment later,
// so that no empty window covers the display, and comes back the moment an effect shows; one the
// application hides stays off the screen whatever happens.
TEST(OverlayWindow, IsOnTheScreenOnlyWhileItHasSomethingToDraw)
{
    auto status = std::make_unique<FakeCompositingStatus>();
    status->compositing = true;
    CompositingStatus::setShared(std::move(status));
    double now = 20.0;
    MediaClock::setSource([&now] { return now; });
    FakeOverlaySettings settings;
    OverlayWindow window(QGuiApplication::primaryScreen(), &settings);
    OverlayView* view = window.overlayView();
    const QPointF pointer = window.targetFrame().topLeft() + QPointF(300.5, 200.5);
    window.updateCursor(pointer);

    window.show();
    EXPECT_TRUE(window.isOrderedIn());
    EXPECT_TRUE(window.idleUnmapPending()) << "nothing to draw: it leaves soon";
    window.leaveScreenIfIdle();
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(window.isOrderedIn());

    struct Case {
        const char* name;
        std::function<void()> start;
        std::function<void()> end;
    } cases[] = {
        { "a click", [&] { window.showClick(pointer, true); },
            [&] {
                now += settings.clickDuration + 0.1;
                view->tickAnimations();
            } },
        { "a key caption", [&] { window.displayKeyPress(HotkeyKeyPress { { "Ctrl", "S" }, true }); },
            [&] {
                now += OverlayView::keyDisplayDuration + 0.1;
                view->tickAnimations();
            } },
        { "the spotlight", [&] { window.setSpotlightActive(true); }, [&] { window.setSpotlightActive(false); } },
        { "the laser",
            [&] {
                settings.laser = true;
                window.needsRedraw();
            },
            [&] {
                settings.laser = false;
                window.needsRedraw();
                now += OverlayView::laserTrailDuration + 0.1;
                view->tickAnimations();
            } },
    };
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " round " + std::to_string(round));
            c.start();
            EXPECT_TRUE(window.isVisible());
            EXPECT_FALSE(window.idleUnmapPending());
            window.leaveScreenIfIdle();
            EXPECT_TRUE(window.isVisible()) << "it draws something";
            c.end();
            EXPECT_TRUE(window.idleUnmapPending());
            window.leaveScreenIfIdle();
            EXPECT_FALSE(window.isVisible());
        }
    }

    // The halo alone shows in its own small window: the full-display one leaves the screen.
    settings.halo = true;
    window.needsRedraw();
    EXPECT_TRUE(window.haloWindow()->isVisible());
    window.leaveScreenIfIdle();
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(window.haloWindow()->isVisible());

    // Hidden by the application: off the screen, the halo too, whatever shows.
    window.hide();
    EXPECT_FALSE(window.isOrderedIn());
    EXPECT_FALSE(window.haloWindow()->isVisible());
    window.showClick(pointer, true);
    EXPECT_FALSE(window.isVisible());
    window.show();
    EXPECT_TRUE(window.isVisible()) << "the click still shows";

    MediaClock::setSource({});
    CompositingStatus::setShared(nullptr);
}

namespace {
// Counts the paints a widget receives.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};
} // namespace

// With a compositing manager a move of the spotlight is painted and shown in the turn it arrives
// (no second wake-up of the application for the update), a move a frame after the last paint too,
// while moves within one frame are gathered into one paint at the frame's end. Without one, the
// paint waits until the window has taken its new shape.
TEST(OverlayWindow, SpotlightMovesPaintInTheirOwnTurnAtMostOnceAFrame)
{
    const struct Case {
        const char* name;
        bool compositing;
    } cases[] = { { "compositing", true }, { "bare", false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto status = std::make_unique<FakeCompositingStatus>();
        status->compositing = c.compositing;
        CompositingStatus::setShared(std::move(status));
        MediaClock::setSource([] { return 30.0; });
        FakeOverlaySettings settings;
        settings.spotlight = 60;
        OverlayWindow window(QGuiApplication::primaryScreen(), &settings);
        OverlayView* view = window.overlayView();
        PaintCounter counter;
        view->installEventFilter(&counter);
        const QPointF origin = window.targetFrame().topLeft() + QPointF(300.5, 300.5);
        window.updateCursor(origin);
        window.show();
        window.setSpotlightActive(true);
        // Without compositing the spotlight comes on over its picture of the screen.
        if (!c.compositing)
            window.takeScreenPicture();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, QuorlinTest::loadedMachineCeilingMs));
        const int frameMs = int(std::ceil(1000 * 1.0 / 60)) + 1;
        for (int move = 1; move <= 5; ++move) {
            SCOPED_TRACE("move " + std::to_string(move));
            // Whatever the last move left has gone out, and a frame has passed.
            QTest::qWait(3 * frameMs);
            const int before = counter.paints;
            const QPointF at = origin + QPointF(9 * move, 4 * move);
            window.updateCursor(at);
            if (c.compositing) {
                EXPECT_EQ(counter.paints, before + 1) << "not painted in the turn the move came";
            } else {
                EXPECT_EQ(counter.paints, before) << "painted before the window took its shape";
                EXPECT_TRUE(QuorlinTest::waitUntil([&] { return counter.paints > before; }));
            }
            if (!c.compositing)
                continue;
            // Three more moves at once: one more paint at most, when the frame is over, and it
            // shows where the pointer went last.
            const int first = counter.paints;
            for (int more = 1; more <= 3; ++more)
                window.updateCursor(at + QPointF(2 * more, 0));
            EXPECT_LE(counter.paints, first + 1);
            EXPECT_TRUE(QuorlinTest::waitUntil([&] { return counter.paints > first; }));
            QTest::qWait(3 * frameMs);
            EXPECT_LE(counter.paints, first + 2);
        }
        window.hide();
        MediaClock::setSource({});
        CompositingStatus::setShared(nullptr);
    }
}
