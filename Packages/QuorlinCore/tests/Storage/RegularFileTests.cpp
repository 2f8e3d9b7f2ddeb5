#include <QuorlinCore/Storage/RegularFile.h>

#include <TestEnvironment.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstring>
#include <functional>
#include <future>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool makeFifo(const QString& path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

bool makeSocket(const QString& path)
{
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    if (descriptor < 0 || name.size() >= qsizetype(sizeof address.sun_path))
        return false;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const bool bound = ::bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(descriptor);
    return bound;
}

// Lets a reader blocked in the open of a FIFO go, so that a failing case does not hang the run.
void releaseReaders(const QString& path)
{
    const int writer = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0)
        ::close(writer);
}

} // namespace

TEST(RegularFile, OnlyRegularFilesOpenAndNothingElseIsWaitedFor)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString data = dir.filePath(QStringLiteral("data.png"));
    ASSERT_TRUE(writeFile(data, "picture"));
    struct Case {
        const char* name;
        std::function<bool(const QString&)> make;
        bool opens;
    };
    const Case cases[] = {
        { "regular file", [](const QString& p) { return writeFile(p, "picture"); }, true },
        { "link to a regular file", [&](const QString& p) { return QFile::link(data, p); }, true },
        { "fifo", makeFifo, false },
        { "link to a fifo",
            [&](const QString& p) { return makeFifo(p + QStringLiteral(".target")) && QFile::link(p + ".target", p); },
            false },
        { "socket", makeSocket, false },
        { "folder", [](const QString& p) { return QDir().mkpath(p); }, false },
        { "link to a device", [](const QString& p) { return QFile::link(QStringLiteral("/dev/zero"), p); }, false },
        { "missing", [](const QString&) { return true; }, false },
        { "dangling link", [&](const QString& p) { return QFile::link(dir.filePath(QStringLiteral("gone")), p); },
            false },
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("Quorlin Shot - %1.png").arg(index++));
        ASSERT_TRUE(c.make(path));
        EXPECT_EQ(RegularFile::exists(path), c.opens);
        auto opened = std::async(std::launch::async, [path] {
            QString reason;
            const std::unique_ptr<QFile> file = RegularFile::openForReading(path, &reason);
            return std::pair(file ? file->readAll() : QByteArray(), reason);
        });
        if (opened.wait_for(std::chrono::milliseconds(QuorlinTest::loadedMachineCeilingMs))
            != std::future_status::ready) {
            releaseReaders(path);
            releaseReaders(path + QStringLiteral(".target"));
            FAIL() << "the open waited";
        }
        const auto [bytes, reason] = opened.get();
        EXPECT_EQ(bytes, c.opens ? QByteArray("picture") : QByteArray());
        EXPECT_EQ(reason.isEmpty(), c.opens) << reason.toStdString();
    }
}

TEST(RegularFile, TheReasonSaysWhatThePathIs)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("settings.json"));
    ASSERT_TRUE(makeFifo(fifo));
    QString reason;
    EXPECT_FALSE(RegularFile::openForReading(fifo, &reason));
    EXPECT_EQ(reason, RegularFile::notRegularReason());
    EXPECT_FALSE(RegularFile::openForReading(dir.filePath(QStringLiteral("none.json")), &reason));
    EXPECT_EQ(reason, QStringLiteral("the file or folder is not there"));
    EXPECT_FALSE(RegularFile::openForReading(QString(), &reason));
}
