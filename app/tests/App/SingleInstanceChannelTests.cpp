#include <QuorlinApp/App/SingleInstanceChannel.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <future>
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
