#pragma once

#include <QuorlinPlatform/Media/AudioPlaybackSink.h>

struct pa_simple;

// A PulseAudio playback stream with a short queue (100 ms) that starts after 30 ms of sound, so a
// play is heard at once and a pause silences it at once (flush).
class PulseAudioPlaybackSink : public AudioPlaybackSink {
public:
    PulseAudioPlaybackSink() = default;
    ~PulseAudioPlaybackSink() override;
    PulseAudioPlaybackSink(const PulseAudioPlaybackSink&) = delete;
    PulseAudioPlaybackSink& operator=(const PulseAudioPlaybackSink&) = delete;

    bool open(int sampleRate, int channels, QString* error) override;
    bool isOpen() const override { return stream_ != nullptr; }
    bool write(const float* interleaved, qsizetype frames) override;
    void flush() override;
    double latency() override;

    static constexpr double queueSeconds = 0.1;
    static constexpr double startSeconds = 0.03;

private:
    void close();

    pa_simple* stream_ = nullptr;
    int channels_ = 0;
};
