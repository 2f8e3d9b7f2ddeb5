#pragma once

#include <QuorlinPlatform/Capture/DisplayFrameSource.h>

#include <QHash>

// A frame source a test scripts: it hands out parts of `screenImage`, fails where told to, and
// delivers frames and stream failures when the test says so, on the calling thread.
class FakeDisplayFrameSource : public DisplayFrameSource {
    Q_OBJECT
public:
    using DisplayFrameSource::DisplayFrameSource;

    bool hasCaptureAccess() const override;
    bool canLeaveOutOwnWindows() const override;
    QImage grab(const QRect& rect, const QSize& outputSize = QSize(), const Filter& filter = Filter(),
        Error* error = nullptr) override;
    // The picture scripted in `windowImages` (at the frame scripted in `windowFrames`); none for
    // any other window.
    QImage grabWindow(quint32 windowId, Error* error = nullptr, QRect* frame = nullptr) override;
    std::optional<Error> startStream(const StreamConfiguration& configuration, FrameHandler handler = {}) override;
    void stopStream() override;
    bool isStreaming() const override;
    void moveStreamRegion(const QPoint& topLeft) override;

    // Delivers a frame of the running stream (handler, then `frameReady`); ignored when stopped.
    // A null image delivers `screenImage` cut to the stream's rectangle (where it was last moved
    // to) and size.
    void deliverFrame(const QImage& image = QImage(), double timestamp = 0.0);
    // Ends the running stream with `streamFailed`; ignored when stopped.
    void failStream(const QString& description);

    // Script.
    bool captureAccess = true;
    bool leavesOutOwnWindows = true;
    // Every start fails with this while it is set.
    std::optional<Error> startError;
    // The whole "screen", in root coordinates from (0, 0).
    QImage screenImage;

    QHash<quint32, QImage> windowImages;
    QHash<quint32, QRect> windowFrames;

    // Record.
    int startCount = 0;
    int stopCount = 0;
    int windowGrabCount = 0;
    // The running stream's configuration, its source rectangle where it was last moved to.
    StreamConfiguration lastConfiguration;
    int regionMoves = 0;

private:
    bool streaming_ = false;
    quint64 sequence_ = 0;
    FrameHandler handler_;
};
