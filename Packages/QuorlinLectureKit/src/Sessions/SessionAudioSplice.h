#pragma once

#include <QList>
#include <QString>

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
};

// Writes the runs to `outputPath`, which must not exist: the file is made under a hidden name
// beside it and moved in without replacing anything.
Outcome write(const QList<Run>& runs, const QString& outputPath, int sampleRate, int channels, int bitRate);

// The rate and channel count of an audio file's first stream; nothing when it has none.
std::optional<std::pair<int, int>> format(const QString& path, QString* error);

} // namespace SessionAudioSplice
