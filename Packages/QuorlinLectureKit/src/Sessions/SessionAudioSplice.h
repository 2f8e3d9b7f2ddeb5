#pragma once

#include <QuorlinPlatform/Platform/SystemFailure.h>

#include <QList>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>

class ScratchFile;

// Writes session audio made of runs of other audio files: the one encoding path of the merger,
// the splitter and the book film (decode, resample, lay end to end with silence between, AAC in
// an M4A file).
namespace SessionAudioSplice {

struct Run {
    QString path; // a local audio file
    double sourceFrom = 0; // seconds of the source where the run starts
    std::optional<double> sourceUntil; // seconds of the source where it stops; its end when empty
    double at = 0; // seconds of the output where it begins (silence fills up to there)
};

struct Outcome {
    bool written = false; // false when the runs held no audio (then no file is made)
    // What failed, in the library's or the system's words: for the log only.
    std::optional<QString> error;
    // What the failure means to the user (PlainReasons puts it in words).
    SystemFailure failure = SystemFailure::other;
    // The source that could not be read, when the failure was one of reading; otherwise the
    // output could not be written.
    std::optional<QString> unreadableSource;
    bool cancelled = false; // stopped through Control::cancelled (error says so too)
    // The written file at the output path, locked while held: it goes when the last owner lets
    // go of it, unless kept (ScratchFile::keep) once it belongs to a saved session.
    std::shared_ptr<ScratchFile> file;
};

// A long write seen and stopped from another thread.
struct Control {
    // Written with the fraction of `expectedSeconds` of output done (0..1).
    std::atomic<double>* progress = nullptr;
    double expectedSeconds = 0;
    // Set (any thread) to stop the write: it is read after every block of audio (a few
    // milliseconds of work) and stops reading the sources at once; the write then fails, and its
    // file goes.
    const std::atomic<bool>* cancelled = nullptr;
};

// Writes the runs to `outputPath`, which must not exist: the file is made under a hidden locked
// name beside it (".quorlin-audio-XXXXXX.m4a") and moved in without replacing anything; on any
// failure, the hidden file goes.
Outcome write(const QList<Run>& runs, const QString& outputPath, int sampleRate, int channels, int bitRate,
    const Control& control = {});

// The audio of `sourcePath` that stands for `seconds` of a session, at `outputPath` (which must
// not exist): a file whose sound lasts no longer than that (a second's leeway) and whose size is
// what that much sound can take is copied byte for byte; any other (a file longer than its part,
// an oversized or sparse one, one whose length is not known) has its first `seconds` encoded as
// `write` does. So a source never costs more than its duration's worth. Written aside and moved
// in whole, as `write`.
Outcome copyWithin(const QString& sourcePath, double seconds, const QString& outputPath, int sampleRate, int channels,
    int bitRate, const Control& control = {});

// The rate and channel count of an audio file's first stream; nothing when it has none (what
// failed in `error`, for the log, and what that means to the user in `failure`).
std::optional<std::pair<int, int>> format(const QString& path, QString* error, SystemFailure* failure = nullptr);

// The name pattern of the hidden files `write` makes (QDir wildcards).
inline constexpr const char* scratchNamePattern = ".quorlin-audio-*.m4a";

} // namespace SessionAudioSplice
