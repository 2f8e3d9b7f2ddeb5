#pragma once

#include <QuorlinPlatform/Platform/SystemFailure.h>

#include <QString>

#include <atomic>
#include <memory>
#include <vector>

// What a reader learnt about the first audio stream of a file.
struct AudioStreamInfo {
    int sampleRate = 0;
    int channels = 0;
    // Seconds; 0 when the file does not say.
    double duration = 0;
    bool isAac = false;
    // Bits per second as the file states it; 0 when unknown.
    qint64 bitRate = 0;
};

// Decodes the first audio stream of a local file to interleaved 32-bit float samples at the
// stream's own rate and channel count. Only plain local files of the listed container formats are
// opened (no other protocol, no playlist, no reference to another file). Use from one thread at a
// time; separate readers may run on separate threads.
class AudioFileReader {
public:
    static constexpr int maximumChannels = 16;
    static constexpr int maximumSampleRate = 768000;

    enum class OpenStatus { opened, unreadable, noAudio };
    struct OpenResult {
        OpenStatus status = OpenStatus::unreadable;
        std::unique_ptr<AudioFileReader> reader;
        // What failed, in the library's words (for the log).
        QString error;
        // What the failure means to the user (a file with no sound counts as damaged).
        SystemFailure failure = SystemFailure::other;
    };

    virtual ~AudioFileReader() = default;

    // Containers accepted: MP4/MOV/M4A, WAV, MP3, ADTS AAC, Matroska/WebM.
    static OpenResult open(const QString& path);
    // Only the given demuxers (FFmpeg's comma-separated names), e.g. `sessionAudioFormats`.
    static OpenResult open(const QString& path, const char* formats);
    // The same (no `formats`: those `open(path)` takes); setting `interrupt` (from any thread)
    // makes every read of the file from then on fail at once, so a long decode is stopped within
    // a block. It must outlive the reader.
    static OpenResult open(const QString& path, const char* formats, const std::atomic<bool>* interrupt);
    // What session audio may be: M4A/MP4/MOV, MP3 or WAV.
    static constexpr const char* sessionAudioFormats = "mov,mp4,m4a,3gp,3g2,mj2,mp3,wav";

    virtual const AudioStreamInfo& info() const = 0;

    // Decodes the next run of samples into `interleaved` (frames × channels floats) and returns
    // the frame count; `firstFrame` gets the index on the file's time line of the run's first
    // frame. 0 at the end of the stream, −1 on a read or decode error.
    virtual qsizetype read(std::vector<float>& interleaved, qint64* firstFrame) = 0;
    // Moves to at or before `frame`; the next read starts there (its firstFrame says where).
    virtual bool seekBefore(qint64 frame) = 0;
};
