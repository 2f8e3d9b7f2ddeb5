#pragma once

#include <QList>
#include <QString>

#include <atomic>
#include <optional>

// Writes session audio made of runs of other audio files: the one encoding path of the merger
// and the splitter (decode, resample, lay end to end with silence between, AAC in an M4A file).
namespace SessionAudioSplice {

struct Run {
    QString path; // a local audio file
    double sourceFrom = 0; // seconds of the source where the run starts
    std::optional<double> sourceUntil; // seconds of the source where it stops; its end when empty
    double at = 0; // seconds of the output where it begins (silence fills up to there)
};

struct Outcome {
    bool written = false; // false when the runs held no audio (then no file is made)
    std::optional<QString> error;
    bool cancelled = false; // stopped through Control::cancelled (error says so too)
};

// A long write seen and stopped from another thread.
struct Control {
    // Written with the fraction of `expectedSeconds` of output done (0..1).
    std::atomic<double>* progress = nullptr;
    double expectedSeconds = 0;
    // Set (any thread) to stop the write between two pieces: it fails, and its file goes.
    const std::atomic<bool>* cancelled = nullptr;
};

// Writes the runs to `outputPath`, which must not exist: the file is made under a hidden name
// beside it and moved in without replacing anything; on any failure, the hidden file goes.
Outcome write(const QList<Run>& runs, const QString& outputPath, int sampleRate, int channels, int bitRate,
    const Control& control = {});

// The rate and channel count of an audio file's first stream; nothing when it has none.
std::optional<std::pair<int, int>> format(const QString& path, QString* error);

} // namespace SessionAudioSplice
