#pragma once

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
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
    // Calls `handler` after every change of the stored session-folder setting, until `context`
    // is destroyed (a provider that never changes connects nothing).
    virtual QMetaObject::Connection sessionReplayStoragePathDidChange(QObject* context, std::function<void()> handler)
    {
        Q_UNUSED(context);
        Q_UNUSED(handler);
        return {};
    }
};
