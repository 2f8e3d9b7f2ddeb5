#include <QuorlinCore/Geometry/ScreenCoordinates.h>
#include <QuorlinCore/Hotkeys/HotkeyManager.h>
#include <QuorlinCore/Hotkeys/GlobalModeShortcut.h>
#include <QuorlinCore/Hotkeys/HotkeyRegistry.h>
#include <QuorlinCore/Hotkeys/QtKeyCombo.h>
#include <QuorlinCore/Logging/QuorlinLog.h>

#include <QuorlinPlatform/Input/FakeGlobalInputMonitor.h>

#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <thread>

namespace {
constexpr quint32 ctrlBit = GlobalInputModifier::ctrl;
constexpr quint32 shiftBit = GlobalInputModifier::shift;
constexpr quint32 altBit = GlobalInputModifier::alt;

struct ManagerHarness {
    HotkeyRegistry registry;
    FakeGlobalInputMonitor* monitor = nullptr;
    std::unique_ptr<HotkeyManager> manager;
    QList<QString> events; // "hotkey:<id>" and "caption:<keys>" in delivery order

    ManagerHarness()
    {
        auto fake = std::make_unique<FakeGlobalInputMonitor>();
        monitor = fake.get();
        manager = std::make_unique<HotkeyManager>(std::move(fake), registry);
        QObject::connect(manager.get(), &HotkeyManager::hotkey, [this](const HotkeyCommand& command) {
            events << QStringLiteral("hotkey:") + command.dispatchIdentifier();
        });
        QObject::connect(manager.get(), &HotkeyManager::keyPress,
            [this](const HotkeyKeyPress& press) { events << QStringLiteral("caption:") + press.keys.join(' '); });
        manager->start();
    }

    bool grabbed(quint16 keyCode, quint32 modifiers) const
    {
        return monitor->grabbedKeys.contains(GlobalKeyGrab { keyCode, modifiers });
    }
};
} // namespace

TEST(HotkeyManager, RegisteredCaptureActionWinsAndIsGrabbed)
{
    ManagerHarness h;
    EXPECT_TRUE(h.grabbed(21, altBit | shiftBit)); // the built-in capture already consumes Alt+Shift+4
    h.monitor->pressKey(21, altBit | shiftBit);
    h.registry.registerAction({ HotkeyActionID("capture.area"), HotkeyKeyCombo(21, HotkeyModifiers(altBit | shiftBit)), true, 11 });
    h.monitor->pressKey(21, altBit | shiftBit);
    EXPECT_EQ(h.events,
        (QList<QString> { "hotkey:captureScreenshotArea", "caption:Alt Shift 4", "hotkey:registered:capture.area",
            "caption:Alt Shift 4" }));
    EXPECT_TRUE(h.grabbed(21, altBit | shiftBit));

    // An action that lets its key through is not grabbed.
    h.registry.registerAction(
        { HotkeyActionID("peek"), HotkeyKeyCombo(0, HotkeyModifiers(ctrlBit | altBit)), false, std::nullopt });
    EXPECT_FALSE(h.grabbed(0, ctrlBit | altBit));
}

TEST(HotkeyManager, EscapeIsGrabbedOnlyWhileSomethingCanEnd)
{
    ManagerHarness h;
    EXPECT_FALSE(h.grabbed(53, 0));
    h.monitor->pressKey(53, 0);
    h.manager->setExitModeAvailable(true);
    EXPECT_TRUE(h.grabbed(53, 0));
    EXPECT_FALSE(h.grabbed(53, shiftBit));
    h.monitor->pressKey(53, 0);
    h.manager->setExitModeAvailable(false);
    EXPECT_FALSE(h.grabbed(53, 0));
    EXPECT_EQ(h.events, (QList<QString> { "caption:⎋", "hotkey:exitMode", "caption:⎋" }));
}

TEST(HotkeyManager, AnEscapeAWindowOfOursReceivedIsNotAlsoAnExitWhicheverComesFirst)
{
    // A text field open on the canvas takes Escape and closes; the same press then reaches the
    // manager from the desktop's raw stream (before or after the field closed), and only a
    // second press leaves the mode.
    ManagerHarness h;
    h.manager->setDrawModeActive(true);
    h.manager->setExitModeAvailable(true);
    QObject window;
    auto localPress = [&](quint32 time) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        press.setTimestamp(time);
        QCoreApplication::sendEvent(&window, &press);
    };
    for (quint32 round = 1; round <= 3; ++round) {
        const quint32 t = round * 1000;
        h.events.clear();
        // The window's delivery first: the field has closed when the raw press arrives.
        h.manager->setTextEditingActive(true);
        EXPECT_FALSE(h.grabbed(53, 0));
        localPress(t);
        h.manager->setTextEditingActive(false);
        EXPECT_TRUE(h.grabbed(53, 0));
        h.monitor->pressKey(53, 0, QString(), false, t);
        // The raw press first, the field still open.
        h.manager->setTextEditingActive(true);
        h.monitor->pressKey(53, 0, QString(), false, t + 100);
        localPress(t + 100);
        h.manager->setTextEditingActive(false);
        // A second Escape, which no window of ours received (grabbed), leaves the mode.
        h.monitor->pressKey(53, 0, QString(), false, t + 200);
        EXPECT_EQ(h.events, (QList<QString> { "caption:⎋", "caption:⎋", "hotkey:exitMode", "caption:⎋" })) << round;
    }
}

TEST(HotkeyManager, ModeFlagsRecomputeTheGrabs)
{
    ManagerHarness h;
    EXPECT_FALSE(h.grabbed(6, ctrlBit));
    EXPECT_FALSE(h.grabbed(35, 0));
    h.manager->setDrawModeActive(true);
    EXPECT_TRUE(h.grabbed(6, ctrlBit));
    EXPECT_TRUE(h.grabbed(35, 0));
    h.manager->setTextEditingActive(true);
    EXPECT_FALSE(h.grabbed(35, 0)); // letters reach the text being edited
    EXPECT_TRUE(h.grabbed(35, altBit));
    h.manager->setTextEditingActive(false);
    h.manager->setPointerPassthroughActive(true);
    EXPECT_FALSE(h.grabbed(6, ctrlBit));
    EXPECT_TRUE(h.grabbed(1, ctrlBit)); // Ctrl+S still toggles pass-through
    h.manager->setDrawModeActive(false);
    h.manager->setPresentationModeActive(true);
    EXPECT_TRUE(h.grabbed(11, ctrlBit));
    EXPECT_FALSE(h.grabbed(18, 0));
    EXPECT_EQ(h.manager->swallowedCombos().size(), h.monitor->grabbedKeys.size());
}

TEST(HotkeyManager, FlagsSetFromAnotherThreadRegrabOnTheManagersThread)
{
    ManagerHarness h;
    std::thread([&h] { h.manager->setDrawModeActive(true); }).join();
    EXPECT_TRUE(h.manager->modeFlags().drawModeActive);
    EXPECT_FALSE(h.grabbed(6, ctrlBit)); // not yet: the recomputation is queued to this thread
    QCoreApplication::processEvents();
    EXPECT_TRUE(h.grabbed(6, ctrlBit));
}

TEST(HotkeyManager, CanvasKeysFollowThePointersDisplay)
{
    ManagerHarness h;
    h.manager->setDrawModeActive(true);
    h.manager->setDisplayLocator([](const QPointF& p) { return p.x() < 100 ? 1u : 2u; });
    h.manager->setCanvasDisplayID(1);
    h.monitor->movePointer(QPoint(50, 50));
    EXPECT_TRUE(h.grabbed(6, ctrlBit));
    h.monitor->movePointer(QPoint(150, 50));
    EXPECT_FALSE(h.grabbed(6, ctrlBit));
    EXPECT_TRUE(h.grabbed(9, altBit)); // Alt+V still picks a tool
    h.monitor->pressKey(6, ctrlBit);
    h.monitor->pressKey(9, altBit);
    EXPECT_EQ(h.events, (QList<QString> { "caption:Ctrl Z", "hotkey:drawTool:select", "caption:Alt V" }));
}

TEST(HotkeyManager, RepeatsAreNeitherResolvedNorDelivered)
{
    ManagerHarness h;
    h.manager->setDrawModeActive(true);
    h.monitor->pressKey(6, ctrlBit);
    h.monitor->pressKey(6, ctrlBit, QString(), true);
    h.monitor->pressKey(6, ctrlBit, QString(), true);
    EXPECT_EQ(h.events, (QList<QString> { "hotkey:drawUndo", "caption:Ctrl Z" }));
}

TEST(HotkeyManager, RawKeyDownsFollowTheResolutionAndIncludeRepeats)
{
    ManagerHarness h;
    QObject::connect(
        h.manager.get(), &HotkeyManager::keyDown,
        [&](const HotkeyKeyCombo& combo, bool isRepeat, bool kept, bool sentAsHotkey) {
            h.events << QStringLiteral("down:%1/%2%3%4%5")
                            .arg(combo.keyCode)
                            .arg(combo.modifiers.rawValue())
                            .arg(isRepeat ? "r" : "")
                            .arg(kept ? "k" : "")
                            .arg(sentAsHotkey ? "h" : "");
        });
    h.monitor->pressKey(1, ctrlBit | shiftBit);
    h.monitor->pressKey(1, ctrlBit | shiftBit, QString(), true);
    h.monitor->pressKey(12, 0, QStringLiteral("q"));
    // Escape with nothing to end: neither a command nor kept from the others.
    h.monitor->pressKey(53);
    h.manager->setExitModeAvailable(true);
    h.monitor->pressKey(53);
    // The press is marked as sent (h) exactly when `hotkey` came for it: the paths that read the
    // raw stream run no second command for it.
    EXPECT_EQ(h.events,
        (QList<QString> { "hotkey:toggleSpotlight", "caption:Ctrl Shift S", "down:1/3kh", "down:1/3rk", "caption:Q",
            "down:12/0", "caption:\u238b", "down:53/0", "hotkey:exitMode", "caption:\u238b", "down:53/0kh" }));
}

TEST(HotkeyManager, ExtraCombosAreGrabbedBesideTheKeyMap)
{
    ManagerHarness h;
    EXPECT_FALSE(h.grabbed(13, ctrlBit));
    h.manager->setExtraGrabbedCombos(
        { HotkeyKeyCombo(13, HotkeyModifiers(ctrlBit)), HotkeyKeyCombo(1, HotkeyModifiers(ctrlBit | shiftBit)) });
    EXPECT_TRUE(h.grabbed(13, ctrlBit));
    EXPECT_TRUE(h.grabbed(1, ctrlBit | shiftBit));
    EXPECT_EQ(h.monitor->grabbedKeys.count(GlobalKeyGrab { 1, ctrlBit | shiftBit }), 1) << "a combination is grabbed once";
    h.manager->setExtraGrabbedCombos({});
    EXPECT_FALSE(h.grabbed(13, ctrlBit));
    EXPECT_TRUE(h.grabbed(1, ctrlBit | shiftBit)) << "the key map still wants it";

    h.monitor->keysDown = { 53 };
    EXPECT_TRUE(h.manager->isKeyDown(53));
    EXPECT_FALSE(h.manager->isKeyDown(1));
}

TEST(HotkeyManager, KeysOfCommandsTheApplicationDropsAreNotGrabbed)
{
    ManagerHarness h;
    EXPECT_TRUE(h.grabbed(21, altBit | shiftBit));
    h.manager->setCommandAvailability(
        [](const HotkeyCommand& command) { return command.kind() != HotkeyCommand::Kind::captureScreenshotArea; });
    EXPECT_FALSE(h.grabbed(21, altBit | shiftBit));
    EXPECT_TRUE(h.grabbed(20, altBit | shiftBit));
    h.monitor->pressKey(21, altBit | shiftBit);
    EXPECT_EQ(h.events.first(), "hotkey:captureScreenshotArea") << "still reported; the application drops it";

    // An extra combination that stands for a dropped command is not grabbed either; one without
    // a command of the key map is.
    h.manager->setExtraGrabbedCombos(
        { HotkeyKeyCombo(21, HotkeyModifiers(altBit | shiftBit)), HotkeyKeyCombo(13, HotkeyModifiers(ctrlBit)) });
    EXPECT_FALSE(h.grabbed(21, altBit | shiftBit));
    EXPECT_TRUE(h.grabbed(13, ctrlBit));
}

TEST(HotkeyManager, PlainKeyGivesTheLayoutsCaptionAndUnknownKeysNothing)
{
    ManagerHarness h;
    h.monitor->pressKey(12, 0, QStringLiteral("q"));
    h.monitor->pressKey(82, ctrlBit); // keypad 0 with Ctrl: no caption
    h.monitor->pressKey(36, 0, QStringLiteral("\r"));
    EXPECT_EQ(h.events, (QList<QString> { "caption:Q", "caption:⏎" }));
}

TEST(HotkeyManager, PointerEventsArriveInYUpGlobalCoordinates)
{
    ManagerHarness h;
    QSignalSpy moves(h.manager.get(), &HotkeyManager::mouseMove);
    QSignalSpy clicks(h.manager.get(), &HotkeyManager::mouseClick);
    h.monitor->movePointer(QPoint(100, 50));
    h.monitor->pressButton(1, QPoint(100, 50));
    h.monitor->pressButton(2, QPoint(100, 50)); // middle: not delivered
    h.monitor->pressButton(3, QPoint(10, 20));
    const qreal height = ScreenCoordinates::primaryScreenHeight();
    ASSERT_EQ(moves.count(), 1);
    EXPECT_EQ(moves[0][0].toPointF(), QPointF(100, height - 50));
    ASSERT_EQ(clicks.count(), 2);
    EXPECT_EQ(clicks[0][0].toBool(), true);
    EXPECT_EQ(clicks[1][0].toBool(), false);
    EXPECT_EQ(clicks[1][1].toPointF(), QPointF(10, height - 20));
}

// A drag on a drawing canvas of ours: the canvas gets every move and reports it; the monitor reads
// and reports none meanwhile, and the moves serve the hotkeys as the monitor's would. When the drag
// ends the monitor reports where the pointer went; a drag whose end is never seen hands the moves
// back by itself.
TEST(HotkeyManager, AWindowOfOursReportsTheMovesOfItsDragInPlaceOfTheMonitor)
{
    ManagerHarness h;
    h.manager->setDrawModeActive(true);
    h.manager->setDisplayLocator([](const QPointF& p) { return p.x() < 100 ? 1u : 2u; });
    h.manager->setCanvasDisplayID(1);
    QSignalSpy moves(h.manager.get(), &HotkeyManager::mouseMove);
    const qreal height = ScreenCoordinates::primaryScreenHeight();

    h.monitor->movePointer(QPoint(50, 50));
    ASSERT_EQ(moves.count(), 1);
    EXPECT_TRUE(h.grabbed(6, ctrlBit));

    h.manager->reportOwnWindowPointerMove(QPointF(60, 300));
    h.manager->reportOwnWindowPointerMove(QPointF(150, 300)); // onto the other display
    EXPECT_TRUE(h.monitor->pointerMovesReportedElsewhere);
    EXPECT_EQ(h.monitor->pointerMovesReportedElsewhereChanges, 1);
    EXPECT_TRUE(h.manager->ownWindowReportsPointerMoves());
    h.monitor->movePointer(QPoint(160, 70)); // the monitor holds its own back
    ASSERT_EQ(moves.count(), 3);
    EXPECT_EQ(moves[1][0].toPointF(), QPointF(60, 300));
    EXPECT_EQ(moves[2][0].toPointF(), QPointF(150, 300));
    EXPECT_FALSE(h.grabbed(6, ctrlBit)) << "the canvas keys follow the moves the window reported";

    h.manager->endOwnWindowPointerMoves();
    EXPECT_FALSE(h.monitor->pointerMovesReportedElsewhere);
    EXPECT_FALSE(h.manager->ownWindowReportsPointerMoves());
    ASSERT_EQ(moves.count(), 4);
    EXPECT_EQ(moves[3][0].toPointF(), QPointF(160, height - 70));
    h.manager->endOwnWindowPointerMoves(); // nothing more to end
    EXPECT_EQ(h.monitor->pointerMovesReportedElsewhereChanges, 2);

    h.manager->reportOwnWindowPointerMove(QPointF(40, 300));
    EXPECT_TRUE(h.monitor->pointerMovesReportedElsewhere);
    EXPECT_TRUE(QuorlinTest::waitUntil([&] { return !h.monitor->pointerMovesReportedElsewhere; }))
        << "a drag whose end is never seen keeps the monitor quiet";
    h.monitor->movePointer(QPoint(30, 30));
    EXPECT_EQ(moves.count(), 6);
}

// While each move makes a new picture (the spotlight, the magnifier), a move the monitor reports
// starts reads of the pointer once a frame: every place the pointer went is reported once, the
// monitor reporting none meanwhile. Once the pointer rests the monitor has the moves back, and its
// next report starts the reads again, on every use. A canvas drag has the moves to itself, and
// turning the reads off, or a monitor that cannot read the pointer so, leaves the monitor's reports.
TEST(HotkeyManager, WhileEachMoveMakesAPictureThePointerIsReadOnceAFrameUntilItRests)
{
    ManagerHarness h;
    h.monitor->pointerReadable = true;
    h.manager->setReadsMovesEachFrame(true);
    QSignalSpy moves(h.manager.get(), &HotkeyManager::mouseMove);
    const qreal height = ScreenCoordinates::primaryScreenHeight();
    const auto reported = [&](int i) { return moves[i][0].toPointF(); };
    const auto rested = [&] {
        return QuorlinTest::waitUntil([&] { return !h.manager->isReadingMovesEachFrame(); });
    };

    for (int use = 0; use < 3; ++use) {
        moves.clear();
        const int x = 100 + use * 200;
        h.monitor->movePointer(QPoint(x, 50));
        ASSERT_EQ(moves.count(), 1) << "the monitor's report";
        EXPECT_TRUE(h.manager->isReadingMovesEachFrame());
        EXPECT_TRUE(h.monitor->pointerMovesReportedElsewhere);
        // Each place is held until a read finds it: one report a place, from the reads.
        for (int step = 1; step <= 4; ++step) {
            h.monitor->movePointer(QPoint(x + step * 10, 50 + step));
            ASSERT_TRUE(QuorlinTest::waitUntil([&] { return moves.count() == step + 1; })) << "use " << use;
            EXPECT_EQ(reported(step), QPointF(x + step * 10, height - (50 + step)));
        }
        ASSERT_TRUE(rested()) << "the reads end once the pointer rests";
        EXPECT_FALSE(h.monitor->pointerMovesReportedElsewhere);
        const int readsAtRest = h.monitor->pointerReads;
        QTest::qWait(5 * HotkeyManager::frameReadInterval);
        EXPECT_EQ(h.monitor->pointerReads, readsAtRest) << "nothing reads a resting pointer";
        EXPECT_FALSE(h.manager->isReadingMovesEachFrame()) << "the monitor's report of the resting pointer";
        EXPECT_LE(moves.count(), 6);
        for (int i = 5; i < moves.count(); ++i)
            EXPECT_EQ(reported(i), QPointF(x + 40, height - 54)) << "where the pointer rests";
    }

    // A canvas drag: the reads stop, and the monitor stays quiet until the drag ends.
    h.monitor->movePointer(QPoint(20, 20));
    EXPECT_TRUE(h.manager->isReadingMovesEachFrame());
    h.manager->reportOwnWindowPointerMove(QPointF(25, height - 25));
    EXPECT_TRUE(QuorlinTest::waitUntil([&] { return !h.manager->isReadingMovesEachFrame(); }));
    EXPECT_TRUE(h.monitor->pointerMovesReportedElsewhere);
    h.manager->endOwnWindowPointerMoves();
    EXPECT_FALSE(h.monitor->pointerMovesReportedElsewhere);

    // Off while reading: the monitor reports every move again.
    h.monitor->movePointer(QPoint(300, 300));
    EXPECT_TRUE(h.manager->isReadingMovesEachFrame());
    h.manager->setReadsMovesEachFrame(false);
    EXPECT_FALSE(h.manager->isReadingMovesEachFrame());
    EXPECT_FALSE(h.monitor->pointerMovesReportedElsewhere);
    moves.clear();
    h.monitor->movePointer(QPoint(310, 300));
    h.monitor->movePointer(QPoint(320, 300));
    EXPECT_EQ(moves.count(), 2);
    EXPECT_FALSE(h.manager->isReadingMovesEachFrame());

    // A monitor that cannot read the pointer so (any more) reports every move itself.
    h.manager->setReadsMovesEachFrame(true);
    h.monitor->movePointer(QPoint(330, 300));
    EXPECT_TRUE(h.manager->isReadingMovesEachFrame());
    h.monitor->pointerReadable = false;
    EXPECT_TRUE(rested()) << "a failed read hands the moves back";
    EXPECT_FALSE(h.monitor->pointerMovesReportedElsewhere);
    moves.clear();
    h.monitor->movePointer(QPoint(340, 300));
    h.monitor->movePointer(QPoint(350, 300));
    EXPECT_EQ(moves.count(), 2);
    EXPECT_FALSE(h.manager->isReadingMovesEachFrame());
}

TEST(HotkeyManager, LogsWhenTheDesktopCannotBeWatched)
{
    QStringList lines;
    const QuorlinLogSink previous = setQuorlinLogSink([&lines](const QString& line) { lines << line; });
    {
        HotkeyRegistry registry;
        auto fake = std::make_unique<FakeGlobalInputMonitor>();
        fake->nextStartResult = GlobalInputMonitor::StartResult::noRawInput;
        FakeGlobalInputMonitor* monitor = fake.get();
        HotkeyManager manager(std::move(fake), registry);
        manager.start();
        EXPECT_FALSE(manager.isTapHealthy());
        emit monitor->grabFailed(GlobalKeyGrab { 21, altBit | shiftBit });
    }
    setQuorlinLogSink(previous);
    EXPECT_EQ(lines,
        (QStringList { "HotkeyManager: hid event tap 생성 실패",
            "HotkeyManager: 이벤트 탭 생성 실패 (XInput 2 확인 필요)",
            "HotkeyManager: key grab 실패 key=21 modifiers=6" }));
}

TEST(HotkeyManager, StopsItsMonitorWhenDestroyed)
{
    struct Watched : FakeGlobalInputMonitor {
        bool* stopped;
        explicit Watched(bool* flag)
            : stopped(flag)
        {
        }
        void stop() override
        {
            *stopped = running;
            FakeGlobalInputMonitor::stop();
        }
    };
    bool stoppedWhileRunning = false;
    HotkeyRegistry registry;
    {
        HotkeyManager manager(std::make_unique<Watched>(&stoppedWhileRunning), registry);
        manager.start();
        EXPECT_TRUE(manager.isTapHealthy());
    }
    EXPECT_TRUE(stoppedWhileRunning);
}

TEST(HotkeyManager, KeepsTheCombinationsAnotherClientHoldsUntilTheyAreFree)
{
    ManagerHarness h;
    QSignalSpy changed(h.manager.get(), &HotkeyManager::grabsChanged);
    const HotkeyKeyCombo zoom(6, HotkeyModifiers(ctrlBit | shiftBit));
    const HotkeyKeyCombo escape(53, HotkeyModifiers());
    ASSERT_TRUE(h.grabbed(6, ctrlBit | shiftBit));
    EXPECT_TRUE(h.manager->failedGrabs().isEmpty());

    // Another program holds Ctrl+Shift+Z and Escape: the next grab set reports both.
    h.monitor->heldElsewhere = { GlobalKeyGrab { 6, ctrlBit | shiftBit }, GlobalKeyGrab { 53, 0 } };
    h.manager->setExitModeAvailable(true);
    EXPECT_EQ(changed.count(), 1);
    const QList<HotkeyKeyCombo> failed = h.manager->failedGrabs();
    EXPECT_EQ(QSet<HotkeyKeyCombo>(failed.begin(), failed.end()), (QSet<HotkeyKeyCombo> { zoom, escape }));

    // Escape is no longer wanted: only Ctrl+Shift+Z stays reported.
    h.manager->setExitModeAvailable(false);
    EXPECT_EQ(h.manager->failedGrabs(), (QList<HotkeyKeyCombo> { zoom }));

    // The other program lets go: the next grab set takes it and the report clears.
    h.monitor->heldElsewhere.clear();
    h.manager->setExitModeAvailable(true);
    EXPECT_TRUE(h.manager->failedGrabs().isEmpty());
    EXPECT_EQ(changed.count(), 3);
}

// While a dialog or text field of ours has the keyboard, no key of any mode acts and none is kept
// from it (the application's extra combinations neither); the grabs come back as they were after.
TEST(HotkeyManager, NoKeyActsOrIsGrabbedWhileADialogHasTheKeyboard)
{
    struct ModeCase {
        const char* name;
        bool draw;
        bool presentation;
    };
    const ModeCase modes[] = { { "idle", false, false }, { "drawing", true, false }, { "presenting", false, true } };
    for (const ModeCase& mode : modes) {
        SCOPED_TRACE(mode.name);
        ManagerHarness h;
        h.manager->setDrawModeActive(mode.draw);
        h.manager->setPresentationModeActive(mode.presentation);
        h.manager->setExitModeAvailable(mode.draw || mode.presentation);
        h.manager->setExtraGrabbedCombos({ HotkeyKeyCombo(1, HotkeyModifiers(ctrlBit)) });
        const QList<GlobalKeyGrab> before = h.monitor->grabbedKeys;
        ASSERT_FALSE(before.isEmpty());

        h.manager->setKeyboardOwnedByDialog(true);
        EXPECT_TRUE(h.monitor->grabbedKeys.isEmpty());
        h.events.clear();
        // A path typed into the file name, Escape, a capture key, a tool key with Alt, Ctrl+Z.
        for (const auto& [key, modifiers] : std::initializer_list<std::pair<quint16, quint32>> {
                 { 17, 0 }, { 35, 0 }, { 18, 0 }, { 53, 0 }, { 21, altBit | shiftBit }, { 9, altBit }, { 6, ctrlBit }, { 1, ctrlBit } })
            h.monitor->pressKey(key, modifiers);
        for (const QString& event : std::as_const(h.events))
            EXPECT_FALSE(event.startsWith(QStringLiteral("hotkey:"))) << qPrintable(event);

        h.manager->setKeyboardOwnedByDialog(false);
        EXPECT_EQ(h.monitor->grabbedKeys.size(), before.size());
        for (const GlobalKeyGrab& grab : before)
            EXPECT_TRUE(h.monitor->grabbedKeys.contains(grab)) << grab.keyCode << " " << grab.modifiers;
    }
}

// An alert answered by a click: a colour key typed at it reaches the window first (Qt delivers it
// to the alert, which had the focus), while the desktop's raw stream may report the same press only
// after the click has closed the alert. Either way the press stays the alert's; a later press acts.
TEST(HotkeyManager, APressADialogReceivedStaysItsOwnWhenReportedAfterTheDialogClosed)
{
    ManagerHarness h;
    h.manager->setDrawModeActive(true);
    QObject alert;
    auto localPress = [&](quint32 time) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_2, Qt::NoModifier, QStringLiteral("2"));
        press.setTimestamp(time);
        QCoreApplication::sendEvent(&alert, &press);
    };
    for (quint32 round = 1; round <= 3; ++round) {
        const quint32 t = round * 1000;
        h.events.clear();
        h.manager->setKeyboardOwnedByDialog(true);
        localPress(t);
        h.manager->setKeyboardOwnedByDialog(false);
        h.monitor->pressKey(19, 0, QStringLiteral("2"), false, t);
        // A press the alert never saw (it was gone) is a colour key again.
        h.monitor->pressKey(19, 0, QStringLiteral("2"), false, t + 100);
        EXPECT_EQ(h.events, (QList<QString> { "caption:2", "hotkey:drawColor:1", "caption:2" })) << round;
    }
}

// The preferences or the window picker is active: the capture, recording and mode shortcuts act as
// over any other program, while the keys typed at the window (colours, tools, pages, Escape) are
// its own, neither acted on nor grabbed; the grabs come back as they were after.
TEST(HotkeyManager, AWindowThatAsksSomethingKeepsTheToolKeysButNotTheShortcuts)
{
    struct Key {
        const char* name;
        quint16 keyCode;
        quint32 modifiers;
        bool acts;
    };
    const Key keys[] = {
        { "area capture", 21, altBit | shiftBit, true },
        { "drawing mode", 2, ctrlBit | shiftBit, true },
        { "colour", 19, 0, false },
        { "pen tool", 35, 0, false },
        { "undo", 6, ctrlBit, false },
        { "tool with Alt", 9, altBit, false },
        { "next page", 124, 0, false },
        { "Escape", 53, 0, false },
    };
    ManagerHarness h;
    h.manager->setDrawModeActive(true);
    h.manager->setExitModeAvailable(true);
    const QList<GlobalKeyGrab> before = h.monitor->grabbedKeys;
    h.manager->setToolKeysOwnedByWindow(true);
    for (const Key& key : keys) {
        h.events.clear();
        h.monitor->pressKey(key.keyCode, key.modifiers);
        const bool acted = std::any_of(h.events.cbegin(), h.events.cend(),
            [](const QString& event) { return event.startsWith(QStringLiteral("hotkey:")); });
        EXPECT_EQ(acted, key.acts) << key.name;
        EXPECT_EQ(h.grabbed(key.keyCode, key.modifiers), key.acts) << key.name;
    }
    h.manager->setToolKeysOwnedByWindow(false);
    EXPECT_EQ(h.monitor->grabbedKeys.size(), before.size());
    for (const GlobalKeyGrab& grab : before)
        EXPECT_TRUE(h.monitor->grabbedKeys.contains(grab)) << grab.keyCode << " " << grab.modifiers;
}

// An editor of ours has the keyboard while drawing: the combinations it binds (redo on
// Ctrl+Shift+Z, the magnifier's shortcut elsewhere; undo and save, drawing keys elsewhere) neither
// act nor are kept from it, an extra combination of the application neither; every other shortcut
// acts as before, and once the editor loses the keyboard its keys are global again.
TEST(HotkeyManager, TheKeysTheActiveWindowBindsAreItsOwnUntilItLosesTheKeyboard)
{
    const HotkeyKeyCombo redo(6, HotkeyModifiers(ctrlBit | shiftBit));
    const HotkeyKeyCombo undo(6, HotkeyModifiers(ctrlBit));
    const HotkeyKeyCombo save(1, HotkeyModifiers(ctrlBit));
    struct Key {
        const char* name;
        HotkeyKeyCombo combo;
        bool owned;
    };
    const Key keys[] = {
        { "redo (magnifier)", redo, true },
        { "undo (drawing undo)", undo, true },
        { "save (pass-through)", save, true },
        { "drawing mode", HotkeyKeyCombo(2, HotkeyModifiers(ctrlBit | shiftBit)), false },
        { "area capture", HotkeyKeyCombo(21, HotkeyModifiers(altBit | shiftBit)), false },
    };
    ManagerHarness h;
    h.manager->setDrawModeActive(true);
    h.manager->setExtraGrabbedCombos({ redo });
    const QList<GlobalKeyGrab> before = h.monitor->grabbedKeys;
    for (const Key& key : keys)
        ASSERT_TRUE(h.grabbed(key.combo.keyCode, key.combo.modifiers.rawValue())) << key.name;

    h.manager->setKeysOwnedByWindow({ redo, undo, save });
    for (const Key& key : keys) {
        SCOPED_TRACE(key.name);
        h.events.clear();
        h.monitor->pressKey(key.combo.keyCode, key.combo.modifiers.rawValue());
        const bool acted = std::any_of(h.events.cbegin(), h.events.cend(),
            [](const QString& event) { return event.startsWith(QStringLiteral("hotkey:")); });
        EXPECT_EQ(acted, !key.owned);
        EXPECT_EQ(h.grabbed(key.combo.keyCode, key.combo.modifiers.rawValue()), !key.owned);
        EXPECT_EQ(h.manager->isKeyOwnedByWindow(key.combo), key.owned);
    }

    h.manager->setKeysOwnedByWindow({});
    EXPECT_EQ(h.monitor->grabbedKeys.size(), before.size());
    for (const GlobalKeyGrab& grab : before)
        EXPECT_TRUE(h.monitor->grabbedKeys.contains(grab)) << grab.keyCode << " " << grab.modifiers;
    h.events.clear();
    h.monitor->pressKey(redo.keyCode, redo.modifiers.rawValue());
    EXPECT_TRUE(h.events.contains(QStringLiteral("hotkey:") + HotkeyCommand::forModeShortcut(GlobalModeShortcut::zoom).dispatchIdentifier()))
        << qPrintable(h.events.join(QLatin1Char(' ')));
}

// The keys a window of ours binds, as its shortcuts name them, at their places on the US layout.
TEST(HotkeyManager, AWindowsQtKeysNameTheirPositions)
{
    const HotkeyModifiers ctrl = HotkeyModifiers::command();
    const HotkeyModifiers shift = HotkeyModifiers::shift();
    const struct {
        QKeyCombination keys;
        std::optional<HotkeyKeyCombo> combo;
    } cases[] = {
        { Qt::CTRL | Qt::SHIFT | Qt::Key_Z, HotkeyKeyCombo(6, ctrl | shift) },
        { Qt::CTRL | Qt::Key_S, HotkeyKeyCombo(1, ctrl) },
        { Qt::CTRL | Qt::Key_0, HotkeyKeyCombo(29, ctrl) },
        { Qt::CTRL | Qt::Key_Minus, HotkeyKeyCombo(27, ctrl) },
        { Qt::CTRL | Qt::Key_Plus, HotkeyKeyCombo(24, ctrl | shift) },
        { Qt::CTRL | Qt::Key_K, HotkeyKeyCombo(40, ctrl) },
        { Qt::ALT | Qt::SHIFT | Qt::Key_3, HotkeyKeyCombo(20, HotkeyModifiers::option() | shift) },
        { QKeyCombination(Qt::Key_Space), HotkeyKeyCombo(49, HotkeyModifiers()) },
        { QKeyCombination(Qt::Key_Escape), HotkeyKeyCombo(53, HotkeyModifiers()) },
        { QKeyCombination(Qt::Key_Return), HotkeyKeyCombo(36, HotkeyModifiers()) },
        { QKeyCombination(Qt::Key_I), HotkeyKeyCombo(34, HotkeyModifiers()) },
        { QKeyCombination(Qt::Key_Eacute), std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(hotkeyComboForQtKey(c.keys), c.combo) << QKeySequence(c.keys).toString().toStdString();
}
