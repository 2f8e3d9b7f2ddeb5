#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <utility>

// Where screenshots get their pixels: pictures of the screen that leave out this application's
// own windows and never show the pointer.
class ScreenImageSource {
public:
    virtual ~ScreenImageSource() = default;

    // The pixels of `nativeRect` (X pixels, root window coordinates), or a null image with the
    // reason in `error`. Called on a worker thread; implementations are safe to call from any
    // thread.
    virtual QImage grab(const QRect& nativeRect, QString* error) = 0;
    // The same exactly as shown, this application's windows included (what a recording of the
    // rectangle shows). Sources that never leave them out answer `grab`.
    virtual QImage grabAsShown(const QRect& nativeRect, QString* error) { return grab(nativeRect, error); }
    // Whether pictures leave out this application's windows even while they are on the screen
    // (then a capture need not wait for them to go).
    virtual bool leavesOutOwnWindows() const { return false; }

    // One window alone (X window id), its decorations included and nothing that lies over it.
    // `nativeFrame` is where the window manager says it is; a source without pictures of single
    // windows reads that rectangle of the screen instead (this one does).
    virtual QImage grabWindow(quint32 windowId, const QRect& nativeFrame, QString* error);
    // That picture at most `maximumWidth` pixels wide, never enlarged: a preview. Sources may give
    // a kept one again while the window shows no change.
    virtual QImage grabWindowThumbnail(quint32 windowId, const QRect& nativeFrame, int maximumWidth, QString* error);
    // The thumbnails of several windows (X window id and where the window manager says it is):
    // `handler` gets each one's place in the list and its thumbnail (null when it failed) as each
    // is ready, not necessarily in the list's order. `stopped`, when given, is asked before each
    // window; once it says so, no more come. Sources that can ask for many windows at once do.
    using ThumbnailHandler = std::function<void(int index, const QImage& thumbnail)>;
    virtual void grabWindowThumbnails(const QList<std::pair<quint32, QRect>>& windows, int maximumWidth,
        const ThumbnailHandler& handler, const std::function<bool()>& stopped);

    // The source the application uses: the display frame source (made on first use; call it
    // first on the GUI thread).
    static std::shared_ptr<ScreenImageSource> standard();
};
