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

// How long a test waits for what it waits for (a process started, a window mapped, a file written,
// a signal, a picture on the screen) before it fails. The tests run in parallel, beside other work:
// what takes a second on a quiet machine can take ten on a busy one. A wait ends as soon as its
// condition holds, so a passing test takes no longer for it. Every condition wait uses this ceiling
// (or a longer one of its own: a media job, a sanitized application's exit); a short pause is for
// checking that something does NOT happen meanwhile, and says so.
constexpr int loadedMachineCeilingMs = 30000;

// Processes events until the condition holds or the time is up; true when it held. Use it as
// ASSERT_TRUE(waitUntil(...)) — Qt's QTRY_ macros report to QTest, not to GoogleTest. A ceiling of
// `loadedMachineFloorFromMs` or more lasts at least `loadedMachineCeilingMs`; shorter ceilings stay
// as given (a retry loop's single attempt, a pause that may end early).
constexpr int loadedMachineFloorFromMs = 3000;
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = loadedMachineCeilingMs);

// Processes events until this process's thread count has stayed the same for half a second (a
// media pipeline winding down after its window closed), or the time is up. LeakSanitizer stops
// every thread at exit and its tracer can crash on one that is ending at that moment.
void waitForThreadsToSettle(int timeoutMs = loadedMachineCeilingMs);

} // namespace QuorlinTest

// Skips the current test unless a live X display is available.
#define QUORLIN_REQUIRE_X11()                                                                                          \
    do {                                                                                                               \
        if (!QuorlinTest::hasX11Display())                                                                             \
            GTEST_SKIP() << "needs an X display (run through scripts/test.sh)";                                        \
    } while (0)
