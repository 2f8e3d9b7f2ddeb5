#include <QuorlinApp/App/ExitDeadline.h>

#include <TestEnvironment.h>

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono_literals;

TEST(ExitDeadline, ATeardownHeldByAWorkerEndsWhenTheTimeIsUpAndADisarmedOneRunsItsCourse)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray fifo = QFile::encodeName(dir.filePath(QStringLiteral("Quorlin Shot - x.png")));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    const struct {
        const char* name;
        bool disarmed;
        int status; // the exit status the process ends with
    } cases[] = { { "a worker held in the open of a FIFO", false, 7 }, { "disarmed before the time", true, 0 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ExitDeadline::arm(300ms, 7);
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
        int status = 0;
        QElapsedTimer waited;
        waited.start();
        pid_t ended = 0;
        while ((ended = ::waitpid(child, &status, WNOHANG)) == 0 && waited.elapsed() < QuorlinTest::loadedMachineCeilingMs)
            QThread::msleep(20);
        if (ended == 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            FAIL() << "the process did not end";
        }
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.status);
    }
}
