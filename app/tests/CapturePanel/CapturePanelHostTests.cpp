#include "CapturePanelTestSupport.h"

#include "MemoryCapturePanelSettings.h"
#include <QuorlinApp/CapturePanel/CapturePanelHost.h>
#include <QuorlinApp/CapturePanel/CapturePanelView.h>
#include <QuorlinApp/CapturePanel/CapturePanelWindow.h>
#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinCore/Time/MediaClock.h>

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <utility>
#include <vector>

namespace {

// Collects deferred work instead of running it on timers.
struct ManualScheduler {
    std::vector<std::pair<double, std::function<void()>>> pending;

    CapturePanelHost::Scheduler scheduler()
    {
        return [this](double seconds, std::function<void()> fn) { pending.emplace_back(seconds, std::move(fn)); };
    }
    // Runs every task queued for exactly this delay (and those they queue for it).
    int run(double seconds)
    {
        int ran = 0;
        for (bool again = true; again;) {
            again = false;
            auto tasks = std::exchange(pending, {});
            for (auto& [delay, fn] : tasks) {
                if (delay == seconds) {
                    fn();
                    ++ran;
                    again = true;
                } else {
                    pending.emplace_back(delay, std::move(fn));
                }
            }
        }
        return ran;
    }
    int count(double seconds) const
    {
        int n = 0;
        for (const auto& task : pending)
            n += task.first == seconds;
        return n;
    }
};

// A host on the test screen with a status handle at the top right and a clock the test moves.
// Until the test sets `handleShown`, the handle is not on the screen yet and has no place.
struct HostFixture {
    MemoryCapturePanelSettings settings;
    ManualScheduler scheduler;
    double now = 500;
    QRect handle;
    bool handleShown = true;
    QStringList menuShown;
    std::unique_ptr<CapturePanelHost> host;

    explicit HostFixture(CapturePanelHost::Commands commands = {})
    {
        MediaClock::setSource([this] { return now; });
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        handle = QRect(screen.right() - 300, screen.top(), 24, 24);
        CapturePanelHost::StatusItem item;
        item.anchorRect = [this](QScreen*) { return handleShown ? handle : QRect(); };
        item.handleRect = [this] { return handleShown ? handle : QRect(); };
        item.showContextMenu = [this] { menuShown << QStringLiteral("menu"); };
        host = std::make_unique<CapturePanelHost>(settings, item, std::move(commands));
        host->setScheduler(scheduler.scheduler());
        // No desktop-wide watch in these tests: clicks are handed to the host directly.
        host->setMouseDownWatcher([](std::function<void(const QPoint&)>) { return [] {}; });
    }
    ~HostFixture()
    {
        host.reset();
        MediaClock::setSource({});
    }
    QPoint outside() const { return host->capturePanel()->frameGeometry().bottomLeft() + QPoint(-3, 40); }
};

} // namespace

TEST(CapturePanelHost, AClickOutsideDismissesOnlyAfterTheGracePeriod)
{
    const struct {
        bool anchorToStatusItem;
        double grace;
    } cases[] = { { true, 0.15 }, { false, 1.0 } };
    for (const auto& c : cases) {
        HostFixture f;
        ASSERT_TRUE(f.host->showCapturePanel(
            false, c.anchorToStatusItem, c.anchorToStatusItem ? std::nullopt : std::optional<QRect>(f.handle)));
        f.scheduler.run(0);
        ASSERT_TRUE(f.host->isCapturePanelVisible());
        EXPECT_EQ(f.host->panelDismissNotBefore(), f.now + c.grace);

        // Within the grace: ignored.
        const double shownAt = f.now;
        f.now = shownAt + c.grace - 0.01;
        f.host->handleDismissMouseDown(f.outside());
        EXPECT_EQ(f.scheduler.count(0), 0) << c.grace;

        // Inside the panel: never.
        f.now = shownAt + 5;
        f.host->handleDismissMouseDown(f.host->capturePanel()->frameGeometry().center());
        EXPECT_EQ(f.scheduler.count(0), 0);

        // Outside after the grace: hidden on the next turn.
        f.host->handleDismissMouseDown(f.outside());
        EXPECT_TRUE(f.host->isCapturePanelVisible());
        EXPECT_EQ(f.scheduler.run(0), 1);
        EXPECT_FALSE(f.host->isCapturePanelVisible());
        EXPECT_FALSE(f.host->panelDismissNotBefore().has_value());
        EXPECT_FALSE(f.host->isDismissMonitorInstalled());
    }
}

// Escape closes the panel as it closes every popover, from the panel or any control in it; other
// keys, and Escape with a modifier, leave it.
TEST(CapturePanelHost, EscapeClosesThePanel)
{
    HostFixture f;
    f.host->showCapturePanel(false, false, f.handle);
    f.scheduler.run(0);
    QWidget* panel = f.host->capturePanel();
    ASSERT_TRUE(panel && f.host->isCapturePanelVisible());
    QWidget* inside = panel->findChild<QWidget*>();
    ASSERT_NE(inside, nullptr);
    QTest::keyClick(inside, Qt::Key_A);
    QTest::keyClick(inside, Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_TRUE(f.host->isCapturePanelVisible());
    QTest::keyClick(inside, Qt::Key_Escape);
    EXPECT_FALSE(f.host->isCapturePanelVisible());

    f.host->showCapturePanel(false, false, f.handle);
    f.scheduler.run(0);
    ASSERT_TRUE(f.host->isCapturePanelVisible());
    QTest::keyClick(panel, Qt::Key_Escape);
    EXPECT_FALSE(f.host->isCapturePanelVisible());
}

// The notch points at the handle: under a handle at the screen's right edge the panel keeps
// inside the screen, and its notch moves right with the handle instead of staying centred.
TEST(CapturePanelHost, TheNotchPointsAtTheHandle)
{
    HostFixture f;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    for (const int fromRight : { 300, 24 }) {
        SCOPED_TRACE(fromRight);
        f.handle = QRect(screen.right() - fromRight, screen.top(), 24, 24);
        f.host->hideCapturePanel();
        ASSERT_TRUE(f.host->showCapturePanel(false, false, f.handle));
        f.scheduler.run(0);
        auto* view = f.host->capturePanel()->findChild<CapturePanelView*>();
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(view->notchX().has_value());
        const qreal tip = view->mapToGlobal(QPointF(*view->notchX(), 0)).x();
        EXPECT_NEAR(tip, f.handle.center().x() + 0.5, 1.0);
        EXPECT_LE(f.host->capturePanel()->frameGeometry().right(), screen.right());
    }
}

TEST(CapturePanelHost, ADismissalQueuedBeforeANewShowLeavesThatShowStanding)
{
    HostFixture f;
    f.host->showCapturePanel(false, false, f.handle);
    f.scheduler.run(0);
    f.now += 2;
    f.host->handleDismissMouseDown(f.outside());
    // The handle moved and the panel followed it before the queued hide ran.
    f.host->toggleCapturePanel(f.handle.translated(-100, 0));
    f.scheduler.run(0);
    EXPECT_TRUE(f.host->isCapturePanelVisible());
}

TEST(CapturePanelHost, ToggleHidesMovesOrShowsThePanel)
{
    HostFixture f;
    f.host->toggleCapturePanel(f.handle);
    f.scheduler.run(0);
    ASSERT_TRUE(f.host->isCapturePanelVisible());
    const QPoint first = f.host->capturePanel()->pos();
    EXPECT_EQ(f.host->capturePanel()->geometry().top(), f.handle.bottom() + 1);
    EXPECT_EQ(f.host->capturePanel()->geometry().center().x(), f.handle.center().x());

    // The handle moved more than 2 points: the panel follows it and stays up.
    f.host->toggleCapturePanel(f.handle.translated(-40, 0));
    f.scheduler.run(0);
    EXPECT_TRUE(f.host->isCapturePanelVisible());
    EXPECT_EQ(f.host->capturePanel()->pos(), first - QPoint(40, 0));
    EXPECT_EQ(f.host->lastCapturePanelAnchorRectOnScreen(), f.handle.translated(-40, 0));

    // Within 2 points of the last anchor: hidden.
    f.host->toggleCapturePanel(f.handle.translated(-39, 1));
    EXPECT_FALSE(f.host->isCapturePanelVisible());

    // Hidden, no rectangle: shown under the status handle.
    f.host->toggleCapturePanel(std::nullopt);
    f.scheduler.run(0);
    EXPECT_TRUE(f.host->isCapturePanelVisible());
    EXPECT_EQ(f.host->panelDismissNotBefore(), f.now + CapturePanelHost::statusItemGracePeriod);
    // Visible, no rectangle: hidden.
    f.host->toggleCapturePanel(std::nullopt);
    EXPECT_FALSE(f.host->isCapturePanelVisible());
}

TEST(CapturePanelHost, ThePanelIsSizedToItsScreenAndResizedOnlyWhenThatChanges)
{
    HostFixture f;
    f.host->showCapturePanel(false, true, std::nullopt);
    const int visible = QGuiApplication::primaryScreen()->availableGeometry().height();
    EXPECT_EQ(f.host->capturePanel()->size(), QSize(404, CapturePanelPlacement::panelHeight(visible)));
    EXPECT_EQ(f.host->capturePanelView()->width(), 400);

    struct ResizeCounter : QObject {
        int resizes = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            resizes += event->type() == QEvent::Resize;
            return false;
        }
    } counter;
    f.host->capturePanel()->installEventFilter(&counter);
    f.host->hideCapturePanel();
    f.host->showCapturePanel(false, true, std::nullopt);
    EXPECT_EQ(counter.resizes, 0);
}

TEST(CapturePanelHost, LaunchAttemptsStopOnceThePanelWasShown)
{
    HostFixture f;
    f.handleShown = false; // no handle yet: the attempt finds no anchor
    f.host->scheduleInitialCapturePanelPresentation();

    for (const double delay : { 0.2, 0.35, 0.65, 1.0, 2.0, 3.5 })
        EXPECT_EQ(f.scheduler.count(delay), 1) << delay;
    EXPECT_EQ(f.scheduler.pending.size(), 6u);

    f.scheduler.run(0.2);
    EXPECT_FALSE(f.host->isCapturePanelVisible());
    EXPECT_FALSE(f.host->hasPresentedInitialCapturePanel());

    f.handleShown = true;
    f.scheduler.run(0.35);
    f.scheduler.run(0);
    EXPECT_TRUE(f.host->isCapturePanelVisible());
    EXPECT_TRUE(f.host->hasPresentedInitialCapturePanel());
    EXPECT_FALSE(f.host->initialCapturePanelStayedAway());
    EXPECT_EQ(f.host->panelDismissNotBefore(), f.now + CapturePanelHost::anchoredGracePeriod);

    // The user hides it; the later attempts leave it hidden.
    f.host->hideCapturePanel();
    for (const double delay : { 0.65, 1.0, 2.0, 3.5 })
        f.scheduler.run(delay);
    EXPECT_FALSE(f.host->isCapturePanelVisible());
}

// A capture started right after launch hides the panel before the handle could anchor it: the
// later attempts do not bring it up over the capture, and the launch counts as settled.
TEST(CapturePanelHost, ACommandBeforeTheLaunchPanelCameKeepsItAway)
{
    HostFixture f;
    f.handleShown = false; // no handle yet
    int settled = 0;
    QObject::connect(f.host.get(), &CapturePanelHost::initialCapturePanelPresented, [&] { ++settled; });
    f.host->scheduleInitialCapturePanelPresentation();
    f.scheduler.run(0.2);
    ASSERT_FALSE(f.host->isCapturePanelVisible());

    f.host->hideCapturePanel();
    EXPECT_EQ(settled, 1);
    EXPECT_TRUE(f.host->initialCapturePanelStayedAway());
    f.handleShown = true;
    for (const double delay : { 0.35, 0.65, 1.0, 2.0, 3.5 })
        f.scheduler.run(delay);
    f.scheduler.run(0);
    EXPECT_FALSE(f.host->isCapturePanelVisible());
    EXPECT_EQ(settled, 1);
    // The user's own click on the handle still shows it.
    f.host->toggleCapturePanel(f.handle);
    f.scheduler.run(0);
    EXPECT_TRUE(f.host->isCapturePanelVisible());
}

// A window of ours that the user already works in when the handle is found (a session handed over
// by a second launch, an alert) keeps the launch's panel away, and the launch counts as settled;
// the tool surfaces, menus and notices of ours do not.
TEST(CapturePanelHost, AWindowTheUserWorksInKeepsTheLaunchPanelAway)
{
    const struct {
        const char* name;
        Qt::WindowFlags flags;
        bool shown;
        bool panelComes;
    } cases[] = {
        { "a window", Qt::Window, true, false },
        { "a dialog", Qt::Dialog, true, false },
        { "a window no longer shown", Qt::Window, false, true },
        { "a tool surface", Qt::Tool | Qt::FramelessWindowHint, true, true },
        { "a full-display surface", Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint, true, true },
        { "a menu", Qt::Popup, true, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HostFixture f;
        f.handleShown = false; // no handle yet: the first attempt finds no anchor
        int settled = 0;
        QObject::connect(f.host.get(), &CapturePanelHost::initialCapturePanelPresented, [&] { ++settled; });
        f.host->scheduleInitialCapturePanelPresentation();
        f.scheduler.run(0.2);
        ASSERT_FALSE(f.host->isCapturePanelVisible());

        QWidget opened(nullptr, c.flags);
        opened.setAttribute(Qt::WA_ShowWithoutActivating);
        opened.setGeometry(100, 100, 200, 150);
        opened.show();
        if (!c.shown)
            opened.hide();
        f.handleShown = true;
        for (const double delay : { 0.35, 0.65, 1.0, 2.0, 3.5 })
            f.scheduler.run(delay);
        f.scheduler.run(0);
        EXPECT_EQ(f.host->isCapturePanelVisible(), c.panelComes);
        EXPECT_TRUE(f.host->hasPresentedInitialCapturePanel());
        EXPECT_EQ(f.host->initialCapturePanelStayedAway(), !c.panelComes);
        EXPECT_EQ(settled, 1);
        if (!c.panelComes) {
            // The user's own click on the handle still shows it.
            f.host->toggleCapturePanel(f.handle);
            f.scheduler.run(0);
            EXPECT_TRUE(f.host->isCapturePanelVisible());
        }
        f.host->hideCapturePanel();
    }
}

TEST(CapturePanelHost, ReopenShowsAHiddenPanelAndLeavesAVisibleOne)
{
    HostFixture f;
    EXPECT_FALSE(f.host->applicationShouldHandleReopen());
    f.scheduler.run(0);
    ASSERT_TRUE(f.host->isCapturePanelVisible());
    const QPoint shownAt = f.host->capturePanel()->pos();
    f.handle.translate(-200, 0);
    EXPECT_FALSE(f.host->applicationShouldHandleReopen());
    EXPECT_EQ(f.host->capturePanel()->pos(), shownAt);
}

TEST(CapturePanelHost, ThePanelSnapsBackWhenItRestsNearItsPlace)
{
    const struct {
        int away;
        bool snaps;
    } cases[] = { { 150, true }, { 200, false } };
    for (const auto& c : cases) {
        HostFixture f;
        f.host->showCapturePanel(false, false, QRect(300, 0, 24, 24));
        f.scheduler.run(0);
        const QPoint anchored = f.host->capturePanel()->pos();
        f.host->capturePanel()->move(anchored + QPoint(0, c.away));
        f.host->scheduleCapturePanelMagnetSnap();
        f.scheduler.run(CapturePanelHost::magnetSnapDelay);
        f.scheduler.run(0);
        EXPECT_EQ(f.host->capturePanel()->pos(), c.snaps ? anchored : anchored + QPoint(0, c.away)) << c.away;
    }
}

TEST(CapturePanelHost, ButtonsReachTheirCommandsOrLogThatTheCommandIsMissing)
{
    QStringList calls;
    CapturePanelHost::Commands commands;
    commands.toggleRecording = [&](bool choose) { calls << QStringLiteral("toggleRecording %1").arg(choose); };
    commands.openSlideDeck
        = [&](bool draw, bool present) { calls << QStringLiteral("openSlideDeck %1 %2").arg(draw).arg(present); };
    commands.toggleMode = [&](OverlayMode mode) { calls << QStringLiteral("toggleMode ") + rawValue(mode); };
    commands.openAnnotationEditor = [&](const QString& path, bool temporary) {
        calls << QStringLiteral("openAnnotationEditor %1 %2").arg(path).arg(temporary);
    };
    commands.openURL = [&](const QUrl& url) {
        calls << QStringLiteral("openURL ") + url.toString();
        return true;
    };
    commands.terminate = [&] { calls << QStringLiteral("terminate"); };
    HostFixture f(commands);
    QStringList log;
    const QuorlinLogSink previous = setQuorlinLogSink([&](const QString& line) { log << line; });
    const CapturePanelActions& actions = f.host->panelActions();

    actions.toggleRecording();
    actions.openSlideDeck();
    actions.openPresentationDeck();
    actions.toggleMode(OverlayMode::spotlight);
    actions.quit();
    EXPECT_EQ(calls,
        (QStringList {
            "toggleRecording 1", "openSlideDeck 1 0", "openSlideDeck 0 0", "toggleMode spotlight", "terminate" }));

    // Commands that hide the panel first.
    calls.clear();
    f.host->showCapturePanel(false, true, std::nullopt);
    actions.openImageEditor(QStringLiteral("/tmp/a.png"));
    EXPECT_FALSE(f.host->isCapturePanelVisible());
    f.host->showCapturePanel(false, true, std::nullopt);
    actions.openExcalidraw();
    EXPECT_FALSE(f.host->isCapturePanelVisible());
    EXPECT_EQ(calls, (QStringList { "openAnnotationEditor /tmp/a.png 0", "openURL https://excalidraw.com/" }));

    // The context menu: the panel goes at once, the menu 0.05 s later.
    f.host->showCapturePanel(false, true, std::nullopt);
    actions.showContextMenu();
    EXPECT_FALSE(f.host->isCapturePanelVisible());
    EXPECT_TRUE(f.menuShown.isEmpty());
    f.scheduler.run(CapturePanelHost::contextMenuDelay);
    EXPECT_EQ(f.menuShown, QStringList { "menu" });

    // Not built yet: a log line, nothing else.
    actions.captureArea();
    actions.runOCR(QStringLiteral("/tmp/a.png"));
    EXPECT_EQ(log,
        (QStringList { "Quorlin: panel command unavailable command=captureScreenshotArea",
            "Quorlin: panel command unavailable command=runOCR" }));
    setQuorlinLogSink(previous);
}
