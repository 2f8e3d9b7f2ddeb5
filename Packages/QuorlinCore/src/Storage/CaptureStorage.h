#pragma once

#include <QString>

#include <functional>

// Where captures are saved: the user's Downloads folder. Screenshots, scrolling captures,
// recordings, webcam captures, trims, GIFs and voice memos go there unless the caller lets the
// user pick another folder.
class CaptureStorage {
public:
    CaptureStorage() = delete;

    // The folders the capture folder is derived from.
    struct Locations {
        QString downloads;  // the XDG download folder; empty when the session names none
        QString home;
    };
    using LocationsProvider = std::function<Locations()>;

    // The Downloads folder (else home/Downloads) with symbolic links resolved, created when
    // missing. Always returns the path, also when creating the folder failed (writing into it
    // then fails in the caller).
    static QString defaultCaptureDirectory();

    // Tests: where the folders come from; an empty function restores the desktop's.
    static void setLocationsProvider(LocationsProvider provider);

    // The path with every symbolic link in it resolved, also where the last parts do not exist
    // yet (a link to a missing folder resolves to that folder's path).
    static QString resolveSymbolicLinks(const QString& path);
};
