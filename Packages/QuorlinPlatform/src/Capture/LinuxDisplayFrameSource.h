#pragma once

#include <QuorlinPlatform/Capture/DisplayFrameSource.h>

#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class X11FrameComposer;

// Frames from the X server (see X11FrameComposer). One-shot grabs run on the caller's thread over
// a connection kept for them while they come; a stream runs on a capture thread of its own, with a
// connection of its own, at up to 30 frames a second.
//
// The one-shot connection holds a whole-screen transfer buffer and, on a desktop without a
// wallpaper picture, the desktop as last seen: some 16 MiB on a 1080p display. It goes once no
// grab used it for `idleRelease` (the tray at rest holds none of it); the next grab opens a new
// one, a few milliseconds.
//
// While the owner moves the stream's rectangle at the pointer's pace (a loupe following the
// pointer), a frame is held for the owner's next move instead of being queued to it: the owner's
// thread then takes it in the turn it already wakes for, instead of waking once more for each
// frame. A frame the owner does not take by the capture thread's next turn is queued as any other.
class LinuxDisplayFrameSource : public DisplayFrameSource {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds idleRelease { 20 };

    explicit LinuxDisplayFrameSource(QObject* parent = nullptr);
    ~LinuxDisplayFrameSource() override;

    // X11 has no capture permission: any client may read the screen. A missing display shows up
    // as a failure to start instead.
    bool hasCaptureAccess() const override;
    bool canLeaveOutOwnWindows() const override;
    QImage grab(const QRect& rect, const QSize& outputSize = QSize(), const Filter& filter = Filter(),
        Error* error = nullptr) override;
    QImage grabWindow(quint32 windowId, Error* error = nullptr, QRect* frame = nullptr) override;
    QImage grabWindowThumbnail(quint32 windowId, int maximumWidth, Error* error = nullptr) override;
    void grabWindowThumbnails(const QList<quint32>& windowIds, int maximumWidth, const ThumbnailHandler& handler,
        const std::function<bool()>& stopped = {}) override;
    std::optional<Error> startStream(const StreamConfiguration& configuration, FrameHandler handler = {}) override;
    void stopStream() override;
    bool isStreaming() const override;
    void moveStreamRegion(const QPoint& topLeft) override;

private:
    // The one-shot composer, opened when needed; each use holds it for another `idleRelease`.
    // Under grabMutex_.
    X11FrameComposer* grabComposer(Error* error) const;
    void releaseIdleComposer();
    void runStream(std::unique_ptr<X11FrameComposer> composer, StreamConfiguration configuration, FrameHandler handler,
        quint64 generation);
    void joinWorker();
    // Queues `frame` of stream `generation` to the owner's thread (counted in flight).
    void queueFrame(const DisplayFrame& frame, quint64 generation);
    // On the capture thread: drops the frame held for the owner, if any; true when there was one.
    bool dropHeldFrame();

    mutable std::mutex grabMutex_;
    mutable std::unique_ptr<X11FrameComposer> grabComposer_;
    mutable std::chrono::steady_clock::time_point grabComposerUsed_;
    // On the source's thread; started from any thread through a queued call.
    QTimer* releaseTimer_;

    std::thread worker_;
    std::mutex streamMutex_;
    std::condition_variable wake_;
    bool stopRequested_ = false;
    std::optional<QPoint> regionMove_; // for the capture thread, under streamMutex_
    bool streaming_ = false; // owner's thread
    std::atomic<quint64> generation_ { 0 }; // changes with every start and stop
    std::atomic<int> framesInFlight_ { 0 };
    // When the capture thread next wakes on its own, and its pace (steady-clock ticks): a move
    // wakes it only when it would otherwise sleep longer than one frame.
    std::atomic<std::chrono::steady_clock::rep> nextWake_ { 0 };
    std::atomic<std::chrono::steady_clock::rep> streamInterval_ { 0 };
    // When the owner last moved the stream's rectangle (steady-clock ticks).
    std::atomic<std::chrono::steady_clock::rep> lastRegionMove_ { 0 };
    // A frame held for the owner's next move (counted in flight), with its stream's generation.
    std::mutex heldMutex_;
    std::optional<DisplayFrame> heldFrame_;
    quint64 heldGeneration_ = 0;
};
