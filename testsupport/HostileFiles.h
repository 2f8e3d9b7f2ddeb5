#pragma once

// What a hostile folder holds under a file's name, for the tests of the readers of outside files:
// a FIFO (whose blocking open would wait for ever), a folder, a link to a device that never ends,
// and a file far larger than any reader takes. Each reader is run on another thread with a
// ceiling, and a FIFO left waiting is let go, so that a reader that hangs fails its case instead
// of the run.
#include <QDir>
#include <QFile>
#include <QString>

#include <chrono>
#include <functional>
#include <future>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace QuorlinTest {

struct HostileFile {
    const char* name;
    std::function<bool(const QString& path)> make;
};

// A file of `bytes` bytes that takes no room (a hole).
inline bool makeSparseFile(const QString& path, qint64 bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.resize(bytes);
}

// The kinds, each made at the path given; `hugeBytes` is the size of the huge one.
inline std::vector<HostileFile> hostileFiles(qint64 hugeBytes = 512LL * 1024 * 1024)
{
    return {
        { "fifo", [](const QString& p) { return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0; } },
        { "folder", [](const QString& p) { return QDir().mkpath(p); } },
        { "link to /dev/zero", [](const QString& p) { return QFile::link(QStringLiteral("/dev/zero"), p); } },
        { "huge file", [hugeBytes](const QString& p) { return makeSparseFile(p, hugeBytes); } },
    };
}

// Runs `read` on another thread and answers whether it returned within the ceiling. A reader
// blocked in the open of a FIFO at `path` is let go afterwards either way (the thread is joined).
inline bool returnsWithin(const std::function<void()>& read, const QString& path,
    std::chrono::milliseconds ceiling = std::chrono::seconds(30))
{
    std::future<void> done = std::async(std::launch::async, read);
    const bool returned = done.wait_for(ceiling) == std::future_status::ready;
    while (done.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
        const int writer = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0)
            ::close(writer);
    }
    return returned;
}

} // namespace QuorlinTest
