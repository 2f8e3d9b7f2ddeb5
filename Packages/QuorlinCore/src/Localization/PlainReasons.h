#pragma once

#include <QuorlinPlatform/Platform/SystemFailure.h>

#include <QString>

// Why something failed, in plain words of the interface language, for the reasons that the
// interface shows after "could not be read: " and the like. A failure of the system (an errno
// number, a libav code) is told by its kind; the number itself goes to the log only. Sizes are
// given in human units. Any thread.
namespace PlainReasons {

// A short clause without a final full stop ("the disk is full").
QString of(SystemFailure failure);
QString ofErrno(int code);
QString ofLibav(int code);

// "512 bytes", "4 KB", "3.5 MB", "1.2 GB" (units of 1024; one decimal below ten).
QString size(qint64 bytes);

// "3145730 bytes": the exact count, where two sizes would round alike.
QString bytes(qint64 count);

// "the file is larger than 4 MB"
QString largerThan(qint64 limitBytes);

} // namespace PlainReasons
