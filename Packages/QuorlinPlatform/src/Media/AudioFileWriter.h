#pragma once

#include <QuorlinPlatform/Media/MediaWriteFailure.h>

#include <QString>

#include <memory>
#include <optional>

// Writes an AAC audio file (M4A, in one-second fragments) from interleaved stereo float samples
// stamped in seconds on the file's time line: the microphone's side file of a screen recording.
// Nothing touches the file before the first samples. Use from one thread at a time.
class AudioFileWriter {
public:
    virtual ~AudioFileWriter() = default;

    virtual bool append(const float* interleavedStereo, qsizetype frames, double seconds) = 0;
    // Ends the file; false when nothing could be written or the file failed.
    virtual bool finish() = 0;
    virtual std::optional<QString> errorDescription() const = 0;
    // What the failure means to the user (none while nothing failed). A fragmented file that
    // failed keeps its whole fragments: a fragment torn by a failed write is cut off.
    virtual MediaWriteFailure failure() const = 0;
    // Whether any sample reached the file.
    virtual bool hasAudio() const = 0;
    // How long the encoder's priming lasts at the file's start: the first sample appended plays
    // this much after the file begins (known once samples were appended).
    virtual double primingSeconds() const { return 0.0; }

    // channels: 1 or 2; the FFmpeg implementation. A fragmented file survives a crash half way;
    // a plain one carries its index at the end, as finished audio files usually do.
    enum class Layout { fragmented, plain };
    static std::unique_ptr<AudioFileWriter> create(
        const QString& path, int sampleRate, int channels, int bitRate, Layout layout = Layout::fragmented);

    // Copies the audio of a fragmented file (finished, or cut off at any point: a torn last
    // fragment is left out) into a new plain-layout M4A at `plainPath`, without decoding it again.
    // `plainPath` must not exist; it is created only for the copy. False, with the reason in
    // `error`, when nothing playable could be copied (and then no file is left at `plainPath`).
    static bool copyToPlainLayout(const QString& fragmentedPath, const QString& plainPath, QString* error = nullptr);
};
