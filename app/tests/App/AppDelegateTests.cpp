#include <QuorlinApp/App/AppDelegate.h>
#include <QuorlinApp/CapturePanel/CapturePanelHost.h>
#include <QuorlinApp/CapturePanel/CapturePanelWindow.h>
#include <QuorlinApp/Controller/PointerBroadcaster.h>
#include <QuorlinApp/Drawing/DrawingChromeHost.h>
#include <QuorlinApp/Drawing/Toolbar/DrawingToolbarWindow.h>
#include <QuorlinApp/Drawing/UtilityBar/DrawingUtilityBarWindow.h>
#include <QuorlinApp/Preferences/PreferencesWindowHost.h>
#include <QuorlinApp/Settings/AppSettings.h>
#include <QuorlinApp/StatusItem/StatusItemController.h>

#include <QuorlinCore/Localization/AppLanguage.h>
#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinCore/Windows/WindowStacker.h>
#include <QuorlinPlatform/Input/FakeGlobalInputMonitor.h>
#include <QuorlinPlatform/Platform/PlatformMode.h>

#include <gtest/gtest.h>

#include <PlatformModeScope.h>

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QMenu>

#include <memory>
#include <utility>
#include <vector>

namespace {

// Collects deferred work instead of running it on timers.
struct DelegateScheduler {
    std::vector<std::pair<double, std::function<void()>>> pending;

    AppDelegate::Scheduler scheduler()
    {
        return [this](double seconds, std::function<void()> fn) { pending.emplace_back(seconds, std::move(fn)); };
    }
    // Runs every task queued for exactly this delay.
    int run(double seconds)
    {
        int ran = 0;
        auto tasks = std::exchange(pending, {});
        for (auto& [delay, fn] : tasks) {
            if (delay == seconds) {
                fn();
                ++ran;
            } else {
                pending.emplace_back(delay, std::move(fn));
            }
        }
        return ran;
    }
};

// The delegate's hotkey manager and display service run on the platform's fakes here: no test
// process of this file talks to a shared X server.
using FakePlatform = QuorlinTest::PlatformModeScope;

// A delegate on the fakes whose deferred work the test runs, counting the "Ready!" bubbles it shows.
struct ReadyCheckDelegate {
    const FakePlatform fakes { true };
    AppDelegate delegate;
    DelegateScheduler scheduler;
    int bubbles = 0;

    ReadyCheckDelegate()
    {
        delegate.setScheduler(scheduler.scheduler());
        delegate.readyCheck().showReadyBubble = [this] { ++bubbles; };
    }
};

} // namespace

TEST(AppDelegate, LaunchRunsItsStepsInTheFixedOrder)
{
    const FakePlatform fakes(true);
    AppDelegate delegate;
    QStringList steps;
    DelegateScheduler scheduler;
    delegate.setScheduler(scheduler.scheduler());
    delegate.setStepRecorder([&](const QString& step) { steps << step; });
    delegate.applicationDidFinishLaunching();
    EXPECT_EQ(steps,
        (QStringList {
            "configureQuorlinModalRouting",
            "setApplicationIcon",
            "applyActivationPolicyForCurrentPermissions",
            "checkAccessibility",
            "setupMenuBar",
            "recordScreenFrames",
            "rebuildWindows",
            "setupGlobalMouseMonitors",
            "setupEscapeKeyMonitors",
            "setupHotkeys",
            "setupBindings",
            "setupRecordingCallbacks",
            "startUpdateChecker",
            "recoverUnfinishedSessions",
            "recoverUnfinishedRecordings",
            "scheduleReadyCheck",
            "installObservers",
            "scheduleInitialCapturePanelPresentation",
            "startStatusItemWatchdog",
        }));
    delegate.applicationDidFinishLaunching();
    EXPECT_EQ(steps.size(), 19) << "launch runs once";
    delegate.applicationWillTerminate();
}

TEST(AppDelegate, ReadyBubbleOnlyWhenThePanelNeverAppeared)
{
    struct Case {
        bool presented;
        bool visible;
        int bubbles;
    } cases[] = { { false, false, 1 }, { true, false, 0 }, { false, true, 0 } };
    for (const Case& c : cases) {
        ReadyCheckDelegate launch;
        AppDelegate& delegate = launch.delegate;
        delegate.readyCheck().isCapturePanelVisible = [&] { return c.visible; };
        delegate.applicationDidFinishLaunching();
        delegate.readyCheck().hasPresentedInitialCapturePanel = c.presented;
        EXPECT_EQ(launch.scheduler.run(4.2), 1);
        EXPECT_EQ(launch.bubbles, c.bubbles) << c.presented << c.visible;
        delegate.applicationWillTerminate();
    }
}

// The ready check's log line says what the launch's capture panel did: it came up, or it stayed
// away because the user was already at work (a window of ours shown first, a capture started);
// neither brings the bubble.
TEST(AppDelegate, TheReadyCheckSaysWhetherTheLaunchPanelCameOrStayedAway)
{
    enum class First { nothing, userWindow, capture };
    const struct {
        const char* name;
        First first;
        const char* panel;
    } cases[] = {
        { "nothing in the way", First::nothing, "shown" },
        { "a window the user works in", First::userWindow, "away" },
        { "a capture started", First::capture, "away" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReadyCheckDelegate launch;
        AppDelegate& delegate = launch.delegate;
        QStringList log;
        const QuorlinLogSink previous = setQuorlinLogSink([&](const QString& line) {
            if (line.startsWith(QLatin1String("Quorlin: ready check")))
                log << line;
        });
        delegate.applicationDidFinishLaunching();
        QWidget opened(nullptr, Qt::Window);
        if (c.first == First::userWindow) {
            opened.setAttribute(Qt::WA_ShowWithoutActivating);
            opened.setGeometry(100, 100, 200, 150);
            opened.show();
        } else if (c.first == First::capture) {
            delegate.capturePanelHost()->hideCapturePanel();
        }
        for (const double delay : { 0.2, 0.35, 0.65, 1.0, 2.0, 3.5, 0.0 })
            launch.scheduler.run(delay);
        EXPECT_EQ(launch.scheduler.run(4.2), 1);
        setQuorlinLogSink(previous);
        EXPECT_EQ(log, QStringList { QStringLiteral("Quorlin: ready check panel=") + QLatin1String(c.panel) });
        EXPECT_EQ(delegate.capturePanelHost()->isCapturePanelVisible(), c.first == First::nothing);
        EXPECT_EQ(launch.bubbles, 0);
        delegate.applicationWillTerminate();
    }
}

TEST(AppDelegate, DisplayChangesRebuildOnlyForNewFramesAndWaitForADialog)
{
    const FakePlatform fakes(true);
    AppDelegate delegate;
    DelegateScheduler scheduler;
    QList<QRect> frames { QRect(0, 0, 1920, 1080) };
    delegate.setScheduler(scheduler.scheduler());
    delegate.setScreenFramesProvider([&] { return frames; });
    delegate.applicationDidFinishLaunching();
    scheduler.run(0); // what the launch left for its next turn
    const int afterLaunch = delegate.rebuildCount();

    // Same frames: nothing to rebuild.
    delegate.screensChanged();
    EXPECT_EQ(scheduler.run(0), 0);

    // New frames: one rebuild on the next turn.
    frames.append(QRect(1920, 0, 1920, 1080));
    delegate.screensChanged();
    EXPECT_EQ(scheduler.run(0), 1);
    EXPECT_EQ(delegate.rebuildCount(), afterLaunch + 1);

    // Two changes while a dialog is up: none now, one after it ends.
    delegate.setPresentingModalFileDialog(true);
    frames.removeLast();
    delegate.screensChanged();
    frames.append(QRect(0, 1080, 800, 600));
    delegate.screensChanged();
    EXPECT_EQ(scheduler.run(0), 0);
    EXPECT_TRUE(delegate.pendingScreensChangedReplay());
    delegate.endModalState();
    EXPECT_EQ(scheduler.run(0), 1);
    EXPECT_EQ(delegate.rebuildCount(), afterLaunch + 2);
    EXPECT_FALSE(delegate.pendingScreensChangedReplay());
    delegate.applicationWillTerminate();
}

// A press of a mouse button is one click for the overlays and the recording's click log, however
// long the first delivery takes: on a busy machine the short debounce no longer tells two
// deliveries of one press apart, so there is only one.
TEST(AppDelegate, EachButtonPressIsBroadcastOnce)
{
    const FakePlatform fakes(true);
    FakeGlobalInputMonitor* monitor = nullptr;
    AppDelegate::Environment environment;
    environment.makeInputMonitor = [&monitor] {
        auto made = std::make_unique<FakeGlobalInputMonitor>();
        monitor = made.get();
        return made;
    };
    AppDelegate delegate(environment);
    DelegateScheduler scheduler;
    delegate.setScheduler(scheduler.scheduler());
    delegate.applicationDidFinishLaunching();
    ASSERT_NE(monitor, nullptr);
    PointerBroadcaster& pointer = delegate.pointerBroadcaster();
    // Every reading of the clock comes a second after the last, as when each delivery of a press
    // waits for a busy machine.
    double now = 0;
    pointer.setClock([&now] { return now += 1.0; });
    int clicks = 0;
    pointer.logClickIfRecording = [&clicks](bool, const QPointF&) { ++clicks; };
    for (int press = 1; press <= 3; ++press) {
        monitor->pressButton(press == 2 ? 3 : 1, QPoint(200 * press, 300));
        EXPECT_EQ(clicks, press);
    }
    delegate.applicationWillTerminate();
}

// The status menu hides the floating windows it would cover while it is open and brings them back
// when it closes without a command: the delegate names them (the capture panel here).
TEST(AppDelegate, StatusMenuHidesTheCapturePanelWhileItIsOpen)
{
    const FakePlatform fakes(true);
    AppDelegate delegate;
    DelegateScheduler scheduler;
    delegate.setScheduler(scheduler.scheduler());
    delegate.applicationDidFinishLaunching();
    ASSERT_NE(delegate.capturePanelHost(), nullptr);
    ASSERT_NE(delegate.statusItem(), nullptr);
    ASSERT_TRUE(delegate.capturePanelHost()->showCapturePanel(false, false, std::nullopt));
    QWidget* panel = delegate.capturePanelHost()->capturePanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->isVisible());

    bool hiddenWhileOpen = false;
    delegate.statusItem()->setMenuPresenter([&](QMenu&) { hiddenWhileOpen = !panel->isVisible(); });
    delegate.statusItem()->showLegacyContextMenu();
    EXPECT_TRUE(hiddenWhileOpen);
    EXPECT_TRUE(panel->isVisible()) << "closed without a command: the panel is back";
    delegate.applicationWillTerminate();
}

// In drawing mode the status menu leaves the drawing palette and control bar where they are (it
// opens above them) and takes only the capture panel away while it is open; the panel comes back
// when it closes, also after "Preferences...", whose window then opens in front of the tools.
TEST(AppDelegate, StatusMenuLeavesTheDrawingToolsInPlaceAndTakesOnlyThePanel)
{
    const FakePlatform fakes(true);
    AppDelegate delegate;
    DelegateScheduler scheduler;
    delegate.setScheduler(scheduler.scheduler());
    delegate.applicationDidFinishLaunching();
    ASSERT_NE(delegate.statusItem(), nullptr);
    delegate.settings()->setMode(OverlayMode::draw);
    scheduler.run(0);
    QWidget* palette = delegate.drawingChrome().toolbarWindow();
    QWidget* bar = delegate.drawingChrome().utilityBarWindow();
    ASSERT_NE(palette, nullptr);
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(palette->isVisible());
    ASSERT_TRUE(bar->isVisible());
    ASSERT_TRUE(delegate.capturePanelHost()->showCapturePanel(false, false, std::nullopt));
    QWidget* panel = delegate.capturePanelHost()->capturePanel();
    ASSERT_NE(panel, nullptr);

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const bool choosePreferences = round == 2;
        QStringList shownWhileOpen;
        delegate.statusItem()->setMenuPresenter([&](QMenu& menu) {
            for (QWidget* window : { panel, palette, bar }) {
                if (window->isVisible())
                    shownWhileOpen << window->metaObject()->className();
            }
            if (choosePreferences)
                menu.actions().first()->trigger();
        });
        delegate.statusItem()->showLegacyContextMenu();
        EXPECT_EQ(shownWhileOpen,
            QStringList({ palette->metaObject()->className(), bar->metaObject()->className() }));
        EXPECT_TRUE(panel->isVisible() || choosePreferences);
        EXPECT_TRUE(palette->isVisible());
        EXPECT_TRUE(bar->isVisible());
    }
    ASSERT_NE(delegate.preferences(), nullptr);
    QWidget* preferences = delegate.preferences()->window();
    ASSERT_NE(preferences, nullptr);
    EXPECT_TRUE(preferences->isVisible());
    const QList<QWidget*> order = WindowStacker::shared().stackOrder();
    EXPECT_EQ(order.indexOf(preferences), order.size() - 1) << "the preferences lie above the tools";
    preferences->close();
    delegate.settings()->setMode(OverlayMode::none);
    delegate.applicationWillTerminate();
}

// Qt's own texts (a file dialog's buttons and its type column) follow the interface language from
// the start and as the user changes it while the application runs.
TEST(AppDelegate, QtsOwnTextsFollowTheLanguageAsItChanges)
{
    if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ko.qm")))
        GTEST_SKIP() << "Qt's translations (qt6-translations-l10n) are not installed";
    const FakePlatform fakes { true };
    const struct {
        AppLanguage language;
        const char* cancel;
        const char* folder;
    } steps[] = {
        { AppLanguage::korean, "취소", "폴더" },
        { AppLanguage::english, "Cancel", "Folder" },
        { AppLanguage::korean, "취소", "폴더" },
    };
    AppSettings* settings = nullptr;
    std::unique_ptr<AppDelegate> delegate;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.cancel);
        if (!delegate) {
            setPreferredAppLanguage(step.language);
            delegate = std::make_unique<AppDelegate>();
            settings = delegate->settings();
        } else {
            settings->setLanguage(step.language);
        }
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString::fromUtf8(step.cancel));
        EXPECT_EQ(QCoreApplication::translate("QAbstractFileIconProvider", "Folder", "All other platforms"),
            QString::fromUtf8(step.folder));
    }
    delegate.reset();
    setPreferredAppLanguage(AppLanguage::english);
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}
