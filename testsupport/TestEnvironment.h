#pragma once

#include <QString>

#include <functional>

// Helpers every package's tests share: where the process keeps its private configuration, and
// whether a real X server is there for the tests that need one.
namespace QuorlinTest {

// The private XDG config folder of this test process (empty before main() set it up).
QString configHome();

// True when the process runs on Qt's xcb platform against a live X server. Tests whose suite name
// contains "X11" are started on xcb by the shared test main when DISPLAY is set.
bool hasX11Display();

// Processes events until the condition holds or the time is up; true when it held. Use it as
// ASSERT_TRUE(waitUntil(...)) — Qt's QTRY_ macros report to QTest, not to GoogleTest. A ceiling of
// `loadedMachineFloorFromMs` or more lasts at least `loadedMachineCeilingMs`: the tests run in
// parallel, beside other work, and what takes a second on a quiet machine can take ten on a busy
// one. Shorter ceilings stay as given (a retry loop's single attempt, a pause that may end early).
constexpr int loadedMachineFloorFromMs = 3000;
constexpr int loadedMachineCeilingMs = 30000;
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 5000);

// Processes events until this process's thread count has stayed the same for half a second (a
// media pipeline winding down after its window closed), or the time is up. LeakSanitizer stops
// every thread at exit and its tracer can crash on one that is ending at that moment.
void waitForThreadsToSettle(int timeoutMs = 5000);

} // namespace QuorlinTest

// Skips the current test unless a live X display is available.
#define QUORLIN_REQUIRE_X11()                                                                                          \
    do {                                                                                                               \
        if (!QuorlinTest::hasX11Display())                                                                             \
            GTEST_SKIP() << "needs an X display (run through scripts/test.sh)";                                        \
    } while (0)
