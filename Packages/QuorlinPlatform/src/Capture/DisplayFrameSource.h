#pragma once

#include <QuorlinPlatform/Capture/DisplayCaptureTypes.h>

#include <QList>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

// Pictures of the screen without the application's own windows: one-shot grabs of a rectangle
// (screenshots) and a stream of timed frames of one display (the magnifier, later recording).
//
// Coordinates are X pixels in the root window (device pixels; Qt's device-independent screen
// geometry times the screen's device pixel ratio, with the same top-left corner).
//
// A source serves one stream at a time; make one source per display that streams. Its methods
// are called from the thread that owns it (the GUI thread); frames are handed to an optional
// handler on the capture thread and, through `frameReady`, to the owner's thread.
class DisplayFrameSource : public QObject {
    Q_OBJECT
public:
    using Error = DisplayCaptureError;
    using Filter = DisplayCaptureFilter;
    using StreamConfiguration = DisplayStreamConfiguration;

    static constexpr int maximumLongSide = 2560;
    static constexpr int maximumFramesPerSecond = 30;

    using FrameHandler = std::function<void(const DisplayFrame&)>;

    using QObject::QObject;
    ~DisplayFrameSource() override = default;

    // Whether this session lets the process read the screen at all (no prompt, no side effect).
    virtual bool hasCaptureAccess() const = 0;
    // Whether pictures can leave out the application's own windows here; when not, they show the
    // screen as it is.
    virtual bool canLeaveOutOwnWindows() const = 0;

    // One picture of `rect`, scaled to `outputSize` when that is given. A null image on failure,
    // with the reason in `error` when asked.
    virtual QImage grab(
        const QRect& rect, const QSize& outputSize = QSize(), const Filter& filter = Filter(), Error* error = nullptr)
        = 0;

    // One picture of one top-level window alone (X window id, the client or its frame), with its
    // window manager's decorations and without whatever lies over it; `frame`, when asked, gets
    // where it lies on the screen (X pixels). A null image where the platform keeps no picture of
    // single windows (no Composite), or the window is gone or not shown.
    virtual QImage grabWindow(quint32 windowId, Error* error = nullptr, QRect* frame = nullptr);
    // That picture scaled down to at most `maximumWidth` pixels wide (never enlarged), for
    // previews. Sources may keep it and give it again while the window shows no change.
    virtual QImage grabWindowThumbnail(quint32 windowId, int maximumWidth, Error* error = nullptr);
    // The thumbnails of several windows: `handler` gets each one's place in the list and its
    // thumbnail (null when it failed) as each is ready, not necessarily in the list's order.
    // `stopped`, when given, is asked before each window; once it says so, no more come. Sources
    // that can ask for many windows at once do (far fewer round trips to the display server).
    using ThumbnailHandler = std::function<void(int index, const QImage& thumbnail)>;
    virtual void grabWindowThumbnails(const QList<quint32>& windowIds, int maximumWidth,
        const ThumbnailHandler& handler, const std::function<bool()>& stopped = {});

    // Starts the stream; on failure nothing runs and the reason is returned. `handler` (optional)
    // is called on the capture thread for every frame, before `frameReady` is queued.
    virtual std::optional<Error> startStream(const StreamConfiguration& configuration, FrameHandler handler = {}) = 0;
    // Stops the stream and waits for the capture thread; no frame is delivered afterwards.
    // Stopping a source that does not stream does nothing.
    virtual void stopStream() = 0;
    virtual bool isStreaming() const = 0;
    // Moves the running stream's source rectangle (X pixels); its size stays, so a rectangle of
    // another size is cut to it. The next frame shows the new place. Ignored when not streaming.
    // A frame of the stream may arrive (frameReady) within the call.
    virtual void moveStreamRegion(const QPoint& topLeft) = 0;

    // The size a stream delivers for the given configuration.
    static QSize streamImageSize(const StreamConfiguration& configuration);

    // The implementation in use: the Linux one, or the fake when the platform runs on fakes.
    static std::unique_ptr<DisplayFrameSource> create();

    // Windows of this application that pictures leave out, beyond those the source recognises on
    // its own (every window this process's Qt connection creates, and windows whose _NET_WM_PID
    // is this process). Any thread.
    static void registerOwnWindow(quint32 windowId);
    static void unregisterOwnWindow(quint32 windowId);
    // Whether a window is one of this application's: registered, or made by its Qt connection.
    static bool isOwnWindow(quint32 windowId);
    // Windows of this application that show the pointer or what it does (a loupe, the pointer
    // overlays with their click and key captions, a halo): the only ones left out of pictures
    // whose filter asks to leave out the pointer's windows alone. Any thread.
    static void registerPointerWindow(quint32 windowId);
    static void unregisterPointerWindow(quint32 windowId);
    static bool isPointerWindow(quint32 windowId);
    // Windows of this application that are lesson tools (the pointer overlays, the halo, the
    // loupe, the drawing canvases, the lecture backdrops): kept in the pictures whose filter asks
    // for them (Filter::keepsLessonToolWindows). Any thread; on the GUI thread a see-through one
    // also gets a clear background (SeeThroughWindowBackgrounds), so that it never shows a copy of
    // what lay beneath it when it came.
    static void registerLessonToolWindow(quint32 windowId);
    static void unregisterLessonToolWindow(quint32 windowId);
    static bool isLessonToolWindow(quint32 windowId);

signals:
    // A frame of the running stream, on the owner's thread.
    void frameReady(const DisplayFrame& frame);
    // The running stream stopped on its own (for example, the X connection broke); on the
    // owner's thread. No frame follows.
    void streamFailed(const QString& description);
};
