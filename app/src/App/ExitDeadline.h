#pragma once

#include <chrono>

// The longest the process may take to end once it has been asked to. Its teardown joins worker
// threads (thread pools wait for their tasks when they are destroyed); a worker held in the
// kernel, say by an open of a FIFO or a file on a server that went away, would keep the process
// alive for good after it said it had ended. Armed, the deadline ends the process with the given
// exit code if it is still there when the time is up; disarmed, it does nothing. Any thread.
class ExitDeadline {
public:
    ExitDeadline() = delete;

    // The time the whole quit is given (a recording that finishes writing, the lecture session
    // saved), what is left once the event loop has ended (the coordinators and their workers
    // torn down), and the last steps after that (the application object and static objects).
    static constexpr std::chrono::milliseconds wholeQuit { 30000 };
    static constexpr std::chrono::milliseconds afterEventLoop { 10000 };
    static constexpr std::chrono::milliseconds afterTeardown { 5000 };

    // Starts the clock, or brings the end of a running one nearer: a later arm never pushes the
    // end back (its exit code is the one the process ends with).
    static void arm(std::chrono::milliseconds budget, int exitCode);
    // For a termination signal's handler (async-signal-safe): should the interface thread itself
    // never come round to quitting, the process still ends (by SIGALRM) after wholeQuit.
    static void armFromSignalHandler();
    // Both clocks stop.
    static void disarm();
};
