#include <QuorlinCore/Geometry/ScreenCoordinates.h>
#include <QuorlinCore/Magnifier/ScreenCaptureManager.h>
#include <QuorlinCore/Magnifier/ZoomSettingsProviding.h>
#include <QuorlinCore/Magnifier/ZoomView.h>
#include <QuorlinCore/Magnifier/ZoomWindow.h>
#include <QuorlinCore/Overlay/HaloWindow.h>
#include <QuorlinCore/Overlay/OverlayWindow.h>
#include <QuorlinCore/Windows/WindowStacker.h>
#include <QuorlinPlatform/Capture/FakeDisplayFrameSource.h>
#include <QuorlinPlatform/Display/FakeCompositingStatus.h>

#include "TestEnvironment.h"

#include <FakeOverlaySettings.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <cmath>
#include <functional>
#include <string>

namespace {

struct Settings : ZoomSettingsProviding {
    qreal zoomFactor() const override { return factor; }
    qreal zoomRadius() const override { return radius; }
    qreal factor = 2.0;
    qreal radius = 60.0;
};

// A frame whose colour tells where a pixel came from: red grows to the right, green downwards.
QImage coordinateImage(const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgb(x * 255 / (size.width() - 1), y * 255 / (size.height() - 1), 0x40);
    }
    return image;
}

class ZoomWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        screen = QGuiApplication::primaryScreen();
        ASSERT_NE(screen, nullptr);
        auto owned = std::make_unique<FakeDisplayFrameSource>();
        fake = owned.get();
        fake->screenImage = coordinateImage(screen->geometry().size());
        window = std::make_unique<ZoomWindow>(screen, &settings, std::move(owned));
        window->setMouseLocationSource([this] { return pointer; });
        pointer = globalYUp(screen->geometry().center());
    }

    void TearDown() override { CompositingStatus::setShared(nullptr); }

    // A Qt point on the screen in the global y-up coordinates the window takes.
    static QPointF globalYUp(const QPointF& qtPoint) { return ScreenCoordinates::fromQt(qtPoint); }

    // Runs the queued capture starts and stops.
    static void settle() { QCoreApplication::processEvents(); }

    ZoomLoupeLayout::Kind drawn() const { return window->zoomView()->layout().kind; }

    Settings settings;
    QScreen* screen = nullptr;
    FakeDisplayFrameSource* fake = nullptr;
    std::unique_ptr<ZoomWindow> window;
    QPointF pointer;
};

} // namespace

TEST_F(ZoomWindowTest, ShowsTheLoadingBoxUntilTheFirstFrameThenTheLoupe)
{
    // The window maps once the stream has looked at the screen without it, with a compositing
    // manager too: a desktop without a wallpaper pixmap is learnt then, or the loupe would show
    // it black wherever the window lay from the start.
    window->setActive(true);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->isCaptureRunning());
    EXPECT_EQ(drawn(), ZoomLoupeLayout::Kind::loadingBox);
    EXPECT_EQ(window->zoomView()->layout().body,
        QStringLiteral("Waiting for the first frame.\nIf prompted, allow Quorlin in your desktop's settings."));
    settle();
    EXPECT_TRUE(fake->isStreaming());

    fake->deliverFrame();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(drawn(), ZoomLoupeLayout::Kind::loupe);

    // Turning on again only refreshes the pointer; off twice does nothing more.
    window->setActive(true);
    settle();
    EXPECT_EQ(fake->startCount, 1);
    window->setActive(false);
    window->setActive(false);
    settle();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(fake->stopCount, 1);
    EXPECT_TRUE(window->zoomView()->frameImage().isNull());
}

TEST_F(ZoomWindowTest, FailuresShowTheErrorBoxAndTheNextPointerUpdateRetries)
{
    struct Case {
        const char* name;
        bool whileRunning; // break the stream once it runs, else before the start
        std::function<void(FakeDisplayFrameSource&)> breakIt;
        QString message;
    };
    const Case cases[] = {
        { "no access", false, [](FakeDisplayFrameSource& f) { f.captureAccess = false; },
            QStringLiteral("Screen Recording permission required.\nSet it up first from the Quorlin panel.") },
        { "start fails", false,
            [](FakeDisplayFrameSource& f) {
                f.startError
                    = DisplayFrameSource::Error { DisplayFrameSource::Error::Kind::failed, QStringLiteral("no X") };
            },
            QStringLiteral("Capture failed to start: no X") },
        { "stream stops", true, [](FakeDisplayFrameSource& f) { f.failStream(QStringLiteral("gone")); },
            QStringLiteral("Stream stopped: gone") },
    };
    for (const Case& c : cases) {
        SetUp();
        if (!c.whileRunning)
            c.breakIt(*fake);
        window->setActive(true);
        settle();
        if (c.whileRunning)
            c.breakIt(*fake);

        const ZoomLoupeLayout layout = window->zoomView()->layout();
        EXPECT_EQ(layout.kind, ZoomLoupeLayout::Kind::errorBox) << c.name;
        EXPECT_EQ(layout.title, QStringLiteral("⚠️ Zoom Unavailable")) << c.name;
        EXPECT_EQ(layout.body, c.message) << c.name;
        EXPECT_FALSE(window->isCaptureRunning()) << c.name;

        // The next pointer update on the display clears the message and starts again.
        const int startsBefore = fake->startCount;
        fake->captureAccess = true;
        fake->startError.reset();
        window->updateCursor(pointer);
        EXPECT_EQ(drawn(), ZoomLoupeLayout::Kind::loadingBox) << c.name;
        settle();
        EXPECT_EQ(fake->startCount, startsBefore + 1) << c.name;
        EXPECT_TRUE(fake->isStreaming()) << c.name;
    }
}

TEST_F(ZoomWindowTest, PointerOnAnotherDisplayStopsCaptureAndDrawsNothing)
{
    // No compositing manager: every pixel the window shows is its own picture's.
    auto status = std::make_unique<FakeCompositingStatus>();
    status->compositing = false;
    CompositingStatus::setShared(std::move(status));
    window->setActive(true);
    settle();
    fake->deliverFrame();
    ASSERT_EQ(drawn(), ZoomLoupeLayout::Kind::loupe);
    const QPoint pointerPixel = screen->geometry().center() - screen->geometry().topLeft();
    // The window is the loupe's size, around the pointer, and unshaped: around the circle its
    // corners show the desktop beneath as it is (the frame's pixels there, not magnified), and the
    // middle shows the magnified frame.
    const QRect place = window->placeOnDisplay();
    EXPECT_TRUE(place.contains(pointerPixel));
    EXPECT_LT(place.width(), screen->geometry().width() / 4);
    EXPECT_TRUE(window->mask().isEmpty());
    QImage own(place.size(), QImage::Format_ARGB32_Premultiplied);
    window->zoomView()->drawOpaqueWindowPicture(own, place.topLeft());
    const QImage& frame = fake->screenImage;
    for (const QPoint& corner : { QPoint(1, 1), QPoint(place.width() - 2, 1), QPoint(1, place.height() - 2),
             QPoint(place.width() - 2, place.height() - 2) }) {
        EXPECT_EQ(own.pixel(corner), frame.pixel(place.topLeft() + corner) | 0xff000000u)
            << "the corner " << corner.x() << "," << corner.y() << " shows the desktop beneath";
    }

    // Just past the right edge: another display's ground.
    const QRect geometry = screen->geometry();
    window->updateCursor(globalYUp(QPointF(geometry.right() + 1, geometry.center().y())));
    settle();
    EXPECT_FALSE(fake->isStreaming());
    EXPECT_EQ(fake->stopCount, 1);
    EXPECT_TRUE(window->zoomView()->frameImage().isNull());
    EXPECT_EQ(drawn(), ZoomLoupeLayout::Kind::nothing);
    // A pixel's window, shaped to nothing within it.
    EXPECT_EQ(window->placeOnDisplay().size(), QSize(1, 1));
    EXPECT_FALSE(window->mask().isEmpty());
    EXPECT_FALSE(window->mask().intersects(QRect(QPoint(0, 0), window->placeOnDisplay().size())));
    // Frames still in flight are dropped.
    fake->deliverFrame(QImage(8, 8, QImage::Format_RGB32));
    EXPECT_TRUE(window->zoomView()->frameImage().isNull());

    // Back on this display: the loading box until a new frame.
    window->updateCursor(pointer);
    EXPECT_EQ(drawn(), ZoomLoupeLayout::Kind::loadingBox);
    settle();
    EXPECT_EQ(fake->startCount, 2);
    fake->deliverFrame();
    EXPECT_EQ(drawn(), ZoomLoupeLayout::Kind::loupe);

    window->clearCursor();
    settle();
    EXPECT_FALSE(fake->isStreaming());
    EXPECT_EQ(drawn(), ZoomLoupeLayout::Kind::nothing);
}

// The loupe's window is opaque and unshaped, with a compositing manager and without: the
// manager copies it as it moves instead of blending a see-through window at every frame, and no
// shape request follows the loupe. Around the circle it shows the desktop beneath, from the frame.
TEST_F(ZoomWindowTest, TheGlidingLoupesWindowIsOpaqueAndNeverShaped)
{
    for (const bool compositing : { true, false }) {
        SetUp();
        auto status = std::make_unique<FakeCompositingStatus>();
        status->compositing = compositing;
        CompositingStatus::setShared(std::move(status));
        window->setActive(true);
        settle();
        fake->deliverFrame();
        ASSERT_EQ(drawn(), ZoomLoupeLayout::Kind::loupe) << compositing;
        EXPECT_FALSE(window->testAttribute(Qt::WA_TranslucentBackground)) << compositing;
        const QPoint start = screen->geometry().center() - screen->geometry().topLeft();
        for (int step = 1; step <= 12; ++step) {
            const QPoint pixel = start + QPoint(step * 13, step * 7);
            window->updateCursor(ZoomWindow::pointerLocation(screen->geometry().topLeft() + pixel));
            fake->deliverFrame();
            // A paced refresh comes within a display frame: the window then lies around the pointer.
            ASSERT_TRUE(QuorlinTest::waitUntil([&] {
                settle();
                const QPoint off = window->placeOnDisplay().center() - pixel;
                return std::abs(off.x()) <= 2 && std::abs(off.y()) <= 2;
            })) << compositing << ", step " << step;
            EXPECT_TRUE(window->mask().isEmpty()) << compositing << ", step " << step;
            const QRect place = window->placeOnDisplay();
            QImage own(place.size(), QImage::Format_ARGB32_Premultiplied);
            window->zoomView()->drawOpaqueWindowPicture(own, place.topLeft());
            int clear = 0;
            for (int y = 0; y < own.height(); ++y) {
                for (int x = 0; x < own.width(); ++x)
                    clear += qAlpha(own.pixel(x, y)) != 255 ? 1 : 0;
            }
            EXPECT_EQ(clear, 0) << compositing << ", step " << step;
            const QRect area = window->zoomView()->frameArea();
            EXPECT_EQ(own.pixel(1, 1), fake->screenImage.pixel(place.topLeft() + QPoint(1, 1)) | 0xff000000u)
                << compositing << ", step " << step << ": the window at " << place.x() << "," << place.y() << " "
                << place.width() << "x" << place.height() << ", the frame at " << area.x() << "," << area.y() << " "
                << area.width() << "x" << area.height();
        }
        CompositingStatus::setShared(nullptr);
    }
}

// Under a compositing manager the pointer may report many times within one display frame: the
// loupe moves and repaints once a frame, both together, and comes to rest where the pointer did.
TEST_F(ZoomWindowTest, UnderACompositingManagerABurstOfMovesRefreshesOnceAFrameAndEndsAtThePointer)
{
    CompositingStatus::setShared(std::make_unique<FakeCompositingStatus>());
    window->setActive(true);
    settle();
    fake->deliverFrame();
    ASSERT_TRUE(window->isVisible());
    ASSERT_EQ(drawn(), ZoomLoupeLayout::Kind::loupe);

    QElapsedTimer elapsed;
    elapsed.start();
    int places = 0;
    QRect last = window->placeOnDisplay();
    for (int i = 1; i <= 40; ++i) {
        window->updateCursor(pointer + QPointF(3 * i, i)); // y up
        if (window->placeOnDisplay() != last) {
            ++places;
            last = window->placeOnDisplay();
        }
    }
    // One refresh after the quiet spell, then at most one a frame (60 a second where the display
    // tells no rate).
    EXPECT_LE(places, 2 + int(elapsed.elapsed() / 14));

    // Once the frame is over the loupe stands around the pointer's last place.
    const QPoint end = (screen->geometry().center() - screen->geometry().topLeft()) + QPoint(120, -40);
    EXPECT_TRUE(QuorlinTest::waitUntil([&] {
        const QPoint centre = window->placeOnDisplay().center();
        return std::abs(centre.x() - end.x()) <= 3 && std::abs(centre.y() - end.y()) <= 3;
    })) << "the loupe stayed at "
        << window->placeOnDisplay().center().x() << "," << window->placeOnDisplay().center().y();
}

TEST_F(ZoomWindowTest, AfterPrepareForCloseNothingRestarts)
{
    // A start still queued when the window shuts down never runs.
    window->setActive(true);
    window->prepareForClose();
    settle();
    EXPECT_EQ(fake->startCount, 0);

    window->setActive(true);
    window->prepareForRecordingInclusion();
    window->updateCursor(pointer);
    settle();
    EXPECT_FALSE(window->isActive());
    EXPECT_EQ(fake->startCount, 0);
    EXPECT_FALSE(window->captureManager()->onFrame);
    EXPECT_FALSE(window->captureManager()->onError);
    EXPECT_TRUE(window->hasPreparedForClose());
}

TEST_F(ZoomWindowTest, LoupeShowsTheFrameMagnifiedAroundThePointer)
{
    const QRect geometry = screen->geometry();
    const struct {
        const char* name;
        QPoint pixel; // screen-local, y-down
    } cases[] = {
        { "middle", geometry.center() - geometry.topLeft() },
        { "bottom-left corner", QPoint(0, geometry.height() - 1) },
        { "top-right corner", QPoint(geometry.width() - 1, 0) },
    };
    // The window's own picture (what its surface puts into it, past Qt) is Qt's paint of the view
    // under the window, pixel for pixel, whatever the picture held before; both are opaque.
    const auto expectOwnPictureAsPainted = [&](const char* name) {
        QImage painted(window->zoomView()->size(), QImage::Format_ARGB32_Premultiplied);
        painted.fill(Qt::transparent);
        window->zoomView()->render(&painted);
        const QRect place = window->placeOnDisplay();
        QImage own(place.size(), QImage::Format_ARGB32_Premultiplied);
        own.fill(qRgba(10, 20, 30, 40));
        window->zoomView()->drawOpaqueWindowPicture(own, place.topLeft());
        EXPECT_TRUE(own == painted.copy(place)) << name << ", the window at " << place.x() << "," << place.y();
        for (int y = 0; y < own.height(); ++y) {
            for (int x = 0; x < own.width(); ++x)
                ASSERT_EQ(qAlpha(own.pixel(x, y)), 255) << name << ": a clear pixel at " << x << "," << y;
        }
    };
    for (const auto& c : cases) {
        SetUp();
        pointer = ZoomWindow::pointerLocation(geometry.topLeft() + c.pixel);
        window->setActive(true);
        settle();
        ASSERT_EQ(drawn(), ZoomLoupeLayout::Kind::loadingBox) << c.name;
        expectOwnPictureAsPainted(c.name);
        fake->deliverFrame();
        ASSERT_EQ(drawn(), ZoomLoupeLayout::Kind::loupe) << c.name;
        expectOwnPictureAsPainted(c.name);

        QImage rendered(window->zoomView()->size(), QImage::Format_ARGB32_Premultiplied);
        rendered.fill(Qt::transparent);
        window->zoomView()->render(&rendered);

        // At factor 2, a view pixel at offset d from the pointer shows the frame pixel at d / 2.
        // (The label's pill covers the lower right; these offsets stay clear of it.)
        const QImage& frame = fake->screenImage;
        const QPointF centre = QPointF(c.pixel) + QPointF(0.5, 0.5);
        int checked = 0;
        for (const QPoint& offset :
            { QPoint(-30, -30), QPoint(30, -30), QPoint(-30, 30), QPoint(0, 0), QPoint(35, 0) }) {
            const QPoint at = c.pixel + offset;
            if (!rendered.rect().contains(at))
                continue;
            const QPointF source = centre + (QPointF(at) + QPointF(0.5, 0.5) - centre) / 2;
            const QColor want = frame.pixelColor(int(source.x()), int(source.y()));
            const QColor got = rendered.pixelColor(at);
            EXPECT_LE(std::abs(got.red() - want.red()), 3) << c.name << " at " << at.x() << "," << at.y();
            EXPECT_LE(std::abs(got.green() - want.green()), 3) << c.name << " at " << at.x() << "," << at.y();
            ++checked;
        }
        EXPECT_GE(checked, 2) << c.name;
        // The loupe is round: the corners of its square show the desktop beneath as it is (the
        // frame's own pixel there, not magnified), its middle the magnified frame.
        const QRectF loupe = window->zoomView()->layout().loupeRect;
        for (const QPointF& corner : { loupe.topLeft() + QPointF(4, 4), loupe.topRight() + QPointF(-5, 4),
                 loupe.bottomLeft() + QPointF(4, -5), loupe.bottomRight() + QPointF(-5, -5) }) {
            const QPoint at = corner.toPoint();
            if (rendered.rect().contains(at)) {
                EXPECT_EQ(rendered.pixel(at), frame.pixel(at) | 0xff000000u) << c.name << " at " << at.x() << "," << at.y();
            }
        }
        EXPECT_EQ(qAlpha(rendered.pixel(c.pixel)), 255) << c.name;
        // The window lies around the loupe only.
        const QPoint far
            = c.pixel.x() > geometry.width() / 2 ? QPoint(5, geometry.height() - 5) : QPoint(geometry.width() - 5, 5);
        EXPECT_FALSE(window->placeOnDisplay().contains(far)) << c.name;
    }
}

TEST_F(ZoomWindowTest, APointerThatOutrunsTheStreamStillSeesAWholeLens)
{
    // The stream follows the pointer a frame or more behind (longer on a busy machine): until the
    // picture of the new place comes, the loupe already stands there with the last picture. Every
    // pixel of the lens inside the display is then a pixel of that picture; the dark fill is for
    // where the display ends only.
    const QPoint centre = screen->geometry().center() - screen->geometry().topLeft();
    const struct {
        const char* name;
        QPoint move; // y-down view pixels, past the stream's margin
    } cases[] = {
        { "up", QPoint(0, -160) },
        { "down and left", QPoint(-150, 130) },
        { "right", QPoint(170, 0) },
    };
    for (const auto& c : cases) {
        SetUp();
        pointer = ZoomWindow::pointerLocation(screen->geometry().topLeft() + centre);
        window->setActive(true);
        settle();
        fake->deliverFrame();
        ASSERT_EQ(drawn(), ZoomLoupeLayout::Kind::loupe) << c.name;

        const QPoint moved = centre + c.move;
        window->updateCursor(ZoomWindow::pointerLocation(screen->geometry().topLeft() + moved));
        ASSERT_EQ(drawn(), ZoomLoupeLayout::Kind::loupe) << c.name;
        QImage rendered(window->zoomView()->size(), QImage::Format_ARGB32_Premultiplied);
        rendered.fill(Qt::transparent);
        window->zoomView()->render(&rendered);

        // The lens inside its rim, but for the label's corner at the lower right.
        const int reach = int(settings.radius) - 6;
        int seen = 0;
        for (int dy = -reach; dy <= reach; dy += 4) {
            for (int dx = -reach; dx <= reach; dx += 4) {
                if (dx * dx + dy * dy > reach * reach || (dx > 0 && dy > reach / 2))
                    continue;
                const QPoint at = moved + QPoint(dx, dy);
                ASSERT_EQ(qAlpha(rendered.pixel(at)), 255)
                    << c.name << ": the lens is not whole at " << dx << "," << dy << " from the pointer";
                ++seen;
            }
        }
        EXPECT_GT(seen, 300) << c.name;
    }
}

// The loupe is on the screen only while the magnifier uses it. A loupe used and put away stays off
// the screen whoever shows our windows again (a recording that brings the lesson tools to the
// front, windows brought back after a capture): an opaque window shown blank is a black square
// on the display, and nothing would take it down until the magnifier came and went again. One in
// use comes back when it was put away for a while (a menu), and one waiting for its first picture
// shows with the picture.
TEST_F(ZoomWindowTest, ALoupeShowsOnlyWhileTheMagnifierUsesIt)
{
    enum class State { usedAndOff, waitingForItsPicture, inUsePutAway };
    const struct Case {
        const char* name;
        State state;
        std::function<void(ZoomWindow&)> showAgain;
        bool shows;
    } cases[] = {
        { "off, a recording prepares", State::usedAndOff, [](ZoomWindow& w) { w.prepareForRecordingInclusion(); },
            false },
        { "off, ordered front", State::usedAndOff, [](ZoomWindow& w) { WindowStacker::shared().orderFront(&w); },
            false },
        { "off, shown", State::usedAndOff, [](ZoomWindow& w) { w.show(); }, false },
        { "waiting, a recording prepares", State::waitingForItsPicture,
            [](ZoomWindow& w) { w.prepareForRecordingInclusion(); }, false },
        { "waiting, shown", State::waitingForItsPicture, [](ZoomWindow& w) { w.show(); }, false },
        { "in use, ordered front", State::inUsePutAway,
            [](ZoomWindow& w) { WindowStacker::shared().orderFront(&w); }, true },
        { "in use, a recording prepares", State::inUsePutAway, [](ZoomWindow& w) { w.prepareForRecordingInclusion(); },
            true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        window->setActive(true);
        settle();
        if (c.state != State::waitingForItsPicture) {
            fake->deliverFrame();
            ASSERT_TRUE(window->isVisible());
            // Used around the pointer: the window is the loupe's size there.
            ASSERT_EQ(drawn(), ZoomLoupeLayout::Kind::loupe);
        }
        if (c.state == State::usedAndOff)
            window->setActive(false);
        else if (c.state == State::inUsePutAway)
            window->hide();
        ASSERT_FALSE(window->isVisible());

        c.showAgain(*window);
        settle();
        EXPECT_EQ(window->isVisible(), c.shows);
        if (c.state == State::usedAndOff) {
            EXPECT_FALSE(window->isActive());
            EXPECT_FALSE(window->isCaptureRunning());
        }
        if (c.state == State::waitingForItsPicture) {
            // It shows once its picture comes, as it would have.
            fake->deliverFrame();
            EXPECT_TRUE(window->isVisible());
            EXPECT_EQ(drawn(), ZoomLoupeLayout::Kind::loupe);
        }
    }
}

// While the loupe shows around the pointer and the pointer overlay of its display would show the
// halo, the loupe draws the halo and the halo's own window stays off the display, at once,
// whichever of the two came up first: the overlay before the loupe, the loupe before the overlay
// (ordered in again after a capture), the loupe's first picture after its box (a busy machine),
// the halo switched on while the loupe shows. None of these is a move of the pointer. When either
// goes, the halo is the overlay's again.
TEST_F(ZoomWindowTest, TheLoupeTakesTheHaloOverWhicheverComesUpFirst)
{
    enum class Order { overlayFirst, loupeFirst, pictureAfterTheBox, haloSwitchedOnLater };
    const struct Case {
        const char* name;
        Order order;
    } orders[] = {
        { "the overlay first", Order::overlayFirst },
        { "the loupe first", Order::loupeFirst },
        { "the picture after the box", Order::pictureAfterTheBox },
        { "the halo switched on later", Order::haloSwitchedOnLater },
    };
    for (const bool compositing : { true, false }) {
        for (const Case& c : orders) {
            const std::string at = std::string(c.name) + (compositing ? ", compositing" : ", bare");
            SCOPED_TRACE(at);
            SetUp();
            auto status = std::make_unique<FakeCompositingStatus>();
            status->compositing = compositing;
            CompositingStatus::setShared(std::move(status));
            FakeOverlaySettings haloSettings;
            haloSettings.halo = c.order != Order::haloSwitchedOnLater;
            haloSettings.haloSize = 24;
            haloSettings.haloTint = QColor(255, 220, 0);
            auto overlay = std::make_unique<OverlayWindow>(screen, &haloSettings);
            window->setHaloPartner(overlay.get());

            const auto overlayComesUp = [&] {
                overlay->show();
                overlay->updateCursor(pointer);
            };
            const auto loupeComesUp = [&] {
                window->setActive(true);
                settle();
                fake->deliverFrame();
                ASSERT_TRUE(window->isVisible());
            };
            switch (c.order) {
            case Order::overlayFirst:
                overlayComesUp();
                ASSERT_TRUE(overlay->haloWindow()->isVisible() && !overlay->haloWindow()->isParked());
                loupeComesUp();
                break;
            case Order::loupeFirst:
                loupeComesUp();
                EXPECT_FALSE(window->carriesHalo());
                overlayComesUp();
                break;
            case Order::pictureAfterTheBox:
                overlayComesUp();
                window->setActive(true);
                settle();
                // No picture within its wait: the box shows, and the overlay keeps the halo.
                ASSERT_TRUE(QuorlinTest::waitUntil([&] { return window->isVisible(); }));
                ASSERT_EQ(drawn(), ZoomLoupeLayout::Kind::loadingBox);
                EXPECT_FALSE(window->carriesHalo());
                EXPECT_FALSE(overlay->haloCarriedElsewhere());
                fake->deliverFrame();
                break;
            case Order::haloSwitchedOnLater:
                overlayComesUp();
                loupeComesUp();
                EXPECT_FALSE(window->carriesHalo());
                haloSettings.halo = true;
                overlay->needsRedraw();
                break;
            }
            ASSERT_EQ(drawn(), ZoomLoupeLayout::Kind::loupe);
            EXPECT_TRUE(window->carriesHalo());
            EXPECT_TRUE(overlay->haloCarriedElsewhere());
            EXPECT_TRUE(overlay->haloWindow()->isParked() || !overlay->haloWindow()->isVisible())
                << "the halo's own window stays on the display";
            // The loupe's picture holds the halo at the pointer, whole (tinted in its middle) with a
            // compositing manager or without: the loupe's window is opaque.
            const QRect place = window->placeOnDisplay();
            QImage own(place.size(), QImage::Format_ARGB32_Premultiplied);
            window->zoomView()->drawOpaqueWindowPicture(own, place.topLeft());
            const QPoint pointerPixel = screen->geometry().center() - screen->geometry().topLeft() - place.topLeft();
            EXPECT_LT(qBlue(own.pixel(pointerPixel)), 0x20) << "no halo in the loupe's picture";

            // The overlay ordered out and in again (a capture): back to the overlay, then the loupe.
            overlay->hide();
            EXPECT_FALSE(window->carriesHalo());
            EXPECT_FALSE(overlay->haloCarriedElsewhere());
            overlay->show();
            EXPECT_TRUE(window->carriesHalo());
            EXPECT_TRUE(overlay->haloWindow()->isParked() || !overlay->haloWindow()->isVisible());

            // The magnifier off: the halo's own window shows it at the pointer again.
            window->setActive(false);
            EXPECT_FALSE(window->carriesHalo());
            EXPECT_FALSE(overlay->haloCarriedElsewhere());
            EXPECT_TRUE(overlay->haloWindow()->isVisible() && !overlay->haloWindow()->isParked());
            window->setHaloPartner(nullptr);
            CompositingStatus::setShared(nullptr);
        }
    }
}
