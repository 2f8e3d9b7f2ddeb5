#include <QuorlinApp/StatusItem/FloatingStatusHandle.h>
#include <QuorlinApp/StatusItem/StatusItemController.h>
#include <QuorlinCore/Defaults/UserDefaults.h>
#include <QuorlinCore/Localization/AppLanguage.h>
#include <QuorlinCore/Windows/WindowRoles.h>
#include <QuorlinPlatform/Desktop/FakeTrayHostStatus.h>

#include <TestEnvironment.h>

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QWidget>

namespace {

StatusItemController::HandleFactory floatingHandles(int* made)
{
    return [made]() -> std::unique_ptr<StatusHandle> {
        ++*made;
        return std::make_unique<FloatingStatusHandle>();
    };
}

} // namespace

TEST(StatusItemController, SynthesizedAnchorSitsLeftOfTheRightEdgeInsideTheScreen)
{
    struct Case {
        QRectF frame;
        double thickness;
        QRectF expected;
    } cases[] = {
        // An ordinary screen: 240 pt left of the right edge.
        { QRectF(0, 0, 1440, 900), 24, QRectF(1440 - 264, 900 - 24, 24, 24) },
        // A narrow screen: kept 6 pt from the left edge.
        { QRectF(0, 0, 200, 900), 24, QRectF(6, 900 - 24, 24, 24) },
        // A second screen to the right, and the 22 pt minimum side.
        { QRectF(1440, 0, 1920, 1080), 10, QRectF(1440 + 1920 - 262, 1080 - 22, 22, 22) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(StatusItemController::synthesizedStatusIconAnchorRect(c.frame, c.thickness), c.expected)
            << c.frame.width();
}

TEST(StatusItemController, MenuHasTheThreeCommandsWithTheirShortcuts)
{
    int quits = 0;
    StatusItemController::Actions actions;
    actions.quit = [&] { ++quits; };
    StatusItemController controller(actions);
    setPreferredAppLanguage(AppLanguage::english);
    std::unique_ptr<QMenu> menu = controller.makeLegacyContextMenu();
    QStringList texts;
    QList<QAction*> commands;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            continue;
        texts << action->text();
        commands << action;
    }
    ASSERT_EQ(texts,
        (QStringList { QStringLiteral("Preferences..."), QStringLiteral("Check for Updates..."),
            QStringLiteral("Quit Quorlin") }));
    EXPECT_EQ(commands[0]->shortcut(), QKeySequence(QStringLiteral("Ctrl+,")));
    EXPECT_TRUE(commands[1]->shortcut().isEmpty());
    EXPECT_EQ(commands[2]->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
    commands[2]->trigger();
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(controller.statusMenuDidPerformAction());
}

TEST(StatusItemController, LectureEditionsOfferTheLectureWindowsAfterPreferences)
{
    QStringList ran;
    StatusItemController::Actions actions;
    actions.openSessionReplay = [&] { ran << "replay"; };
    actions.toggleLiveShareWindow = [&] { ran << "live share"; };
    actions.openWebPresentation = [&] { ran << "web"; };
    StatusItemController controller(actions);
    for (const AppLanguage language : { AppLanguage::english, AppLanguage::korean }) {
        setPreferredAppLanguage(language);
        std::unique_ptr<QMenu> menu = controller.makeLegacyContextMenu();
        QStringList texts;
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator())
                texts << action->text();
        }
        if (language == AppLanguage::english) {
            EXPECT_EQ(texts.mid(0, 4),
                (QStringList {
                    "Preferences...", "Session Replay...", "Live Share Window", "Open Web Presentation..." }));
            for (QAction* action : menu->actions()) {
                if (texts.mid(1, 3).contains(action->text()))
                    action->trigger();
            }
        } else {
            EXPECT_EQ(texts.mid(1, 3),
                (QStringList { QString::fromUtf8("세션 리플레이..."), QString::fromUtf8("라이브 공유 창"),
                    QString::fromUtf8("웹 발표 열기...") }));
        }
    }
    setPreferredAppLanguage(AppLanguage::english);
    EXPECT_EQ(ran, (QStringList { "replay", "live share", "web" }));
}

// The windows the menu took away come back however it closes, and a command chosen in it runs
// once they are back, so that what it opens (the preferences, an alert) comes in front of them.
// A window hidden before stays hidden; a second menu opened while the first is still closing
// (a second click on the handle) keeps what the first took away until the last one closes.
TEST(StatusItemController, FloatingWindowsComeBackHoweverTheMenuClosesBeforeTheCommandRuns)
{
    QWidget panel;
    QWidget hiddenBefore;
    StatusItemController::Actions actions;
    actions.collectObscuringWindows = [&] { return QList<QWidget*> { &panel, &hiddenBefore }; };
    QStringList ran;
    const auto record = [&](const QString& name) {
        return [&ran, &panel, name] {
            ran << name + (panel.isVisible() ? QStringLiteral(" shown") : QStringLiteral(" hidden"));
        };
    };
    actions.openPreferences = record(QStringLiteral("preferences"));
    actions.checkForUpdates = record(QStringLiteral("updates"));
    actions.quit = record(QStringLiteral("quit"));
    int made = 0;
    StatusItemController controller(actions, floatingHandles(&made));
    controller.setupMenuBar();
    setPreferredAppLanguage(AppLanguage::english);

    const auto choose = [](QMenu& menu, const QString& text) {
        for (QAction* action : menu.actions()) {
            if (action->text() == text)
                action->trigger();
        }
    };
    const struct {
        const char* name;
        std::function<void(QMenu&)> inMenu;
        QStringList ran;
    } cases[] = {
        { "closed without a command", [](QMenu&) {}, {} },
        { "Preferences...", [&](QMenu& menu) { choose(menu, QStringLiteral("Preferences...")); },
            { QStringLiteral("preferences shown") } },
        { "Check for Updates...", [&](QMenu& menu) { choose(menu, QStringLiteral("Check for Updates...")); },
            { QStringLiteral("updates shown") } },
        { "Quit Quorlin", [&](QMenu& menu) { choose(menu, QStringLiteral("Quit Quorlin")); },
            { QStringLiteral("quit shown") } },
        { "a second menu while the first closes, a command in the second",
            [&](QMenu&) {
                controller.showLegacyContextMenu();
                EXPECT_FALSE(panel.isVisible()) << "the first menu is still open";
                EXPECT_TRUE(ran.isEmpty()) << "the command waits for the last menu";
            },
            { QStringLiteral("preferences shown") } },
    };
    // The second menu, when a case opens one.
    const auto inSecondMenu = [&](QMenu& menu) {
        EXPECT_FALSE(panel.isVisible());
        choose(menu, QStringLiteral("Preferences..."));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        panel.show();
        hiddenBefore.hide();
        ran.clear();
        bool hiddenWhileOpen = false;
        int opened = 0;
        controller.setMenuPresenter([&](QMenu& menu) {
            if (opened++ > 0)
                return inSecondMenu(menu);
            hiddenWhileOpen = !panel.isVisible();
            c.inMenu(menu);
        });
        controller.showLegacyContextMenu();
        EXPECT_TRUE(hiddenWhileOpen);
        EXPECT_TRUE(panel.isVisible());
        EXPECT_FALSE(hiddenBefore.isVisible());
        EXPECT_EQ(ran, c.ran);
    }
}

// While the menu is open the keyboard is its own: the key paths find it held, as for a dialog of
// ours, are told once it shows (they look again only when told), and get it back once it closed.
TEST(StatusItemController, OpenMenuHoldsTheKeyboard)
{
    int made = 0;
    StatusItemController controller({}, floatingHandles(&made));
    controller.setupMenuBar();
    ASSERT_FALSE(WindowRoles::keyboardHeldByDialog());
    bool heldWhileOpen = false;
    bool toldOnceShown = false;
    int notices = 0;
    const QMetaObject::Connection watch = QObject::connect(&WindowRoles::KeyboardOwnerNotifier::shared(),
        &WindowRoles::KeyboardOwnerNotifier::changed, [&] { ++notices; });
    controller.setMenuPresenter([&](QMenu& menu) {
        menu.popup(QPoint(100, 100));
        heldWhileOpen = WindowRoles::keyboardHeldByDialog();
        const int before = notices;
        toldOnceShown = QuorlinTest::waitUntil([&] { return notices > before; });
        menu.hide();
    });
    controller.showLegacyContextMenu();
    QObject::disconnect(watch);
    EXPECT_TRUE(heldWhileOpen);
    EXPECT_TRUE(toldOnceShown);
    EXPECT_FALSE(WindowRoles::keyboardHeldByDialog());
}

// The first key of a shortcut typed at the open menu leaves it open, so that the rest of the
// shortcut reaches the menu too: Alt, which begins the capture and recording shortcuts
// (Alt+Shift+Space pauses a recording), closed it as a menu bar's Alt does, and the rest of the
// shortcut then acted on the recording while the teacher was typing at the menu. Escape closes it.
TEST(StatusItemController, TheOpenMenuStaysOpenOnTheFirstKeyOfAShortcut)
{
    int made = 0;
    StatusItemController controller({}, floatingHandles(&made));
    controller.setupMenuBar();
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers held;
    } cases[] = {
        { "Alt", Qt::Key_Alt, Qt::AltModifier },
        { "Shift", Qt::Key_Shift, Qt::ShiftModifier },
        { "Control", Qt::Key_Control, Qt::ControlModifier },
        { "Shift after Alt", Qt::Key_Shift, Qt::AltModifier | Qt::ShiftModifier },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool openAfterKey = false;
        bool closedByEscape = false;
        controller.setMenuPresenter([&](QMenu& menu) {
            menu.popup(QPoint(100, 100));
            ASSERT_TRUE(QuorlinTest::waitUntil([&] { return menu.isVisible(); }, 30000));
            QTest::keyPress(&menu, c.key, c.held);
            QTest::keyRelease(&menu, c.key, c.held);
            openAfterKey = menu.isVisible();
            QTest::keyClick(&menu, Qt::Key_Escape);
            closedByEscape = !menu.isVisible();
            menu.hide();
        });
        controller.showLegacyContextMenu();
        EXPECT_TRUE(openAfterKey);
        EXPECT_TRUE(closedByEscape);
    }
}

// While recording, the menu's recording controls act in place as the HUD's buttons do: the HUD
// and the border the menu took away are back before the control runs (a stop then takes them away
// itself), as they are before any other command.
TEST(StatusItemController, RecordingControlsInTheMenuBringTheTakenWindowsBackBeforeTheyRun)
{
    QWidget hud;
    QWidget border;
    StatusItemController::Actions actions;
    actions.collectObscuringWindows = [&] { return QList<QWidget*> { &hud, &border }; };
    actions.isScreenRecording = [] { return true; };
    QStringList ran;
    const auto record = [&](const QString& name) {
        return [&ran, &hud, &border, name] {
            ran << name + (hud.isVisible() && border.isVisible() ? QStringLiteral(" shown") : QStringLiteral(" hidden"));
        };
    };
    actions.togglePauseScreenRecording = record(QStringLiteral("pause"));
    actions.stopScreenRecording = record(QStringLiteral("stop"));
    actions.openPreferences = record(QStringLiteral("preferences"));
    int made = 0;
    StatusItemController controller(actions, floatingHandles(&made));
    controller.setupMenuBar();
    const struct {
        const char* item;
        QString ran;
        bool windowsBack;
    } cases[] = {
        { "Pause Recording", QStringLiteral("pause shown"), true },
        { "Stop Recording", QStringLiteral("stop shown"), true },
        { "Preferences...", QStringLiteral("preferences shown"), true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        hud.show();
        border.show();
        ran.clear();
        controller.setMenuPresenter([&](QMenu& menu) {
            for (QAction* action : menu.actions()) {
                if (action->text() == QLatin1String(c.item))
                    action->trigger();
            }
        });
        controller.showLegacyContextMenu();
        EXPECT_EQ(ran, QStringList { c.ran });
        EXPECT_EQ(hud.isVisible(), c.windowsBack);
        EXPECT_EQ(border.isVisible(), c.windowsBack);
    }
}

TEST(StatusItemController, GoneHandleIsRebuiltByTheNextCheck)
{
    qputenv("QUORLIN_STATUS_HANDLE", "handle");
    int made = 0;
    StatusItemController controller({}, floatingHandles(&made));
    controller.setupMenuBar();
    ASSERT_EQ(made, 1);
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return controller.handle()->isAttached(); }));

    controller.ensureStatusItemAttached();
    EXPECT_EQ(made, 1) << "an attached handle is only refreshed";

    controller.handle()->remove();
    EXPECT_FALSE(controller.handle()->isAttached());
    controller.ensureStatusItemAttached();
    EXPECT_EQ(made, 2);
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return controller.handle()->isAttached(); }));
    qunsetenv("QUORLIN_STATUS_HANDLE");
}

TEST(StatusItemController, ANewReconciliationBurstReplacesThePendingOne)
{
    StatusItemController controller({});
    controller.scheduleStatusItemReconciliation();
    EXPECT_EQ(controller.pendingReconciliationCount(), 7);
    controller.scheduleStatusItemReconciliation();
    EXPECT_EQ(controller.pendingReconciliationCount(), 7);
    EXPECT_EQ(StatusItemController::reconciliationDelays(), (QList<double> { 0.1, 0.25, 0.8, 1.8, 3.5, 6.0, 10.0 }));
}

// Where the tray host's comings and goings are announced, nothing polls the handle; each
// announcement starts a burst of re-checks. Where they are not, the 2 s watchdog looks.
TEST(StatusItemController, FollowsAnAnnouncingTrayHostInsteadOfPolling)
{
    struct Case {
        bool announces;
        bool polls;
    } cases[] = { { true, false }, { false, true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.announces);
        auto fake = std::make_unique<FakeTrayHostStatus>();
        fake->announces = c.announces;
        TrayHostStatus::setShared(std::move(fake));
        {
            StatusItemController controller({});
            controller.startStatusItemWatchdog();
            EXPECT_EQ(controller.isPollingStatusItem(), c.polls);
            EXPECT_EQ(controller.pendingReconciliationCount(), 0);
            TrayHostStatus::announceChange();
            EXPECT_EQ(controller.pendingReconciliationCount(), 7);
            controller.stopStatusItemWatchdog();
            EXPECT_FALSE(controller.isPollingStatusItem());
        }
        // A controller that is gone hears nothing more.
        TrayHostStatus::announceChange();
    }
    TrayHostStatus::setShared(nullptr);
}

// The handle is dragged with the left button: it follows inside the work area, the drag is no
// click, and the next handle comes up where the last one was left.
TEST(StatusItemController, TheHandleIsDraggedInsideTheWorkAreaAndRemembered)
{
    const QString key = QStringLiteral("quorlinStatusHandlePosition");
    UserDefaults::standard().remove(key);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    int clicks = 0;
    {
        FloatingStatusHandle handle;
        QObject::connect(&handle, &StatusHandle::leftClicked, [&] { ++clicks; });
        handle.show();
        QWidget* square = handle.widget();
        ASSERT_NE(square, nullptr);
        EXPECT_TRUE(area.contains(square->frameGeometry()));
        const QPoint start = square->pos();
        QTest::mousePress(square, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        QMouseEvent move(
            QEvent::MouseMove, QPointF(10, 10), QPointF(area.center()), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(square, &move);
        QTest::mouseRelease(square, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        EXPECT_NE(square->pos(), start);
        EXPECT_EQ(square->pos(), area.center() - QPoint(10, 10));
        EXPECT_EQ(clicks, 0) << "a drag is no click";

        // Dragged far past the edge: it stays inside the work area.
        QTest::mousePress(square, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        QMouseEvent away(QEvent::MouseMove, QPointF(10, 10), QPointF(area.bottomRight() + QPoint(500, 500)),
            Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(square, &away);
        QTest::mouseRelease(square, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        EXPECT_TRUE(area.contains(square->frameGeometry()));

        // A click without a drag is still a click.
        QTest::mouseClick(square, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        EXPECT_EQ(clicks, 1);
    }
    const std::optional<QPoint> remembered = FloatingStatusHandle::rememberedPosition();
    ASSERT_TRUE(remembered.has_value());
    {
        FloatingStatusHandle again;
        again.show();
        EXPECT_EQ(again.widget()->pos(), *remembered);
    }
    UserDefaults::standard().remove(key);
}

// While a recording runs, the floating handle widens to the left for its time code and two
// controls; a click on a control pauses or stops the recording instead of opening the panel.
TEST(StatusItemController, TheHandleShowsTheRecordingTitleAndItsControlsAct)
{
    struct Case {
        qreal x;
        std::optional<StatusHandle::RecordingControl> control;
    };
    using Control = StatusHandle::RecordingControl;
    // A handle 100 wide: stop in [79, 97), pause/resume in [58, 76).
    for (const Case& c : { Case { 79, Control::stopRecording }, Case { 96.9, Control::stopRecording },
             Case { 97, std::nullopt }, Case { 78.9, std::nullopt }, Case { 76, std::nullopt },
             Case { 75.9, Control::pauseOrResume }, Case { 58, Control::pauseOrResume }, Case { 57.9, std::nullopt } })
        EXPECT_EQ(FloatingStatusHandle::recordingControlAt(QPointF(c.x, 14), 100), c.control) << c.x;

    const QString key = QStringLiteral("quorlinStatusHandlePosition");
    UserDefaults::standard().remove(key);
    qputenv("QUORLIN_STATUS_HANDLE", "handle");
    int made = 0, panels = 0, stops = 0, pauses = 0;
    bool recording = true;
    StatusItemController::Actions actions;
    actions.toggleCapturePanel = [&](const QRect&) { ++panels; };
    actions.isScreenRecording = [&] { return recording; };
    actions.stopScreenRecording = [&] { ++stops; };
    actions.togglePauseScreenRecording = [&] { ++pauses; };
    StatusItemController controller(actions, floatingHandles(&made));
    controller.setupMenuBar();
    auto* handle = static_cast<FloatingStatusHandle*>(controller.handle());
    QWidget* widget = handle->widget();
    ASSERT_NE(widget, nullptr);
    const int right = widget->geometry().right();

    controller.updateRecordingTitle(QDateTime::currentDateTime().addSecs(-3605), false);
    const int wide = FloatingStatusHandle::titledWidth({ QStringLiteral("1:00:05"), false });
    EXPECT_EQ(widget->width(), wide);
    EXPECT_GT(wide, FloatingStatusHandle::side + 42);
    EXPECT_EQ(widget->geometry().right(), right) << "the right edge stays";
    EXPECT_EQ(widget->toolTip(), QStringLiteral("Quorlin recording 60:05"));

    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(wide - 12, 14));
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(wide - 33, 14));
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(10, 14));
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(pauses, 1);
    EXPECT_EQ(panels, 1) << "the logo still opens the panel";

    // A control clicked just as the recording ended does nothing.
    recording = false;
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(wide - 12, 14));
    EXPECT_EQ(stops, 1);

    controller.updateRecordingTitle(std::nullopt, false);
    EXPECT_EQ(widget->width(), FloatingStatusHandle::side);
    EXPECT_EQ(widget->geometry().right(), right);
    EXPECT_EQ(widget->toolTip(), QStringLiteral("Quorlin"));
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(FloatingStatusHandle::side - 12, 14));
    EXPECT_EQ(panels, 2);
    qunsetenv("QUORLIN_STATUS_HANDLE");
    UserDefaults::standard().remove(key);
}
