#include <QuorlinPlatform/Input/LinuxGlobalInputMonitor.h>

#include "TestEnvironment.h"
#include "X11TestInput.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>

namespace {
constexpr int xEscape = 9;
constexpr int xA = 38;
constexpr int xS = 39;
constexpr int xControlL = 37;
constexpr int xShiftL = 50;

constexpr quint16 virtualA = 0;
constexpr quint16 virtualS = 1;
constexpr quint16 virtualEscape = 53;

// Collects the monitor's signals on the test thread.
struct Recorder : QObject {
    QList<GlobalKeyEvent> keys;
    QList<QPoint> moves;
    QList<int> buttons;
    int grabsApplied = 0;

    explicit Recorder(GlobalInputMonitor& monitor)
    {
        connect(&monitor, &GlobalInputMonitor::keyPressed, this, [this](const GlobalKeyEvent& e) { keys << e; });
        connect(&monitor, &GlobalInputMonitor::pointerMoved, this, [this](const QPoint& p) { moves << p; });
        connect(&monitor, &GlobalInputMonitor::buttonPressed, this, [this](int b, const QPoint&) { buttons << b; });
        connect(&monitor, &GlobalInputMonitor::grabsApplied, this, [this](int) { ++grabsApplied; });
    }
};

// Runs the event loop itself (not processEvents in turns: it goes to sleep between wakes) for
// `ms`, or until `done`; whether it is done.
bool runEventLoopFor(int ms, const std::function<bool()>& done = {})
{
    QEventLoop loop;
    QTimer check;
    if (done) {
        QObject::connect(&check, &QTimer::timeout, &loop, [&] {
            if (done())
                loop.quit();
        });
        check.start(20);
    }
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return !done || done();
}

// How many times the monitor's thread has gone to sleep and woken so far; none when it is not
// found.
std::optional<long> monitorThreadWakes()
{
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != "QuorlinInput")
            continue;
        QFile status(tasks.filePath(task + QStringLiteral("/status")));
        if (!status.open(QIODevice::ReadOnly))
            return std::nullopt;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("voluntary_ctxt_switches:"))
                return line.mid(line.indexOf(':') + 1).trimmed().toLong();
        }
    }
    return std::nullopt;
}

// A monitor on the test display and what it reported.
class LinuxGlobalInputMonitorX11 : public ::testing::Test {
protected:
    // Starts the monitor with these grabs, following a still pointer or not, and waits until the
    // grabs are in place.
    ::testing::AssertionResult start(const QList<GlobalKeyGrab>& grabs = {}, bool followsStillPointer = false)
    {
        if (!grabs.isEmpty())
            monitor.setGrabbedKeys(grabs);
        if (followsStillPointer)
            monitor.setFollowsStillPointer(true);
        if (monitor.start() != GlobalInputMonitor::StartResult::started)
            return ::testing::AssertionFailure() << "the monitor did not start";
        if (!QuorlinTest::waitUntil([&] { return recorder.grabsApplied > 0; }))
            return ::testing::AssertionFailure() << "no grabs applied within 30 s";
        return ::testing::AssertionSuccess();
    }

    // Waits until the last move reported is at the point.
    bool lastMoveReaches(const QPoint& point)
    {
        return QuorlinTest::waitUntil([&] { return !recorder.moves.isEmpty() && recorder.moves.last() == point; });
    }

    LinuxGlobalInputMonitor monitor;
    Recorder recorder { monitor };
};
} // namespace

TEST_F(LinuxGlobalInputMonitorX11, ReportsKeysWithModifiersAndLayoutText)
{
    QUORLIN_REQUIRE_X11();
    ASSERT_TRUE(start());

    ASSERT_TRUE(X11Test::sendKeyCombination({}, xA));
    ASSERT_TRUE(X11Test::sendKeyCombination({ xControlL, xShiftL }, xS));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return recorder.keys.size() >= 2; }));

    ASSERT_EQ(recorder.keys.size(), 2); // the modifier keys themselves are not reported
    EXPECT_EQ(recorder.keys[0].keyCode, virtualA);
    EXPECT_EQ(recorder.keys[0].modifiers, 0u);
    EXPECT_EQ(recorder.keys[0].layoutText, QStringLiteral("a"));
    EXPECT_FALSE(recorder.keys[0].isRepeat);
    EXPECT_EQ(recorder.keys[1].keyCode, virtualS);
    EXPECT_EQ(recorder.keys[1].modifiers, GlobalInputModifier::ctrl | GlobalInputModifier::shift);
    EXPECT_EQ(recorder.keys[1].layoutText, QStringLiteral("S"));
    EXPECT_TRUE(monitor.isRunning());
}

TEST_F(LinuxGlobalInputMonitorX11, GrabbedCombinationIsKeptFromTheFocusedWindow)
{
    QUORLIN_REQUIRE_X11();
    X11Test::ProbeWindow probe;
    ASSERT_TRUE(probe.isReady());

    ASSERT_TRUE(start({ GlobalKeyGrab { virtualEscape, 0 } }));

    // Escape is grabbed: the monitor sees it, the probe does not; A passes to the probe.
    ASSERT_TRUE(X11Test::sendKeyCombination({}, xEscape));
    ASSERT_TRUE(X11Test::sendKeyCombination({}, xA));
    EXPECT_EQ(probe.nextKeyPress(), std::optional<int>(xA));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return recorder.keys.size() >= 2; }));
    EXPECT_EQ(recorder.keys[0].keyCode, virtualEscape);

    // Released grabs let Escape through again.
    const int applied = recorder.grabsApplied;
    monitor.setGrabbedKeys({});
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return recorder.grabsApplied > applied; }));
    ASSERT_TRUE(X11Test::sendKeyCombination({}, xEscape));
    EXPECT_EQ(probe.nextKeyPress(), std::optional<int>(xEscape));

    // Stopping releases every grab.
    monitor.setGrabbedKeys({ GlobalKeyGrab { virtualEscape, 0 } });
    monitor.stop();
    EXPECT_FALSE(monitor.isRunning());
    ASSERT_TRUE(X11Test::sendKeyCombination({}, xEscape));
    EXPECT_EQ(probe.nextKeyPress(), std::optional<int>(xEscape));
}

TEST_F(LinuxGlobalInputMonitorX11, GrabHoldsUnderCapsLock)
{
    QUORLIN_REQUIRE_X11();
    X11Test::ProbeWindow probe;
    ASSERT_TRUE(probe.isReady());
    ASSERT_TRUE(start({ GlobalKeyGrab { virtualS, GlobalInputModifier::ctrl | GlobalInputModifier::shift } }));

    constexpr int xCapsLock = 66;
    ASSERT_TRUE(X11Test::sendKeyCombination({}, xCapsLock));
    ASSERT_TRUE(X11Test::sendKeyCombination({ xControlL, xShiftL }, xS));
    ASSERT_TRUE(X11Test::sendKeyCombination({}, xA));
    ASSERT_TRUE(X11Test::sendKeyCombination({}, xCapsLock)); // back off for the other tests
    // The probe sees Caps Lock, the modifier keys and A, never Ctrl+Shift+S (the second Caps Lock
    // ends the sequence).
    QList<int> received;
    while (received.count(xCapsLock) < 2) {
        const auto key = probe.nextKeyPress();
        if (!key)
            break;
        received << *key;
    }
    EXPECT_EQ(received, (QList<int> { xCapsLock, xControlL, xShiftL, xA, xCapsLock }));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return recorder.keys.size() >= 2; }));
    EXPECT_EQ(recorder.keys[0].keyCode, virtualS);
    EXPECT_EQ(recorder.keys[0].modifiers, GlobalInputModifier::ctrl | GlobalInputModifier::shift);
    EXPECT_EQ(recorder.keys[1].layoutText, QStringLiteral("A")); // Caps Lock applies to the text
}

TEST_F(LinuxGlobalInputMonitorX11, ReportsPointerMovesAndButtons)
{
    QUORLIN_REQUIRE_X11();
    ASSERT_TRUE(start());

    ASSERT_TRUE(X11Test::movePointerBy(25, 10));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !recorder.moves.isEmpty(); }));
    ASSERT_TRUE(X11Test::clickButton(3));
    ASSERT_TRUE(X11Test::clickButton(1));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return recorder.buttons.size() >= 2; }));
    EXPECT_EQ(recorder.buttons, (QList<int> { 3, 1 }));
}

// A grabbed key comes up while its grab is active, where the server holds the raw release back:
// typed again and again with a real hold, each press is a new press, not a repeat.
TEST_F(LinuxGlobalInputMonitorX11, GrabbedKeysTypedAgainAreNewPressesEachTime)
{
    QUORLIN_REQUIRE_X11();
    X11Test::ProbeWindow probe;
    ASSERT_TRUE(probe.isReady());
    ASSERT_TRUE(start({ GlobalKeyGrab { virtualS, GlobalInputModifier::ctrl | GlobalInputModifier::shift },
        GlobalKeyGrab { virtualEscape, 0 } }));

    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(X11Test::typeKeyCombination({ xControlL, xShiftL }, xS));
        ASSERT_TRUE(X11Test::typeKeyCombination({}, xEscape));
    }
    // With the modifiers held, S twice; then S held while A goes down and up (A reaches only
    // the grab), then S up.
    ASSERT_TRUE(X11Test::pressKey(xControlL));
    ASSERT_TRUE(X11Test::pressKey(xShiftL));
    ASSERT_TRUE(X11Test::typeKeyCombination({}, xS));
    ASSERT_TRUE(X11Test::typeKeyCombination({}, xS));
    ASSERT_TRUE(X11Test::pressKey(xS));
    ASSERT_TRUE(X11Test::typeKeyCombination({}, xA));
    ASSERT_TRUE(X11Test::releaseKey(xS));
    ASSERT_TRUE(X11Test::releaseKey(xShiftL));
    ASSERT_TRUE(X11Test::releaseKey(xControlL));
    ASSERT_TRUE(X11Test::typeKeyCombination({}, xA));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return recorder.keys.size() >= 11; }));
    QTest::qWait(100);

    struct Expected {
        quint16 key;
        quint32 modifiers;
    };
    const quint32 ctrlShift = GlobalInputModifier::ctrl | GlobalInputModifier::shift;
    const Expected expected[] = { { virtualS, ctrlShift }, { virtualEscape, 0 }, { virtualS, ctrlShift },
        { virtualEscape, 0 }, { virtualS, ctrlShift }, { virtualEscape, 0 }, { virtualS, ctrlShift },
        { virtualS, ctrlShift }, { virtualS, ctrlShift }, { virtualA, ctrlShift }, { virtualA, 0 } };
    ASSERT_EQ(recorder.keys.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(recorder.keys[i].keyCode, expected[i].key);
        EXPECT_EQ(recorder.keys[i].modifiers, expected[i].modifiers);
        EXPECT_FALSE(recorder.keys[i].isRepeat);
    }
    EXPECT_FALSE(monitor.isKeyDown(virtualS));
    EXPECT_FALSE(monitor.isKeyDown(virtualEscape));
    // The probe only saw what was not grabbed: the modifiers, and A once S was up.
    QList<int> received;
    while (const auto key = probe.nextKeyPress(std::chrono::milliseconds(300)))
        received << *key;
    const QList<int> modifiers { xControlL, xShiftL };
    EXPECT_EQ(received, modifiers + modifiers + modifiers + modifiers + QList<int> { xA });
}

// A grabbed combination held past the keyboard's repeat delay is one press, each time it is held:
// the server's repeats that follow are marked as repeats, never taken for a new press (a pause
// undone at once by the same hold).
TEST_F(LinuxGlobalInputMonitorX11, AGrabbedKeyHeldDownIsOnePress)
{
    QUORLIN_REQUIRE_X11();
    X11Test::ProbeWindow probe;
    ASSERT_TRUE(probe.isReady());
    ASSERT_TRUE(start({ GlobalKeyGrab { virtualS, GlobalInputModifier::ctrl | GlobalInputModifier::shift } }));

    constexpr int holds = 3;
    for (int hold = 0; hold < holds; ++hold) {
        ASSERT_TRUE(X11Test::pressKey(xControlL));
        ASSERT_TRUE(X11Test::pressKey(xShiftL));
        ASSERT_TRUE(X11Test::pressKey(xS));
        // Held well past the server's repeat delay (660 ms unless set otherwise).
        QTest::qWait(1500);
        ASSERT_TRUE(X11Test::releaseKey(xS));
        ASSERT_TRUE(X11Test::releaseKey(xShiftL));
        ASSERT_TRUE(X11Test::releaseKey(xControlL));
        QTest::qWait(200);
    }
    auto presses = [&] {
        int count = 0;
        for (const GlobalKeyEvent& key : recorder.keys)
            count += key.keyCode == virtualS && !key.isRepeat ? 1 : 0;
        return count;
    };
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return presses() >= holds; }));
    QTest::qWait(300);
    EXPECT_EQ(presses(), holds) << recorder.keys.size() << " key events in all";
    EXPECT_FALSE(monitor.isKeyDown(virtualS));
}

// A pointer left alone is read less often after a while, but a program that moves it then (a
// remote desktop after a long pause) is still followed, every time, and a pointer at rest is not
// reported again. Each warp comes after the reads slowed down; the following is also switched off
// and on between rounds, which brings the quick reads back.
TEST_F(LinuxGlobalInputMonitorX11, WarpsAfterALongRestAreSeen)
{
    QUORLIN_REQUIRE_X11();
    ASSERT_TRUE(start({}, true));
    for (int round = 1; round <= 3; ++round) {
        // Longer than a pointer takes to count as resting.
        QTest::qWait(3000);
        const qsizetype before = recorder.moves.size();
        const QPoint warped(150 + 60 * round, 250 + 40 * round);
        ASSERT_TRUE(X11Test::movePointerTo(warped.x(), warped.y()));
        EXPECT_TRUE(lastMoveReaches(warped)) << "round " << round << ": the warp after a rest was not reported";
        EXPECT_EQ(recorder.moves.size(), before + 1) << "round " << round << ": one warp, one report";
        monitor.setFollowsStillPointer(false);
        monitor.setFollowsStillPointer(true);
    }
    const qsizetype reported = recorder.moves.size();
    QTest::qWait(1500);
    EXPECT_EQ(recorder.moves.size(), reported) << "a pointer at rest is not reported again";
}

// The longer a pointer rests, the less often it is read (an application left in the tray should
// hardly wake): a program that moves it after half a minute of rest is still followed, each
// time, and the quick reads come back with it, so a second warp soon after is seen as well.
TEST_F(LinuxGlobalInputMonitorX11, WarpsAfterLongerRestsAreSeen)
{
    QUORLIN_REQUIRE_X11();
    ASSERT_TRUE(start({}, true));
    const int rests[] = { 12000, 30000 };
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        // The rest itself is the scenario: the reads slow down as it goes on.
        QTest::qWait(rests[round - 1]);
        for (int warp = 1; warp <= 2; ++warp) {
            const QPoint warped(300 + 70 * round, 200 + 50 * warp);
            ASSERT_TRUE(X11Test::movePointerTo(warped.x(), warped.y()));
            EXPECT_TRUE(lastMoveReaches(warped))
                << "warp " << warp << " after a rest of " << rests[round - 1] << " ms was not reported";
        }
    }
    const qsizetype reported = recorder.moves.size();
    QTest::qWait(1500);
    EXPECT_EQ(recorder.moves.size(), reported) << "a pointer at rest is not reported again";
}

// In the tray the application's event loop wakes about once a second (the mascot's pictures),
// and the resting pointer is then read as the loop goes back to sleep, its answer taken by the
// monitor's thread when it comes. A program that moves the pointer after a rest is followed that
// way too, every time, and a pointer at rest is not reported again.
TEST_F(LinuxGlobalInputMonitorX11, WarpsAreSeenWhileTheApplicationWakesNowAndThen)
{
    QUORLIN_REQUIRE_X11();
    ASSERT_TRUE(start({}, true));
    QTimer mascot;
    mascot.start(250);
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        // Longer than a pointer takes to count as resting: the reads have slowed down.
        runEventLoopFor(4000);
        const qsizetype before = recorder.moves.size();
        const QPoint warped(180 + 60 * round, 260 + 40 * round);
        ASSERT_TRUE(X11Test::movePointerTo(warped.x(), warped.y()));
        EXPECT_TRUE(runEventLoopFor(QuorlinTest::loadedMachineCeilingMs,
            [&] { return !recorder.moves.isEmpty() && recorder.moves.last() == warped; }))
            << "the warp after a rest was not reported";
        EXPECT_EQ(recorder.moves.size(), before + 1) << "one warp, one report";
    }
    const qsizetype reported = recorder.moves.size();
    runEventLoopFor(2500);
    EXPECT_EQ(recorder.moves.size(), reported) << "a pointer at rest is not reported again";
}

// While the application wakes now and then anyway, the resting pointer is read as it goes back to
// sleep and the answer is taken at its next sleep: the monitor's thread sleeps through the rest
// instead of waking for each read (in the tray, about once in a few seconds more).
TEST_F(LinuxGlobalInputMonitorX11, WhileTheApplicationWakesNowAndThenTheMonitorSleepsThroughTheRest)
{
    QUORLIN_REQUIRE_X11();
    ASSERT_TRUE(start({}, true));
    QTimer mascot;
    mascot.start(250);
    // Resting long enough to be read about once a second.
    runEventLoopFor(6000);
    const std::optional<long> before = monitorThreadWakes();
    ASSERT_TRUE(before) << "the monitor's thread is not found";
    runEventLoopFor(15000);
    const std::optional<long> after = monitorThreadWakes();
    ASSERT_TRUE(after);
    // Read by itself, the thread would wake a dozen times or more in this rest.
    EXPECT_LE(*after - *before, 6) << "the monitor's thread woke for the resting pointer's reads";
    // Still followed: a program that moves the pointer now is seen, and only once.
    const qsizetype reported = recorder.moves.size();
    const QPoint warped(333, 222);
    ASSERT_TRUE(X11Test::movePointerTo(warped.x(), warped.y()));
    EXPECT_TRUE(runEventLoopFor(QuorlinTest::loadedMachineCeilingMs,
        [&] { return !recorder.moves.isEmpty() && recorder.moves.last() == warped; }));
    EXPECT_EQ(recorder.moves.size(), reported + 1);
}

// A fast mouse reports far more often than a display shows: a burst of moves reaches the
// application at most once a display frame, and the last report is where the pointer stopped. A
// pointer that a program moves (a warp, no raw motion) is reported too, each time, and a pointer
// at rest is not reported again.
TEST_F(LinuxGlobalInputMonitorX11, MovesComeAtMostOnceAFrameAndWarpsAreSeen)
{
    QUORLIN_REQUIRE_X11();
    ASSERT_TRUE(start({}, true));
    ASSERT_TRUE(X11Test::movePointerTo(400, 300));
    ASSERT_TRUE(lastMoveReaches(QPoint(400, 300)));

    for (int round = 1; round <= 3; ++round) {
        // 120 moves of a pixel, as fast as the test can send them.
        recorder.moves.clear();
        QElapsedTimer burst;
        burst.start();
        for (int i = 0; i < 120; ++i)
            ASSERT_TRUE(X11Test::movePointerBy(1, 0));
        const QPoint end(400 + 120 * round, 300);
        ASSERT_TRUE(lastMoveReaches(end)) << "round " << round;
        const qint64 frames = burst.elapsed() * 60 / 1000 + 2;
        EXPECT_LE(recorder.moves.size(), frames)
            << "round " << round << ": " << recorder.moves.size() << " reports in " << burst.elapsed() << " ms";

        // Moved by a program (an absolute move: no raw motion), seen all the same.
        const QPoint warped(200 + 50 * round, 500);
        ASSERT_TRUE(X11Test::movePointerTo(warped.x(), warped.y()));
        EXPECT_TRUE(lastMoveReaches(warped)) << "round " << round << ": the warp was not reported";
        // At rest: nothing more.
        const qsizetype reported = recorder.moves.size();
        QTest::qWait(700);
        EXPECT_EQ(recorder.moves.size(), reported) << "round " << round;
        ASSERT_TRUE(X11Test::movePointerTo(400 + 120 * round, 300));
        ASSERT_TRUE(lastMoveReaches(QPoint(400 + 120 * round, 300)));
    }
}

// While the pointer keeps moving faster than a display shows, the monitor reads the X connection
// once a frame: the keys typed and the grabs asked for meanwhile must still come, each time, and
// the pointer's reports with them.
TEST_F(LinuxGlobalInputMonitorX11, KeysAndGrabsComeWhileThePointerKeepsMoving)
{
    QUORLIN_REQUIRE_X11();
    ASSERT_TRUE(start({}, true));
    ASSERT_TRUE(X11Test::movePointerTo(400, 300));

    // A pixel to and fro every few milliseconds, for as long as the test runs.
    QTimer mover;
    mover.setInterval(4);
    int step = 0;
    QObject::connect(&mover, &QTimer::timeout, [&] { X11Test::movePointerBy(++step % 2 ? 1 : -1, 0); });
    mover.start();
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return recorder.moves.size() >= 10; }));

    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        const qsizetype keys = recorder.keys.size();
        ASSERT_TRUE(X11Test::typeKeyCombination({}, xA));
        EXPECT_TRUE(QuorlinTest::waitUntil([&] { return recorder.keys.size() > keys; }))
            << "a key typed while the pointer moves was not reported";
        if (recorder.keys.size() > keys) {
            EXPECT_EQ(recorder.keys.value(keys).keyCode, virtualA);
        }

        const int applied = recorder.grabsApplied;
        monitor.setGrabbedKeys(
            round % 2 ? QList<GlobalKeyGrab> { GlobalKeyGrab { virtualEscape, 0 } } : QList<GlobalKeyGrab> {});
        EXPECT_TRUE(QuorlinTest::waitUntil([&] { return recorder.grabsApplied > applied; }))
            << "new grabs waited for the pointer to rest";

        const qsizetype moves = recorder.moves.size();
        EXPECT_TRUE(QuorlinTest::waitUntil([&] { return recorder.moves.size() > moves + 5; }))
            << "the moving pointer is no longer reported";
    }
    mover.stop();
    monitor.setGrabbedKeys({});
}

// While a window of ours reports the pointer's moves (a drag on a canvas), the monitor reads and
// reports none, however the pointer moves; handed back, it reports where the pointer went, once,
// and follows the moves again. Clicks are reported all along.
TEST_F(LinuxGlobalInputMonitorX11, MovesReportedElsewhereAreNeitherReadNorReported)
{
    QUORLIN_REQUIRE_X11();
    ASSERT_TRUE(start({}, true));
    ASSERT_TRUE(X11Test::movePointerTo(300, 300));
    ASSERT_TRUE(lastMoveReaches(QPoint(300, 300)));

    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        monitor.setPointerMovesReportedElsewhere(true);
        const qsizetype reported = recorder.moves.size();
        const qsizetype clicks = recorder.buttons.size();
        for (int i = 0; i < 30; ++i)
            ASSERT_TRUE(X11Test::movePointerBy(2, 1));
        // A warp (no raw motion) too: the resting pointer is not read either.
        const QPoint end(320 + 40 * round, 200 + 30 * round);
        ASSERT_TRUE(X11Test::movePointerTo(end.x(), end.y()));
        // The left button: the right one opens the window manager's menu on the desktop, which
        // would take the keyboard from the tests that follow.
        ASSERT_TRUE(X11Test::clickButton(1));
        // The monitor looks at the pointer before it reports a click, and its reports come in
        // order: once the click is here, a move it would have reported would be here too.
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return recorder.buttons.size() > clicks; }))
            << "clicks are reported meanwhile";
        EXPECT_EQ(recorder.moves.size(), reported) << "a move was reported while a window of ours had them";

        monitor.setPointerMovesReportedElsewhere(false);
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return recorder.moves.size() > reported; }))
            << "the pointer was not reported when the moves came back";
        EXPECT_EQ(recorder.moves.size(), reported + 1);
        EXPECT_EQ(recorder.moves.last(), end);

        ASSERT_TRUE(X11Test::movePointerBy(5, 0));
        EXPECT_TRUE(lastMoveReaches(end + QPoint(5, 0))) << "moves are followed again";
    }
}

// Where the server has the pointer, asked on a connection of the test's own.
QPoint serverPointer()
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    QPoint place(-1, -1);
    if (!xcb_connection_has_error(connection)) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        if (auto* reply = xcb_query_pointer_reply(connection, xcb_query_pointer(connection, root), nullptr)) {
            place = QPoint(reply->root_x, reply->root_y);
            std::free(reply);
        }
    }
    xcb_disconnect(connection);
    return place;
}

// A read on the caller's thread finds the pointer wherever it went, moved or warped, also while
// the monitor neither reads nor reports the moves; the monitor's own reports go on beside it.
TEST_F(LinuxGlobalInputMonitorX11, ReadsThePointerOnTheCallersThreadWhereverItWent)
{
    QUORLIN_REQUIRE_X11();
    ASSERT_TRUE(start({}, true));
    ASSERT_TRUE(X11Test::movePointerTo(300, 300));
    ASSERT_TRUE(lastMoveReaches(QPoint(300, 300)));
    EXPECT_EQ(monitor.readPointerNow(), QPoint(300, 300));
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        const bool elsewhere = round == 2;
        monitor.setPointerMovesReportedElsewhere(elsewhere);
        for (int i = 0; i < 10; ++i) {
            ASSERT_TRUE(X11Test::movePointerBy(3, -2));
            EXPECT_EQ(monitor.readPointerNow(), serverPointer());
        }
        ASSERT_TRUE(X11Test::movePointerTo(500 + round, 400));
        EXPECT_EQ(monitor.readPointerNow(), QPoint(500 + round, 400));
        ASSERT_TRUE(X11Test::movePointerTo(300 + 30 * round, 300 - 20 * round));
        EXPECT_EQ(monitor.readPointerNow(), QPoint(300 + 30 * round, 300 - 20 * round));
        monitor.setPointerMovesReportedElsewhere(false);
        EXPECT_TRUE(lastMoveReaches(QPoint(300 + 30 * round, 300 - 20 * round))) << "the monitor reports as ever";
    }
}

namespace {
// A connection of the test's own that can hold the server: while held, the server serves this
// connection alone, as a busy machine keeps the monitor's thread from its connection, and input
// sent through it meanwhile reaches the monitor before any answer to a request of the monitor's.
struct ServerHolder {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    xcb_window_t root = ok() ? xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root : 0;

    ~ServerHolder()
    {
        xcb_ungrab_server(connection);
        sync();
        xcb_disconnect(connection);
    }
    bool ok() const { return !xcb_connection_has_error(connection); }
    void sync() { std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr)); }
    void hold()
    {
        xcb_grab_server(connection);
        sync();
    }
    void release()
    {
        xcb_ungrab_server(connection);
        sync();
    }
    void movePointerBy(int dx, int dy)
    {
        xcb_test_fake_input(connection, XCB_MOTION_NOTIFY, 1, XCB_CURRENT_TIME, XCB_NONE, int16_t(dx), int16_t(dy), 0);
        sync();
    }
    xcb_window_t createWindow(const QRect& geometry)
    {
        const xcb_window_t window = xcb_generate_id(connection);
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, root, int16_t(geometry.x()), int16_t(geometry.y()),
            uint16_t(geometry.width()), uint16_t(geometry.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
            XCB_COPY_FROM_PARENT, 0, nullptr);
        sync();
        return window;
    }
    QPoint windowPlace(xcb_window_t window)
    {
        const std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr), &std::free);
        return geometry ? QPoint(geometry->x, geometry->y) : QPoint();
    }
};
} // namespace

// Following that ends while the pointer moves on (a drag's moves after the halo went back to the
// overlay): the place the followed window was moved to last is older than the moves reported after
// the end, and must not come after them; the pointer would seem to rest there (and a halo placed
// for it would stay behind), with no move to come and correct it. The server is held while
// following ends, so that the moves come before the monitor's quiet turn.
TEST_F(LinuxGlobalInputMonitorX11, APlaceHeldBackComesNeverAfterANewerMove)
{
    QUORLIN_REQUIRE_X11();
    ASSERT_TRUE(start());
    ServerHolder server;
    ASSERT_TRUE(server.ok());
    const xcb_window_t window = server.createWindow(QRect(0, 0, 20, 20));
    const QPoint offset(-10, -10);

    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        const QPoint from(300 + 40 * round, 300);
        ASSERT_TRUE(X11Test::movePointerTo(from.x() - 1, from.y()));
        ASSERT_TRUE(X11Test::movePointerBy(1, 0));
        ASSERT_TRUE(lastMoveReaches(from));
        ASSERT_TRUE(monitor.follow({ window, offset, QRect(0, 0, 2000, 2000) }));
        // Moved unheard: the place is held back.
        ASSERT_TRUE(X11Test::movePointerBy(5, 5));
        const QPoint held = from + QPoint(5, 5);
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return server.windowPlace(window) == held + offset; }));
        EXPECT_EQ(recorder.moves.last(), from);

        server.hold();
        server.movePointerBy(7, 3);
        EXPECT_EQ(monitor.stopFollowing(), std::optional<QPoint>(held));
        server.release();
        const QPoint now = held + QPoint(7, 3);
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return recorder.moves.contains(now); }));
        // The monitor reports what it held back before a click at the latest: once the click is
        // here, a late report of the held place would be here too.
        const qsizetype clicks = recorder.buttons.size();
        ASSERT_TRUE(X11Test::clickButton(1));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return recorder.buttons.size() > clicks; }));
        EXPECT_EQ(recorder.moves.last(), now)
            << "the pointer was reported back at " << recorder.moves.last().x() << "," << recorder.moves.last().y();
    }
}
