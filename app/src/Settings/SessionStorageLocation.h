#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// Where recorded lecture sessions are kept: the folder the user chose, or "Quorlin Sessions" in
// the Documents folder, into which the folders of former versions are moved once.
//
// The chosen folder is remembered by its path alone. "sessionStorageBookmark" (a folder
// bookmark kept by former versions) is never read: it is only removed when the folder is reset.
class SessionStorageLocation {
public:
    SessionStorageLocation() = delete;

    static const QString defaultFolderName; // "Quorlin Sessions"
    static const QStringList legacyFolderNames; // "Tovan Sessions", "Vostik Sessions"
    static const QString bookmarkKey; // "sessionStorageBookmark"

    // The path without leading and trailing spaces and tabs (line breaks stay).
    static QString trimmedPath(const QString& path);

    // The session folder for a stored path. A path that is not blank names the folder (a leading
    // "~" is the home folder); nothing is created for it. A blank path means the default folder
    // in `documentsFolder`: former folders are moved there first (the first one found, and only
    // while the default folder does not exist yet), then the folder is created. Nothing when
    // the path is blank and there is no Documents folder.
    static std::optional<QUrl> resolve(const QString& rawPath, const QString& documentsFolder);
};
