#include <QuorlinCore/Overlay/HaloWindow.h>
#include <QuorlinCore/Overlay/OverlayView.h>
#include <QuorlinCore/Overlay/OverlayWindow.h>
#include <QuorlinCore/Time/MediaClock.h>

#include <QuorlinPlatform/Display/FakeCompositingStatus.h>
#include <QuorlinPlatform/Input/PointerFollower.h>

#include <FakeOverlaySettings.h>

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QWindow>

namespace {
QImage blank(const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// What a window shows of a picture through its shape (an empty shape shows everything).
QImage shown(const QImage& picture, const QRegion& shape)
{
    if (shape.isEmpty())
        return picture;
    QImage image = blank(picture.size());
    QPainter painter(&image);
    painter.setClipRegion(shape);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, picture);
    return image;
}
} // namespace

// The halo's own window shows, pixel for pixel and through the same shape, what the full-display
// overlay shows around the pointer: with and without compositing, for several sizes, colours and
// places of the pointer within its pixel, and cut at the display's edges like the overlay.
TEST(HaloWindow, ShowsExactlyWhatTheOverlayShowsAroundThePointer)
{
    MediaClock::setSource([] { return 10.0; });
    const QSize display(320, 240);
    const struct Case {
        const char* name;
        qreal radius;
        QColor colour;
        qreal opacity;
    } looks[] = {
        { "default", 40, QColor(255, 220, 0), 1 },
        { "small, faint, blue", 18, QColor(30, 90, 250), 0.45 },
        { "odd size", 27.5, QColor(240, 40, 120), 0.8 },
    };
    const QPointF places[]
        = { { 160.5, 120.5 }, { 100, 80 }, { 101.25, 60.75 }, { 3.5, 236.5 }, { 319.5, 0.5 }, { 319, 120 } };
    for (const bool compositing : { true, false }) {
        for (const Case& look : looks) {
            for (const QPointF& cursor : places) {
                SCOPED_TRACE(testing::Message() << look.name << (compositing ? "" : ", no compositing") << " at "
                                                << cursor.x() << "," << cursor.y());
                FakeOverlaySettings settings;
                settings.halo = true;
                settings.haloSize = look.radius;
                settings.haloTint = look.colour;
                settings.haloAlpha = look.opacity;
                OverlayView view(&settings);
                view.resize(display);
                view.setCompositing(compositing);
                view.updateCursor(cursor, true);
                QImage full = blank(display);
                QPainter fullPainter(&full);
                view.paint(fullPainter);
                fullPainter.end();
                const QRegion fullShape = compositing ? QRegion() : view.contentRegion();

                HaloWindow halo(&settings);
                halo.place(QPoint(0, 0), display, cursor, compositing);
                const QRect place = halo.placeOnDisplay();
                ASSERT_TRUE(QRect(QPoint(0, 0), display).contains(place));
                const QImage picture = halo.picture();
                ASSERT_EQ(picture.size(), place.size());
                QImage alone = blank(display);
                QPainter alonePainter(&alone);
                alonePainter.drawImage(place.topLeft(), picture);
                alonePainter.end();
                const QRegion aloneShape = compositing ? QRegion() : halo.shape().translated(place.topLeft());
                EXPECT_EQ(aloneShape, fullShape);
                EXPECT_EQ(shown(alone, aloneShape), shown(full, fullShape));
                // Nothing of the overlay's halo lies outside the small window.
                QImage outside = shown(full, fullShape);
                QPainter clear(&outside);
                clear.setCompositionMode(QPainter::CompositionMode_Source);
                clear.fillRect(place, Qt::transparent);
                clear.end();
                EXPECT_EQ(outside, blank(display));
            }
        }
    }
    MediaClock::setSource({});
}

namespace {
class OverlayHandOverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MediaClock::setSource([this] { return now; });
        auto status = std::make_unique<FakeCompositingStatus>();
        status->compositing = true;
        compositing = status.get();
        CompositingStatus::setShared(std::move(status));
        settings.halo = true;
        window = std::make_unique<OverlayWindow>(QGuiApplication::primaryScreen(), &settings);
        window->show();
        view = window->overlayView();
        halo = window->haloWindow();
    }
    void TearDown() override
    {
        window.reset();
        MediaClock::setSource({});
        CompositingStatus::setShared(nullptr);
    }
    QPointF at(qreal x, qreal y) const { return window->targetFrame().topLeft() + QPointF(x, y); }
    // The move that waits for the end of the display frame lands.
    void settle() { halo->flushMove(); }
    // Exactly one window shows the halo: its own while nothing else shows, else the overlay.
    void expectHaloIn(bool ownWindow)
    {
        settle();
        EXPECT_EQ(view->haloShownElsewhere(), ownWindow);
        EXPECT_EQ(halo->isVisible() && !halo->isParked(), ownWindow);
        if (!ownWindow)
            return;
        const QPointF cursor = view->cursorPosition();
        const QPoint device(int(cursor.x()), window->height() - int(cursor.y()));
        EXPECT_TRUE(halo->placeOnDisplay().contains(device));
        // Moved quietly: the native window is where the halo is (Qt's widget may not know yet).
        ASSERT_NE(halo->windowHandle(), nullptr);
        EXPECT_EQ(halo->windowHandle()->geometry(), halo->placeOnDisplay().translated(window->geometry().topLeft()));
        EXPECT_FALSE(view->paintedBounds().intersects(halo->placeOnDisplay())) << "the overlay paints no halo";
    }

    double now = 50.0;
    FakeOverlaySettings settings;
    std::unique_ptr<OverlayWindow> window;
    OverlayView* view = nullptr;
    HaloWindow* halo = nullptr;
    FakeCompositingStatus* compositing = nullptr;
};
} // namespace

// A closed overlay goes later than it hides (a rebuild deletes it from the event loop), and its
// settings may go first: its halo's waiting move must not run.
TEST_F(OverlayHandOverTest, AHiddenOverlaysHaloMovesNoMore)
{
    window->updateCursor(at(300.5, 200.5));
    expectHaloIn(true);
    // A place that comes within a frame of the one before waits for the frame's end; a busy
    // machine may let a whole frame pass between two places, which then go out at once.
    for (int place = 0; place < 50 && !halo->moveWaiting(); ++place)
        window->updateCursor(at(340.5 + place % 2, 210.5));
    ASSERT_TRUE(halo->moveWaiting());
    window->close();
    EXPECT_FALSE(halo->isVisible());
    EXPECT_FALSE(halo->moveWaiting());
}

// The input monitor reports the pointer once a display frame: each report moves the halo in the
// same turn of the event loop, without a timer that would wake the application a second time each
// frame (and put every later move off by as much), and the overlay repaints nothing. Reports that
// come closer together still move it once a frame.
TEST_F(OverlayHandOverTest, APointerReportedOnceAFrameMovesTheHaloAtOnce)
{
    window->updateCursor(at(300.5, 200.5));
    expectHaloIn(true);
    const int redraws = view->redrawRequestCount();
    const double rate = halo->screen() ? halo->screen()->refreshRate() : 0;
    const int frameMs = int(std::ceil(1000.0 / (rate >= 24 && rate <= 500 ? rate : 60.0)));
    for (int report = 1; report <= 10; ++report) {
        SCOPED_TRACE(report);
        // A frame or more after the report before (longer on a busy machine: that is still a frame).
        QElapsedTimer frame;
        frame.start();
        while (frame.elapsed() <= frameMs + 2)
            QCoreApplication::processEvents(QEventLoop::AllEvents, frameMs);
        const QRect before = halo->placeOnDisplay();
        window->updateCursor(at(300.5 + 7 * report, 200.5 + 3 * report));
        EXPECT_FALSE(halo->moveWaiting());
        EXPECT_EQ(halo->placeOnDisplay(), before.translated(7, -3));
        ASSERT_NE(halo->windowHandle(), nullptr);
        EXPECT_EQ(halo->windowHandle()->geometry(), halo->placeOnDisplay().translated(window->geometry().topLeft()));
    }
    EXPECT_EQ(view->redrawRequestCount(), redraws) << "a move repaints nothing of the overlay";

    // A burst of reports within a frame: the first goes out, the rest wait for the frame's end, the
    // latest counting.
    QElapsedTimer quiet;
    quiet.start();
    while (quiet.elapsed() <= frameMs + 2)
        QCoreApplication::processEvents(QEventLoop::AllEvents, frameMs);
    window->updateCursor(at(400.5, 300.5));
    EXPECT_FALSE(halo->moveWaiting());
    const QRect first = halo->placeOnDisplay();
    for (int i = 1; i <= 5; ++i)
        window->updateCursor(at(400.5 + i, 300.5));
    EXPECT_TRUE(halo->moveWaiting());
    EXPECT_EQ(halo->placeOnDisplay(), first);
    expectHaloIn(true);
    EXPECT_EQ(halo->placeOnDisplay(), first.translated(5, 0));
}

// The halo goes to its own window while it is all there is to show, and back to the full-display
// overlay the moment a click, a caption, the spotlight or the laser shows, each several times.
TEST_F(OverlayHandOverTest, TheHaloMovesToItsOwnWindowWhileNothingElseShows)
{
    window->updateCursor(at(300.5, 200.5));
    expectHaloIn(true);
    const int redraws = view->redrawRequestCount();
    const QRect before = halo->placeOnDisplay();
    window->updateCursor(at(340.5, 210.5));
    window->updateCursor(at(341.5, 212.5));
    EXPECT_TRUE(halo->moveWaiting()) << "within the frame of the last move";
    EXPECT_EQ(halo->placeOnDisplay(), before);
    expectHaloIn(true);
    EXPECT_EQ(halo->placeOnDisplay(), before.translated(41, -12)) << "the latest place counts";
    EXPECT_EQ(view->redrawRequestCount(), redraws) << "a move repaints nothing of the overlay";

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        window->showClick(at(341.5, 212.5), true);
        expectHaloIn(false);
        EXPECT_TRUE(view->paintedBounds().contains(QPoint(341, window->height() - 212)));
        window->updateCursor(at(350.5, 220.5));
        expectHaloIn(false);
        now += settings.clickDuration + 0.1;
        view->tickAnimations();
        expectHaloIn(true);

        window->displayKeyPress(HotkeyKeyPress { { "Ctrl", "S" }, true });
        expectHaloIn(false);
        now += OverlayView::keyDisplayDuration + 0.1;
        view->tickAnimations();
        expectHaloIn(true);

        window->setSpotlightActive(true);
        expectHaloIn(false);
        window->setSpotlightActive(false);
        expectHaloIn(true);

        settings.laser = true;
        window->needsRedraw();
        expectHaloIn(false);
        settings.laser = false;
        window->needsRedraw();
        expectHaloIn(true);

        window->clearCursor();
        expectHaloIn(false);
        window->updateCursor(at(360.5, 230.5));
        expectHaloIn(true);
    }

    // A new colour or size shows at once; the halo switched off shows nowhere.
    settings.haloSize = 25;
    window->needsRedraw();
    expectHaloIn(true);
    EXPECT_EQ(halo->placeOnDisplay().width(), halo->picture().width());
    settings.halo = false;
    window->needsRedraw();
    expectHaloIn(false);
    EXPECT_TRUE(view->paintedBounds().isEmpty());

    // The overlay hidden takes its halo window along.
    settings.halo = true;
    window->needsRedraw();
    expectHaloIn(true);
    window->hide();
    EXPECT_FALSE(halo->isVisible());
    window->show();
    expectHaloIn(true);
}

// Without compositing the halo's window shows the ring through its shape, and leaves the screen
// while anyone takes a picture of the screen.
TEST_F(OverlayHandOverTest, WithoutCompositingTheRingLeavesTheScreenForAPicture)
{
    compositing->compositing = false;
    CompositingStatus::announceChange();
    ASSERT_FALSE(view->compositing());
    window->updateCursor(at(300.5, 200.5));
    expectHaloIn(true);
    EXPECT_FALSE(halo->shape().isEmpty());
    EXPECT_TRUE(halo->shape().contains(QPoint(halo->width() / 2 + int(settings.haloSize), halo->height() / 2)));
    EXPECT_FALSE(halo->shape().contains(QPoint(halo->width() / 2, halo->height() / 2)));
    EXPECT_FALSE(window->mask().intersects(window->rect())) << "the overlay shows nothing of its own";
    {
        const std::shared_ptr<void> hold = OverlayWindow::holdForScreenPicture();
        expectHaloIn(false);
        EXPECT_FALSE(window->mask().intersects(window->rect()));
    }
    expectHaloIn(true);
}

namespace {
// A follower that moves nothing: it keeps the window it was handed, and answers the pointer a test
// says it moved the window to.
struct ScriptedFollower : PointerFollower {
    std::optional<FollowedWindow> followed;
    std::optional<QPoint> held;
    bool follow(const FollowedWindow& window) override
    {
        followed = window;
        return true;
    }
    std::optional<QPoint> stopFollowing() override
    {
        followed.reset();
        return std::exchange(held, std::nullopt);
    }
};
} // namespace

// The follower is handed the halo while it shows whole, with the pointer places that keep it whole;
// a change of the settings after the follower moved the window redraws the halo where the follower
// left it (the pointer it held back), not where the overlay last heard of the pointer; a halo cut at
// an edge, or parked, is not followed.
TEST_F(OverlayHandOverTest, TheFollowerMovesTheWholeHaloAndASettingsChangeKeepsItsPlace)
{
    ScriptedFollower follower;
    halo->setFollower(&follower);
    window->updateCursor(at(300.5, 200.5));
    expectHaloIn(true);
    ASSERT_TRUE(follower.followed.has_value());
    EXPECT_EQ(follower.followed->window, quint32(halo->winId()));
    const QRect before = halo->placeOnDisplay();
    const QPoint origin = window->geometry().topLeft();
    const QPoint pointer = before.topLeft() + origin - follower.followed->offset;
    // Exactly the places that keep the halo on the display.
    const QRect display(origin, window->size());
    const QRect bounds = follower.followed->pointerBounds;
    EXPECT_EQ(bounds.topLeft() - pointer, display.topLeft() - (before.topLeft() + origin));
    EXPECT_EQ(bounds.bottomRight() - pointer, display.bottomRight() - (before.bottomRight() + origin));

    follower.held = pointer + QPoint(40, 30);
    settings.haloSize = 30;
    window->needsRedraw();
    settle();
    const QPoint moved = halo->placeOnDisplay().center() - before.center();
    EXPECT_NEAR(moved.x(), 40, 1);
    EXPECT_NEAR(moved.y(), 30, 1);
    EXPECT_TRUE(follower.followed.has_value()) << "followed again";

    // Cut at the display's left edge: the overlay's moves place it.
    window->updateCursor(at(5.5, 200.5));
    settle();
    EXPECT_FALSE(follower.followed.has_value());
    EXPECT_FALSE(halo->isFollowed());
    window->updateCursor(at(300.5, 200.5));
    settle();
    EXPECT_TRUE(halo->isFollowed());
    halo->park();
    EXPECT_FALSE(follower.followed.has_value());
    halo->setFollower(nullptr);
}
