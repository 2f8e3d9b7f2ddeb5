#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// Where the session replay window finds recorded sessions; the application's settings object
// implements it.
class SessionReplayStorageProviding {
public:
    virtual ~SessionReplayStorageProviding() = default;

    // The session-folder path as stored (untrimmed); empty for the default folder.
    virtual QString sessionReplayStoragePath() const = 0;
    // The resolved session folder, resolved afresh on every call; nothing when there is none.
    virtual std::optional<QUrl> sessionReplayStorageURL() = 0;
};
