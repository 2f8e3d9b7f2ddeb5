#include "App/ExitDeadline.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include <unistd.h>

namespace {

struct Deadline {
    std::mutex mutex;
    std::condition_variable changed;
    std::chrono::steady_clock::time_point until {};
    int exitCode = 0;
    bool armed = false;
    bool watching = false;
};

Deadline& deadline()
{
    // Never destroyed: the watcher may still wait on it while static objects go.
    static Deadline* const shared = new Deadline;
    return *shared;
}

[[noreturn]] void endNow(int exitCode)
{
    // Plain system calls only: the rest of the process may be stuck anywhere, the log's lock
    // included.
    static const char line[] = "Quorlin: the exit is held up by busy workers, ending without them\n";
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line, sizeof line - 1);
    ::_exit(exitCode);
}

void watch()
{
    Deadline& d = deadline();
    std::unique_lock lock(d.mutex);
    for (;;) {
        if (!d.armed) {
            d.changed.wait(lock);
            continue;
        }
        if (d.changed.wait_until(lock, d.until) == std::cv_status::timeout && d.armed
            && std::chrono::steady_clock::now() >= d.until)
            endNow(d.exitCode);
    }
}

} // namespace

void ExitDeadline::arm(std::chrono::milliseconds budget, int exitCode)
{
    Deadline& d = deadline();
    std::lock_guard lock(d.mutex);
    const auto until = std::chrono::steady_clock::now() + budget;
    d.until = d.armed ? std::min(d.until, until) : until;
    d.exitCode = exitCode;
    d.armed = true;
    if (!d.watching) {
        d.watching = true;
        std::thread(watch).detach();
    }
    d.changed.notify_all();
}

void ExitDeadline::armFromSignalHandler()
{
    // Rounded up to whole seconds; alarm() is one of the calls a signal handler may make. An
    // alarm already running keeps its time when that is the sooner one.
    const unsigned whole = unsigned((wholeQuit.count() + 999) / 1000);
    const unsigned left = ::alarm(0);
    ::alarm(left != 0 && left < whole ? left : whole);
}

void ExitDeadline::disarm()
{
    ::alarm(0);
    Deadline& d = deadline();
    std::lock_guard lock(d.mutex);
    d.armed = false;
    d.changed.notify_all();
}
