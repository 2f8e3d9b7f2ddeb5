#include <QuorlinApp/App/ExitDeadline.h>
#include <QuorlinApp/App/TerminationSignals.h>

#include <TestEnvironment.h>

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <optional>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// Waits for a forked child within the loaded machine's ceiling; kills it and fails when it does
// not end by then.
std::optional<int> statusOfChild(pid_t child)
{
    int status = 0;
    QElapsedTimer waited;
    waited.start();
    pid_t ended = 0;
    while ((ended = ::waitpid(child, &status, WNOHANG)) == 0 && waited.elapsed() < QuorlinTest::loadedMachineCeilingMs)
        QThread::msleep(20);
    if (ended == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        return std::nullopt;
    }
    return status;
}

} // namespace

TEST(ExitDeadline, ATeardownHeldByAWorkerEndsWhenTheTimeIsUpAndADisarmedOneRunsItsCourse)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray fifo = QFile::encodeName(dir.filePath(QStringLiteral("Quorlin Shot - x.png")));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    const struct {
        const char* name;
        bool disarmed;
        std::chrono::milliseconds laterArm; // a second arm after the first, 0 for none
        int status; // the exit status the process ends with
    } cases[] = {
        { "a worker held in the open of a FIFO", false, 0ms, 7 },
        { "disarmed before the time", true, 0ms, 0 },
        // The quit's later steps arm again with budgets of their own: the end never moves back.
        { "armed again with a longer budget", false, 600s, 9 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ExitDeadline::arm(300ms, 7);
            if (c.laterArm > 0ms)
                ExitDeadline::arm(c.laterArm, 9);
            if (c.disarmed) {
                ExitDeadline::disarm();
                std::this_thread::sleep_for(600ms);
                ::_exit(0);
            }
            // The teardown joins a worker that the kernel holds: nobody ever writes to the FIFO.
            std::thread worker([&] { ::open(fifo.constData(), O_RDONLY); });
            worker.join();
            ::_exit(0);
        }
        const std::optional<int> status = statusOfChild(child);
        ASSERT_TRUE(status) << "the process did not end";
        ASSERT_TRUE(WIFEXITED(*status));
        EXPECT_EQ(WEXITSTATUS(*status), c.status);
    }
}

TEST(TerminationSignals, ASecondSignalEndsTheProcessAtOnceEvenBeforeTheFirstIsRead)
{
    // The interface thread never comes round to the first signal (it is busy, or stuck): a second
    // Ctrl+C or SIGTERM ends the process there and then instead of starting the deadline anew.
    const struct {
        int first;
        int second;
    } cases[] = { { SIGTERM, SIGINT }, { SIGINT, SIGTERM }, { SIGHUP, SIGTERM }, { SIGINT, SIGINT } };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " then " << c.second);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            TerminationSignals handler;
            ::raise(c.first);
            ::raise(c.second);
            ::_exit(3);
        }
        const std::optional<int> status = statusOfChild(child);
        ASSERT_TRUE(status) << "the process did not end";
        ASSERT_TRUE(WIFSIGNALED(*status)) << "the process went on after the second signal";
        EXPECT_EQ(WTERMSIG(*status), c.second);
    }
}
