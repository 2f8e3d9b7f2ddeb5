#include <QuorlinRecordingKit/Countdown/CountdownOverlayWindow.h>
#include <QuorlinRecordingKit/Countdown/CountdownView.h>

#include <QuorlinCore/Time/MediaClock.h>
#include <QuorlinPlatform/Display/CompositingStatus.h>
#include <QuorlinPlatform/Display/FakeCompositingStatus.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QScreen>

#include <memory>
#include <utility>
#include <vector>

namespace {

// A countdown on the first screen whose 0.4 s finish step waits in a list until the test runs it.
struct CountdownHarness {
    std::vector<std::pair<double, std::function<void()>>> scheduled;
    int finished = 0;
    bool visibleAtFinish = false;
    std::unique_ptr<CountdownOverlayWindow> window;

    explicit CountdownHarness(int seconds)
    {
        auto status = std::make_unique<FakeCompositingStatus>();
        CompositingStatus::setShared(std::move(status));
        window = std::make_unique<CountdownOverlayWindow>(QGuiApplication::primaryScreen(), seconds, [this] {
            ++finished;
            visibleAtFinish = window->isVisible();
        });
        window->view()->setScheduler(
            [this](double seconds, std::function<void()> fn) { scheduled.emplace_back(seconds, std::move(fn)); });
    }
    ~CountdownHarness() { CompositingStatus::setShared(nullptr); }

    void runScheduled()
    {
        auto pending = std::exchange(scheduled, {});
        for (auto& [seconds, fn] : pending)
            fn();
    }
};

} // namespace

TEST(CountdownOverlay, TextGrowsInHoldsThenGrowsOutOverEachSecond)
{
    struct Case {
        int remaining;
        double t;
        const char* text;
        double scale;
        double opacity;
    } cases[] = {
        { 3, 0.0, "3", 0.7, 0.0 },
        { 3, 0.125, "3", 0.85, 0.5 },
        { 3, 0.25, "3", 1.0, 1.0 },
        { 2, 0.5, "2", 1.0, 1.0 },
        { 1, 0.85, "1", 1.2, 0.5 },
        { 1, 1.0, "1", 1.4, 0.0 },
        { 1, 3.0, "1", 1.4, 0.0 },
        // "GO!" runs the same curve in 0.4 s.
        { 0, 0.05, "GO!", 0.85, 0.5 },
        { 0, 0.2, "GO!", 1.0, 1.0 },
        { 0, 0.34, "GO!", 1.2, 0.5 },
        { -1, 0.4, "GO!", 1.4, 0.0 },
    };
    for (const Case& c : cases) {
        const auto look = CountdownView::appearance(c.remaining, c.t);
        SCOPED_TRACE(testing::Message() << c.remaining << " at " << c.t);
        EXPECT_EQ(look.text, QString::fromLatin1(c.text));
        EXPECT_NEAR(look.scale, c.scale, 1e-9);
        EXPECT_NEAR(look.opacity, c.opacity, 1e-9);
    }
    EXPECT_DOUBLE_EQ(CountdownView::greyLevel(true), 0.96);
    EXPECT_DOUBLE_EQ(CountdownView::greyLevel(false), 0.08);
}

TEST(CountdownOverlay, CountsOncePerSecondThenFinishesAfterGo)
{
    CountdownHarness h(3);
    h.window->start();
    CountdownView* view = h.window->view();
    EXPECT_TRUE(h.window->isVisible());
    EXPECT_TRUE(view->isTicking());
    EXPECT_TRUE(view->isAnimating());
    EXPECT_EQ(view->currentAppearance().text, QStringLiteral("3"));

    view->tick();
    view->tick();
    EXPECT_EQ(view->currentAppearance().text, QStringLiteral("1"));
    EXPECT_TRUE(h.scheduled.empty());
    view->tick();
    EXPECT_EQ(view->currentAppearance().text, QStringLiteral("GO!"));
    EXPECT_FALSE(view->isTicking());
    ASSERT_EQ(h.scheduled.size(), 1u);
    EXPECT_DOUBLE_EQ(h.scheduled.front().first, 0.4);
    EXPECT_EQ(h.finished, 0);

    h.runScheduled();
    EXPECT_EQ(h.finished, 1);
    EXPECT_TRUE(h.visibleAtFinish) << "the caller's completion runs before the overlay leaves";
    EXPECT_FALSE(h.window->isVisible());
    EXPECT_FALSE(view->isAnimating());
}

TEST(CountdownOverlay, ZeroSecondsFinishesAtOnceWithoutTimers)
{
    CountdownHarness h(0);
    h.window->start();
    EXPECT_EQ(h.finished, 1);
    EXPECT_FALSE(h.window->isVisible());
    EXPECT_FALSE(h.window->view()->isTicking());
    EXPECT_FALSE(h.window->view()->isAnimating());
}

TEST(CountdownOverlay, CancelDuringGoNeverFinishes)
{
    CountdownHarness h(1);
    h.window->start();
    h.window->view()->tick();
    ASSERT_EQ(h.scheduled.size(), 1u);
    h.window->cancel();
    EXPECT_FALSE(h.window->isVisible());
    h.runScheduled();
    EXPECT_EQ(h.finished, 0);
    EXPECT_TRUE(h.window->view()->isCancelled());
}

TEST(CountdownOverlay, WithoutCompositorOnlyTheDigitShows)
{
    double now = 100.0;
    MediaClock::setSource([&now] { return now; });
    CountdownHarness h(3);
    auto status = std::make_unique<FakeCompositingStatus>();
    status->compositing = false;
    CompositingStatus::setShared(std::move(status));
    h.window->start();
    // The digit has not faded in yet: nothing of the window shows on the display.
    EXPECT_FALSE(h.window->mask().intersects(QRect(QPoint(), h.window->size())));

    // Half-way into the first second the digit stands at full size in the middle of the display.
    now += 0.5;
    const QRegion shape = h.window->view()->textRegion();
    MediaClock::setSource({});
    ASSERT_FALSE(shape.isEmpty());
    const QRect display(QPoint(), h.window->size());
    const QRect bounds = shape.boundingRect();
    EXPECT_TRUE(display.contains(bounds));
    // Centred on the display (the ink sits a little above the line box's middle).
    EXPECT_LE((bounds.center() - display.center()).manhattanLength(), bounds.height() / 4);
    EXPECT_GT(bounds.height(), 150);
    // Glyph-shaped, not a box.
    qint64 area = 0;
    for (const QRect& part : shape)
        area += qint64(part.width()) * part.height();
    EXPECT_LT(area, qint64(bounds.width()) * bounds.height() * 3 / 4);
}

// A compositing manager that goes while the numbers run, and comes back: the window is cut to the
// digit while it is gone (its clear parts would show black) and whole again once it is back.
TEST(CountdownOverlay, FollowsACompositingManagerThatGoesAndComesBack)
{
    double now = 100.0;
    MediaClock::setSource([&now] { return now; });
    CountdownHarness h(3);
    auto status = std::make_unique<FakeCompositingStatus>();
    FakeCompositingStatus* compositing = status.get();
    CompositingStatus::setShared(std::move(status));
    h.window->start();
    now += 0.5;
    const QRect display(QPoint(), h.window->size());
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_TRUE(h.window->mask().isEmpty());
        compositing->compositing = false;
        CompositingStatus::announceChange();
        const QRegion shape = h.window->mask();
        EXPECT_FALSE(shape.isEmpty());
        EXPECT_FALSE(shape.contains(QPoint(4, 4))) << "the clear corner still shows";
        EXPECT_TRUE(shape.intersects(display)) << "the digit does not show";
        compositing->compositing = true;
        CompositingStatus::announceChange();
    }
    EXPECT_TRUE(h.window->mask().isEmpty());
    MediaClock::setSource({});
}

TEST(CountdownOverlay, AFrameRepaintsOnlyTheDigitsBox)
{
    CountdownHarness h(3);
    CountdownView* view = h.window->view();
    // What the view is asked to paint, frame by frame.
    struct PaintWatch : QObject {
        QList<QRect> painted;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                painted.append(static_cast<QPaintEvent*>(event)->region().boundingRect());
            return false;
        }
    } watch;
    h.window->start();
    QCoreApplication::processEvents();
    view->installEventFilter(&watch);
    for (int frame = 0; frame < 3; ++frame) {
        view->tick();
        QCoreApplication::processEvents();
    }
    h.runScheduled();
    view->removeEventFilter(&watch);
    ASSERT_FALSE(watch.painted.isEmpty());
    // The digit's box, old and new: a small part of the display, never the whole of it.
    for (const QRect& r : watch.painted)
        EXPECT_LT(qint64(r.width()) * r.height(), qint64(view->width()) * view->height() / 3)
            << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}
