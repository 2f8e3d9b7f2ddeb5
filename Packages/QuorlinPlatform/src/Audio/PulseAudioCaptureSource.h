#pragma once

#include <QuorlinPlatform/Audio/AudioCaptureSource.h>

#include <mutex>

struct pa_context;
struct pa_stream;
struct pa_threaded_mainloop;

// AudioCaptureSource on PulseAudio (or PipeWire's Pulse server): a record stream on a threaded
// main loop, read in 10-ms fragments.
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
    void read(size_t bytes);

    pa_threaded_mainloop* mainloop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    Handler handler_;
    AudioClockStamper stamper_;
    std::mutex handlerMutex_;
};
