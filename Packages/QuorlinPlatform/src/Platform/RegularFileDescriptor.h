#pragma once

#include <QByteArray>
#include <QString>

// A file the application did not make, opened for reading by descriptor: only a regular file is
// opened, and never in a way that can wait. A FIFO, socket, device or folder under the name is
// refused before any open (opening a device can act on it: a tape rewinds, a modem hangs up); the
// open itself does not wait (a FIFO put in its place meanwhile is refused as well), and what was
// opened is checked once more. Any thread.
//
// A library that opens files by name (libav, Poppler, libheif) is handed `procPath()`: the name of
// this very descriptor, so it opens the file that was checked, whatever the path names since.
class RegularFileDescriptor {
public:
    enum class Failure { none, missing, notRegular, other };
    enum class Access { read, readWrite };

    static RegularFileDescriptor open(const QString& path, Access access = Access::read);

    RegularFileDescriptor() = default;
    RegularFileDescriptor(RegularFileDescriptor&& other) noexcept;
    RegularFileDescriptor& operator=(RegularFileDescriptor&& other) noexcept;
    RegularFileDescriptor(const RegularFileDescriptor&) = delete;
    RegularFileDescriptor& operator=(const RegularFileDescriptor&) = delete;
    ~RegularFileDescriptor();

    bool isOpen() const { return descriptor_ >= 0; }
    int descriptor() const { return descriptor_; }
    // Gives the descriptor up to the caller, who closes it.
    int release();

    Failure failure() const { return failure_; }
    // The system's code of a failed open (for the log), 0 when it opened or was refused unopened.
    int systemError() const { return systemError_; }
    // Why it did not open, in plain (English) words for the log: the system's text, or
    // "not a regular file".
    QString reason() const;

    // "/proc/self/fd/N" of the open descriptor; empty when not open.
    QByteArray procPath() const;

private:
    int descriptor_ = -1;
    Failure failure_ = Failure::none;
    int systemError_ = 0;
};
