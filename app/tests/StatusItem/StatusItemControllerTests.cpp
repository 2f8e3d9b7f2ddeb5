#include <QuorlinApp/StatusItem/FloatingStatusHandle.h>
#include <QuorlinApp/StatusItem/StatusItemController.h>
#include <QuorlinCore/Defaults/UserDefaults.h>
#include <QuorlinCore/Localization/AppLanguage.h>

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

TEST(StatusItemController, FloatingWindowsComeBackOnlyWhenTheMenuClosesWithoutACommand)
{
    QWidget panel;
    QWidget hiddenBefore;
    panel.show();
    StatusItemController::Actions actions;
    actions.collectObscuringWindows = [&] { return QList<QWidget*> { &panel, &hiddenBefore }; };
    actions.openPreferences = [] {};
    int made = 0;
    StatusItemController controller(actions, floatingHandles(&made));
    controller.setupMenuBar();

    // Closed without a command: the panel is back, the window that was hidden stays hidden.
    controller.setMenuPresenter([&](QMenu&) { EXPECT_FALSE(panel.isVisible()); });
    controller.showLegacyContextMenu();
    EXPECT_TRUE(panel.isVisible());
    EXPECT_FALSE(hiddenBefore.isVisible());

    // "Preferences..." chosen: the panel stays away.
    controller.setMenuPresenter([](QMenu& menu) { menu.actions().first()->trigger(); });
    controller.showLegacyContextMenu();
    EXPECT_FALSE(panel.isVisible());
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
