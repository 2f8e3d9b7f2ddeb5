#pragma once

#include <QMetaObject>
#include <QObject>
#include <QUrl>

#include <functional>
#include <optional>

class BlackboardPagesStore;
class SlideDeckLoader;

// What the lecture-session recorder reads; the application's settings object implements it.
class SessionRecorderSettingsProviding {
public:
    virtual ~SessionRecorderSettingsProviding() = default;

    virtual SlideDeckLoader* slideDeckLoader() const = 0;
    virtual int blackboardPageIndex() const = 0;
    // Calls `handler` with the current page index at once, then with every index assigned
    // afterwards (a repeated value too), until `context` is destroyed or the returned connection
    // is disconnected.
    virtual QMetaObject::Connection blackboardPageIndexPublisher(QObject* context, std::function<void(int)> handler)
        = 0;
    virtual BlackboardPagesStore* blackboardPagesStore() const = 0;
    // The folder sessions are saved into, resolved afresh on every call; nothing when there is
    // none.
    virtual std::optional<QUrl> sessionStorageURL() = 0;
};
