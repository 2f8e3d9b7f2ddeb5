#pragma once

#include <QMetaObject>
#include <QObject>

#include <functional>

class BlackboardPagesStore;
class SlideDeckLoader;

// What the live-share window repeats; the application's settings object implements it.
class LiveShareSettingsProviding {
public:
    virtual ~LiveShareSettingsProviding() = default;

    // Calls `handler` before every change of the provider's state, until `context` is destroyed
    // or the returned connection is disconnected.
    virtual QMetaObject::Connection liveShareStateDidChange(QObject* context, std::function<void()> handler) = 0;
    virtual BlackboardPagesStore* blackboardPagesStore() const = 0;
    virtual SlideDeckLoader* slideDeckLoader() const = 0;
    virtual bool isSlideDeckTheme() const = 0;
    virtual int blackboardPageIndex() const = 0;
};
