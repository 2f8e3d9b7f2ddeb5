#pragma once

#include <QuorlinPlatform/Capture/DisplayCaptureTypes.h>

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

// One tick of a recording stream. A changed frame carries the picture of the source rectangle
// (X pixels, Format_RGB32, the pointer drawn in); an idle frame (nothing on the screen changed
// since the frame before) carries none. The first frame of a stream is always changed.
struct RecordingFrame {
    QImage image;
    // The size the recording wants this frame at (the stream's output size); the writer scales.
    QSize outputSize;
    // Monotonic seconds (std::chrono::steady_clock), the clock audio capture stamps with too.
    // The stream's ticks lie on a fixed grid of the frame rate; a frame carries its tick's time.
    double timestamp = 0.0;
    bool changed = false;
    quint64 sequence = 0;
    // Ticks just before this one that brought no frame at all (the capture ran late): the
    // screen was not looked at then, so nobody knows whether it changed.
    int missedTicks = 0;
};

struct RecordingStreamConfiguration {
    // X pixels, root window coordinates.
    QRect sourceRect;
    // The planned video size.
    QSize outputSize;
    // At most this many frames a second (up to 60).
    int framesPerSecond = 30;
    // Draw the pointer into the pictures.
    bool showsCursor = true;
    // How many pictures the handler's side may hold at once (queued for the encoder, being
    // encoded, the last one kept): as many buffers are recycled instead of allocated anew.
    int picturesHeld = 3;
    DisplayCaptureFilter filter;
};

// The stream of a screen recording: pictures of a rectangle of the X screen at the recording's
// frame rate, with the pointer, and which of them show a change (the Damage extension tells).
// Frames go to the handler on the capture thread; the owner's thread hears only of failures.
class RecordingFrameSource : public QObject {
    Q_OBJECT
public:
    static constexpr int maximumFramesPerSecond = 60;
    using Handler = std::function<void(const RecordingFrame&)>;

    using QObject::QObject;
    ~RecordingFrameSource() override = default;

    // Starts the stream; nothing runs on failure and the reason is returned.
    virtual std::optional<DisplayCaptureError> startStream(
        const RecordingStreamConfiguration& configuration, Handler handler)
        = 0;
    // Stops and waits for the capture thread; no frame follows. Harmless when stopped.
    virtual void stopStream() = 0;
    virtual bool isStreaming() const = 0;

    // The Linux implementation, or the fake when the platform runs on fakes.
    static std::unique_ptr<RecordingFrameSource> create();

signals:
    // The stream ended on its own (the X connection broke); on the owner's thread.
    void streamFailed(const QString& description);
};
