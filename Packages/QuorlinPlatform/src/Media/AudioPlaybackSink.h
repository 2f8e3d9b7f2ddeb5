#pragma once

#include <QString>

#include <memory>

// Where decoded sound is played: a stream of interleaved 32-bit float frames to the sound
// server's default output. One thread at a time; write() waits while the server's buffer is
// full (a fraction of a second at most), so it belongs on a thread of its own, never the GUI's.
class AudioPlaybackSink {
public:
    virtual ~AudioPlaybackSink() = default;

    // Opens a stream of `channels` channels at `sampleRate`; false with `error` when the server
    // cannot be reached or refuses the format.
    virtual bool open(int sampleRate, int channels, QString* error) = 0;
    virtual bool isOpen() const = 0;
    // Queues `frames` frames; false when the stream broke.
    virtual bool write(const float* interleaved, qsizetype frames) = 0;
    // Drops what is queued and not yet heard: the sound stops at once.
    virtual void flush() = 0;
    // Seconds from a frame written now to its being heard (the queue plus the output's own delay).
    virtual double latency() = 0;

    // The sound server's stream (PulseAudio).
    static std::unique_ptr<AudioPlaybackSink> create();
};
