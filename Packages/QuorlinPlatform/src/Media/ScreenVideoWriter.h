#pragma once

#include <QuorlinPlatform/Media/MediaWriteFailure.h>

#include <QImage>
#include <QString>

#include <memory>
#include <optional>

// What a screen-recording writer is told to make.
struct ScreenVideoWriterSettings {
    QString path;
    int width = 0; // pixels, even
    int height = 0;
    int bitRate = 0; // average, bits per second
    int frameRate = 30; // expected; a key frame comes at least once per this many frames
    bool systemAudio = false; // one AAC track of stereo audio at 48 kHz, 128 kbit/s
    // The x264 speed preset (the recorder keeps its default).
    QString preset = QStringLiteral("veryfast");
    // "mp4", or "mov" (a webcam movie); fragmented or with its index written at the end.
    QString container = QStringLiteral("mp4");
    bool fragmented = true;
    // Unfragmented files only: the index goes before the media (a film that starts playing while
    // it downloads).
    bool fastStart = false;
    // The video track counts whole frames (time base 1/frameRate) instead of a 90 kHz clock;
    // times are rounded to the nearest frame.
    bool frameTimeBase = false;
    // The bit rate is also the most any one second may take (a rate buffer of one second).
    bool capBitRate = false;
    // Pictures come live at `frameRate` (a screen recording): the encoder and the colour
    // conversion take only as many threads as keep that pace with room to spare, which costs
    // far less CPU than x264's own choice (half again the cores, each a frame in flight). Off (an
    // export, as fast as it goes): as many threads as speed it up.
    bool live = false;
};

// Writes a screen recording: H.264 (High profile, no B-frames) from RGB32 pictures (ARGB32, also
// premultiplied, is taken as it is: only opaque pixels are expected) plus, when
// asked, one AAC track, into a fragmented MP4 with one fragment a second, so whatever was written
// before a crash stays playable. Pictures of another size than the settings' are scaled; the
// colour conversion and scaling are split over several threads.
//
// Nothing touches the file before `startWriting()`. Times are seconds on the file's own time
// line (the first picture at 0); video times must rise. Audio arrives as interleaved stereo
// float samples. Use from one thread at a time.
class ScreenVideoWriter {
public:
    static constexpr int audioSampleRate = 48000;
    static constexpr int audioChannels = 2;
    static constexpr int audioBitRate = 128000;

    // The states as the recorder reports them ("writerStatus=" and the number).
    enum class Status { unknown = 0, writing = 1, completed = 2, failed = 3, cancelled = 4 };

    virtual ~ScreenVideoWriter() = default;

    virtual const ScreenVideoWriterSettings& settings() const = 0;
    virtual bool hasSystemAudioInput() const = 0;
    virtual Status status() const = 0;
    // The reason of the failure that ended the writer, if any (for the log).
    virtual std::optional<QString> errorDescription() const = 0;
    // What that failure means to the user (none while nothing failed).
    virtual MediaWriteFailure failure() const = 0;
    virtual qint64 videoFramesWritten() const = 0;

    // Creates the file and writes its header; false (and status failed) when that fails.
    virtual bool startWriting() = 0;
    virtual bool appendVideo(const QImage& picture, double seconds) = 0;
    // The picture of the last appendVideo again at `seconds`, without converting it again. False
    // (and status failed) before any picture.
    virtual bool appendRepeatedVideo(double seconds) = 0;
    virtual bool appendAudio(const float* interleavedStereo, qsizetype frames, double seconds) = 0;
    // Ends the tracks and the file; status completed on success.
    virtual bool finishWriting() = 0;
    // Stops where it is; the file keeps what was written in whole fragments, a fragment torn by a
    // failed write cut off, so that it plays.
    virtual void cancelWriting() = 0;
    // After cancelWriting: the file holds pictures that play; false when no whole fragment
    // reached it (the disk filled, or the writing ended, before its first second was written).
    virtual bool hasPlayablePart() const = 0;

    // The FFmpeg implementation.
    static std::unique_ptr<ScreenVideoWriter> create(const ScreenVideoWriterSettings& settings);
};
