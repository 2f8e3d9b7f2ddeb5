#pragma once

#include <QuorlinPlatform/Audio/AudioCaptureSource.h>

#include <atomic>
#include <mutex>

struct pa_context;
struct pa_stream;
struct pa_threaded_mainloop;

// AudioCaptureSource on PulseAudio (or PipeWire's Pulse server): a record stream on a threaded
// main loop, read in 10-ms fragments. Each open makes a new connection, so a server started or
// restarted since the last one is found; a server that goes away while the stream runs is told to
// the lost handler.
class PulseAudioCaptureSource : public AudioCaptureSource {
public:
    PulseAudioCaptureSource() = default;
    ~PulseAudioCaptureSource() override;

    bool open(
        const std::optional<QString>& device, bool monitorOfDefaultOutput, Handler handler, QString* error) override;
    void close() override;
    bool isOpen() const override { return mainloop_ != nullptr; }

private:
    static void onRead(pa_stream* stream, size_t bytes, void* self);
    static void onContextState(pa_context* context, void* self);
    static void onStreamState(pa_stream* stream, void* self);
    void read(size_t bytes);
    // Once per open stream: the server or the stream is gone.
    void reportLost(const QString& reason);

    pa_threaded_mainloop* mainloop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    Handler handler_;
    LostHandler lost_;
    AudioClockStamper stamper_;
    std::mutex handlerMutex_;
    // The stream was ready (a failure from then on is a loss, not a failed open).
    std::atomic<bool> streaming_ { false };
    std::atomic<bool> lostReported_ { false };
};
