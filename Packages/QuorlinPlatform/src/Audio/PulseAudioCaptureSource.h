#pragma once

#include <QuorlinPlatform/Audio/AudioCaptureSource.h>
#include <QuorlinPlatform/Audio/AudioClockStamper.h>

#include <atomic>
#include <mutex>
#include <vector>

struct pa_context;
struct pa_stream;
struct pa_threaded_mainloop;
struct pa_time_event;
struct pa_mainloop_api;

// AudioCaptureSource on PulseAudio (or PipeWire's Pulse server): a record stream on a threaded
// main loop, read in 10-ms fragments. What the server hands over in one go (a source that
// delivers in blocks sends a block as a quick run of pieces, and so does a server catching up
// after a stall) is gathered until nothing more comes for a few milliseconds and stamped as one
// buffer that ended when its last piece came. Each open makes a new connection, so a server started or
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
    static void onGatherTimer(pa_mainloop_api* api, pa_time_event* event, const struct timeval* tv, void* self);
    void read(size_t bytes);
    // Stamps and hands over what was gathered (main loop thread, or under its lock).
    void deliverGathered();
    // Once per open stream: the server or the stream is gone.
    void reportLost(const QString& reason);

    pa_threaded_mainloop* mainloop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    Handler handler_;
    LostHandler lost_;
    AudioClockStamper stamper_;
    // Samples handed over together, waiting for the rest of their run.
    std::vector<float> gathered_;
    double gatheredFirstArrival_ = 0.0;
    double gatheredLastArrival_ = 0.0;
    pa_time_event* gatherTimer_ = nullptr;
    std::mutex handlerMutex_;
    // The stream was ready (a failure from then on is a loss, not a failed open).
    std::atomic<bool> streaming_ { false };
    std::atomic<bool> lostReported_ { false };
};
