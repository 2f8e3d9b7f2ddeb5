#pragma once

#include <QMetaObject>
#include <QObject>

#include <functional>

class SlideDeckLoader;

// What the page overview shows and changes; the application's settings object implements it.
class ThumbnailOverlaySettingsProviding {
public:
    virtual ~ThumbnailOverlaySettingsProviding() = default;

    // Calls `handler` before every change of the provider's state, until `context` is destroyed
    // or the returned connection is disconnected.
    virtual QMetaObject::Connection thumbnailOverlayStateDidChange(QObject* context, std::function<void()> handler) = 0;
    virtual int blackboardPageCount() const = 0;
    // Sets the page count alone; the page index is left as it is.
    virtual void setBlackboardPageCount(int count) = 0;
    virtual int blackboardPageIndex() const = 0;
    virtual bool isSlideDeckTheme() const = 0;
    virtual SlideDeckLoader* slideDeckLoader() const = 0;
};
