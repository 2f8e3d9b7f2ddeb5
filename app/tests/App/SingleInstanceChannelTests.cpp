#include <QuorlinApp/App/SingleInstanceChannel.h>

#include <TestEnvironment.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <QFileInfo>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs a second launch's hand-over on another thread while this thread serves the first instance.
bool forwardFromSecondLaunch(const QString& socketPath, const QStringList& files)
{
    auto result = std::async(std::launch::async, [=] {
        SingleInstanceChannel second(socketPath);
        return second.forwardToRunningInstance(files, 3000);
    });
    while (result.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return result.get();
}

// A second launch's claim on another thread; this thread serves the first instance meanwhile
// unless `serve` is false (a running instance that is busy).
SingleInstanceChannel::Role claimFromSecondLaunch(
    const QString& socketPath, const QStringList& files, int waitMs, bool serve = true)
{
    auto result = std::async(std::launch::async, [=] {
        SingleInstanceChannel second(socketPath);
        return second.claim(files, waitMs);
    });
    if (!serve)
        result.wait();
    while (result.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return result.get();
}

ino_t inodeOf(const QString& path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

// A child process that opens `count` connections to the socket and then sends nothing until it
// is killed.
pid_t startIdleFlood(const QString& socketPath, int count)
{
    const QByteArray path = QFile::encodeName(socketPath);
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    rlimit limit {};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
    for (int i = 0; i < count; ++i) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), std::min<size_t>(path.size(), sizeof address.sun_path - 1));
        if (fd >= 0)
            ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    }
    for (;;)
        ::pause();
}

}  // namespace

TEST(SingleInstanceChannel, SecondLaunchHandsItsFilesToTheFirst)
{
    QTemporaryDir dir;
    const QString deck = dir.filePath(QStringLiteral("lecture one.pdf"));
    QFile(deck).open(QIODevice::WriteOnly);
    SingleInstanceChannel first(dir.filePath(QStringLiteral("q.socket")));
    ASSERT_TRUE(first.listen());
    QSignalSpy opened(&first, &SingleInstanceChannel::filesOpened);
    QSignalSpy reopened(&first, &SingleInstanceChannel::reopenRequested);

    EXPECT_TRUE(forwardFromSecondLaunch(first.socketPath(), {deck, dir.filePath(QStringLiteral("missing.pdf"))}));
    ASSERT_EQ(opened.count(), 1);
    // A path that names no file is dropped.
    EXPECT_EQ(opened.first().first().toStringList(), QStringList{deck});

    EXPECT_TRUE(forwardFromSecondLaunch(first.socketPath(), {}));
    EXPECT_EQ(reopened.count(), 1);
}

TEST(SingleInstanceChannel, AHandedOverDeckThatIsNoRegularFileIsNamedNotOpened)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("deck.pptx"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString deck = dir.filePath(QStringLiteral("other.pdf"));
    QFile(deck).open(QIODevice::WriteOnly);
    SingleInstanceChannel first(dir.filePath(QStringLiteral("q.socket")));
    ASSERT_TRUE(first.listen());
    QSignalSpy opened(&first, &SingleInstanceChannel::filesOpened);
    QSignalSpy refused(&first, &SingleInstanceChannel::filesRefused);
    QSignalSpy reopened(&first, &SingleInstanceChannel::reopenRequested);

    EXPECT_TRUE(forwardFromSecondLaunch(first.socketPath(), {fifo}));
    ASSERT_EQ(refused.count(), 1);
    EXPECT_EQ(refused.first().first().toStringList(), QStringList{fifo});
    EXPECT_EQ(opened.count(), 0);
    EXPECT_EQ(reopened.count(), 0) << "the refusal is what the user sees";

    // Beside a deck that opens: the deck opens, the FIFO is named.
    EXPECT_TRUE(forwardFromSecondLaunch(first.socketPath(), {fifo, deck}));
    ASSERT_EQ(refused.count(), 2);
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.first().first().toStringList(), QStringList{deck});
}

TEST(SingleInstanceChannel, NoRunningInstanceMeansNoHandOver)
{
    QTemporaryDir dir;
    SingleInstanceChannel lonely(dir.filePath(QStringLiteral("nobody.socket")));
    EXPECT_FALSE(lonely.forwardToRunningInstance({}, 300));
    // A stale socket file left by a crashed instance does not stop the next one from listening.
    QFile(dir.filePath(QStringLiteral("nobody.socket"))).open(QIODevice::WriteOnly);
    EXPECT_TRUE(lonely.listen());
}

TEST(SingleInstanceChannel, ConnectionFromAnotherUserIsRefused)
{
    QTemporaryDir dir;
    SingleInstanceChannel first(dir.filePath(QStringLiteral("q.socket")));
    first.setExpectedPeerUid(getuid() + 1);
    ASSERT_TRUE(first.listen());
    QSignalSpy opened(&first, &SingleInstanceChannel::filesOpened);
    QSignalSpy reopened(&first, &SingleInstanceChannel::reopenRequested);
    QSignalSpy refused(&first, &SingleInstanceChannel::connectionRefused);

    EXPECT_FALSE(forwardFromSecondLaunch(first.socketPath(), {}));
    EXPECT_EQ(refused.count(), 1);
    EXPECT_EQ(opened.count() + reopened.count(), 0);
}

TEST(SingleInstanceChannel, BusyInstanceKeepsItsPlaceAndASecondLaunchWaitsThenGivesUp)
{
    QTemporaryDir dir;
    SingleInstanceChannel first(dir.filePath(QStringLiteral("q.socket")));
    ASSERT_TRUE(first.listen());
    const ino_t socketFile = inodeOf(first.socketPath());
    ASSERT_NE(socketFile, 0u);
    QSignalSpy reopened(&first, &SingleInstanceChannel::reopenRequested);

    // The first instance handles no events while the second launch waits (an open alert, a long
    // migration): the second gives up as busy and neither removes nor takes over the socket.
    EXPECT_EQ(claimFromSecondLaunch(first.socketPath(), {}, 300, false), SingleInstanceChannel::Role::busy);
    EXPECT_EQ(inodeOf(first.socketPath()), socketFile);
    EXPECT_TRUE(first.isListening());

    // Another channel over the same place cannot listen while the first holds the lock.
    SingleInstanceChannel intruder(first.socketPath());
    EXPECT_FALSE(intruder.listen());
    EXPECT_EQ(inodeOf(first.socketPath()), socketFile);

    // A responsive instance takes the next launch at once.
    reopened.clear();
    EXPECT_EQ(claimFromSecondLaunch(first.socketPath(), {}, 5000), SingleInstanceChannel::Role::handedOver);
    QCoreApplication::processEvents();
    EXPECT_GE(reopened.count(), 1);
}

TEST(SingleInstanceChannel, LockDiesWithItsHolderSoTheNextLaunchRuns)
{
    QTemporaryDir dir;
    const QString socketPath = dir.filePath(QStringLiteral("q.socket"));
    {
        SingleInstanceChannel first(socketPath);
        ASSERT_TRUE(first.listen());
    }
    // A socket file left behind (a crash) with nobody holding the lock.
    QFile(socketPath).open(QIODevice::WriteOnly);
    EXPECT_EQ(claimFromSecondLaunch(socketPath, {}, 300), SingleInstanceChannel::Role::runningInstance);
}

TEST(SingleInstanceChannel, IdlePeerFloodNeitherStopsTheListenerNorExhaustsDescriptors)
{
    QTemporaryDir dir;
    SingleInstanceChannel first(dir.filePath(QStringLiteral("q.socket")));
    first.setIdlePeerTimeoutMs(200);
    ASSERT_TRUE(first.listen());
    QSignalSpy refused(&first, &SingleInstanceChannel::connectionRefused);

    const pid_t flood = startIdleFlood(first.socketPath(), 1000);
    ASSERT_GT(flood, 0);

    // Few descriptors left for this process: a flood the listener kept would use them up.
    rlimit original {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &original), 0);
    int open = 0;
    for (int fd = 0; fd < 4096; ++fd)
        open += ::fcntl(fd, F_GETFD) != -1 ? 1 : 0;
    rlimit tight = original;
    tight.rlim_cur = static_cast<rlim_t>(open + 3 * SingleInstanceChannel::maximumPeers);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    // The flood is accepted, capped and dropped; the server keeps listening all along.
    const bool drained = QuorlinTest::waitUntil([&] { return refused.count() >= 1000 && first.openPeerCount() == 0; });
    ::kill(flood, SIGKILL);
    ::waitpid(flood, nullptr, 0);
    ::setrlimit(RLIMIT_NOFILE, &original);
    EXPECT_TRUE(drained) << "refused " << refused.count() << " open " << first.openPeerCount();
    EXPECT_LE(first.openPeerCount(), SingleInstanceChannel::maximumPeers);
    EXPECT_TRUE(first.isListening());
    EXPECT_TRUE(QFileInfo::exists(first.socketPath()));
    EXPECT_EQ(claimFromSecondLaunch(first.socketPath(), {}, 5000), SingleInstanceChannel::Role::handedOver);
}

// Qt closes a local server, and removes its socket file, when an accept fails; with no descriptor
// left for a moment, a connection does just that. The running instance listens again on its own
// once descriptors are back, and the next launch reaches it.
TEST(SingleInstanceChannel, ListensAgainAfterAnAcceptFailsForWantOfDescriptors)
{
    QTemporaryDir dir;
    SingleInstanceChannel first(dir.filePath(QStringLiteral("q.socket")));
    ASSERT_TRUE(first.listen());
    QSignalSpy reopened(&first, &SingleInstanceChannel::reopenRequested);
    // The sanitizer checks an object's dynamic type through a pipe of its own the first time it
    // meets the type at a call; with no descriptor free, that check fails and reports a finding
    // that is none. The channel starts its timer while descriptors are out: the timer's type is met
    // here first.
    {
        QTimer timer;
        timer.setSingleShot(true);
        timer.setInterval(1);
        EXPECT_FALSE(timer.isActive());
    }

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(first.isListening());
        const QByteArray path = QFile::encodeName(first.socketPath());
        const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(client, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), std::min<size_t>(path.size(), sizeof address.sun_path - 1));

        // Every descriptor number below the limit is taken: the accept fails.
        rlimit original {};
        ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &original), 0);
        const int lowestFree = ::dup(0);
        ASSERT_GE(lowestFree, 0);
        ::close(lowestFree);
        rlimit tight = original;
        tight.rlim_cur = static_cast<rlim_t>(lowestFree);
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
        const bool connected = ::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        const bool closed = QuorlinTest::waitUntil([&] { return !first.isListening(); });
        ::setrlimit(RLIMIT_NOFILE, &original);
        ::close(client);
        ASSERT_TRUE(connected);
        ASSERT_TRUE(closed) << "the failed accept did not close the server";

        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return first.isListening(); }));
        EXPECT_TRUE(QFileInfo::exists(first.socketPath()));
        reopened.clear();
        EXPECT_EQ(claimFromSecondLaunch(first.socketPath(), {}, 5000), SingleInstanceChannel::Role::handedOver);
        QCoreApplication::processEvents();
        EXPECT_GE(reopened.count(), 1);
    }
}
