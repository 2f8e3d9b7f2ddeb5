#pragma once

#include <QString>

// Why a session file could not be read: what the user reads, in the interface language, and the
// decoder's own English detail for the log.
struct SessionReadFailure {
    enum class Kind {
        unreadable, // the file could not be opened or read
        notRegular, // a FIFO, device, socket or folder under a session's name
        tooLarge, // more than LectureSession::maximumFileSize
        notJSON, // not a JSON document, or not an object at its top
        missing, // a required member is absent
        wrongType, // a member holds a value of another type
        outOfRange, // a time outside 0 to LectureSession::longestSeconds (an audio offset within ±)
        damaged, // any other fault of the contents
    };
    Kind kind = Kind::damaged;
    QString member; // the member concerned ("duration", "events[3].elapsedSeconds"), when known
    QString detail; // English, as the reader words it

    // The reason, whole, in the interface language (naming the member where there is one).
    QString localizedReason() const;
    // Whether the file may be some other JSON file rather than a session (not JSON, or missing
    // the members every session has): such a file is passed over in a list of sessions.
    bool maybeNotASession() const;

    bool operator==(const SessionReadFailure&) const = default;
};
