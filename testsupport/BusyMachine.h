#pragma once

#include <TestEnvironment.h>

#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <thread>

#include <csignal>
#include <unistd.h>

namespace QuorlinTest {

// Twice the cores' worth of busy loops until the object goes (at most two minutes), in a program
// of its own as other work on the machine would be: in a session of its own, which the scheduler
// weighs against the application's session as a whole. Loops inside the test's own session would
// each count as much as one of the application's threads, a load no user's machine puts on it.
class BusyMachine {
public:
    BusyMachine()
    {
        const unsigned count = 2 * std::max(1u, std::thread::hardware_concurrency());
        loops_.setChildProcessModifier([] { ::setsid(); });
        loops_.setStandardOutputFile(QProcess::nullDevice());
        loops_.setStandardErrorFile(QProcess::nullDevice());
        loops_.start(QStringLiteral("timeout"),
            { QStringLiteral("120"), QStringLiteral("sh"), QStringLiteral("-c"),
                QStringLiteral("for i in $(seq %1); do (while :; do :; done) & done; wait").arg(count) });
        loops_.waitForStarted(loadedMachineCeilingMs);
    }
    ~BusyMachine()
    {
        // The loops share the session's process group, whose leader is the started program.
        if (loops_.processId() > 0)
            ::kill(-pid_t(loops_.processId()), SIGKILL);
        loops_.waitForFinished(loadedMachineCeilingMs);
    }
    BusyMachine(const BusyMachine&) = delete;
    BusyMachine& operator=(const BusyMachine&) = delete;

private:
    QProcess loops_;
};

} // namespace QuorlinTest
