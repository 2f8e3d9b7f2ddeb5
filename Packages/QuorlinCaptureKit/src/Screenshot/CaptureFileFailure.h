#pragma once

#include <QString>

// Why a capture's file could not be written while its picture was taken (and went to the
// clipboard instead): the reason in a few plain words the user reads, and the system's own words
// for the log. What the interface says of such a capture is message(), whatever kind of capture it
// was.
struct CaptureFileFailure {
    enum class Reason {
        // No room left on the disk (or in the user's quota).
        diskFull,
        // The folder cannot be written to (a read-only disk, no permission).
        folderReadOnly,
        // The capture folder is not there (or is not a folder).
        folderMissing,
        // Anything else.
        other,
    };

    Reason reason = Reason::other;
    // The system's words ("No space left on device"), for the log only.
    QString systemText;

    // The reason for a system error number (errno).
    static Reason reasonFor(int systemError);
    // The reason in the interface language ("the disk is full").
    static QString reasonText(Reason reason);
    // "Copied to the clipboard only; the file could not be saved: " and the reason, in the
    // interface language.
    QString message() const;

    bool operator==(const CaptureFileFailure&) const = default;
};
