#pragma once

// What a failure of the system (an errno number, a libav error code) means to the user, in a few
// kinds that the interface can put in plain words (see PlainReasons in the core package). The
// code itself belongs in the log only. One table for the whole application: readers and writers
// classify here rather than each keeping their own list of numbers.
enum class SystemFailure {
    // The disk (or the user's quota) is full.
    diskFull,
    // The file or folder may not be read or written by this user.
    noPermission,
    // The disk is read-only.
    readOnly,
    // The file or folder is not there.
    missing,
    // A folder, FIFO, device or socket stands where a file was expected.
    notRegularFile,
    // The file grew past what its file system allows, or a name is too long.
    tooLarge,
    // The file's content is damaged or not of the kind its name says.
    damaged,
    // A format or codec this machine cannot read or write.
    unsupported,
    // Not enough memory.
    outOfMemory,
    // The disk or device went away, or an input/output error.
    deviceGone,
    // Too many files are open, or the system is out of some other resource for a moment.
    busy,
    // Anything else.
    other,
};

namespace SystemFailures {

// The kind of an errno number (0 counts as other).
SystemFailure ofErrno(int code);
// The kind of a libav error code (a negative errno, or one of libav's own tags).
SystemFailure ofLibav(int code);

} // namespace SystemFailures
