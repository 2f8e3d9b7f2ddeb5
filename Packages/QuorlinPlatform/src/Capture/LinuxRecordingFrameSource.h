#pragma once

#include <QuorlinPlatform/Capture/RecordingFrameSource.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

// RecordingFrameSource on the X server: pictures through X11FrameComposer (own windows left
// out), the pointer from XFixes, changes from Damage on the root window, each on a connection of
// the capture thread's own.
class LinuxRecordingFrameSource : public RecordingFrameSource {
    Q_OBJECT
public:
    explicit LinuxRecordingFrameSource(QObject* parent = nullptr);
    ~LinuxRecordingFrameSource() override;

    std::optional<DisplayCaptureError> startStream(
        const RecordingStreamConfiguration& configuration, Handler handler) override;
    void stopStream() override;
    bool isStreaming() const override { return streaming_; }

private:
    struct Stream;
    void run(std::shared_ptr<Stream> stream, quint64 generation);

    std::thread worker_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopRequested_ = false;
    bool streaming_ = false;
    // The running stream keeps the lesson tools alone of our windows (told to OwnWindowRegistry).
    bool keepsLessonToolsAlone_ = false;
    std::atomic<quint64> generation_ { 0 };
};
