#pragma once

#include <QString>

#include <optional>

// The hidden files a screen recording makes beside its video while it is recorded and finished,
// each named "." + the video's name without its extension + "-" + its kind + "-" + an identifier
// in upper-case 8-4-4-4-12 form + its extension:
//   "mic"     .m4a  the microphone's side file, mixed into the video after the stop
//   "mixed"   .mp4  the mix being written (AudioMixdown)
//   "unmixed" .mp4  the recording moved aside while the mix takes its name (AudioMixdown)
//   "mixing"  .f32  the sound summed by the mix-down of earlier versions
// Once a recording is finished none of them is left. Only names of exactly this form are ever
// taken for one of them.
class RecordingSideFiles {
public:
    RecordingSideFiles() = delete;

    enum class Kind { microphone, mixed, unmixed, mixScratch };

    // A new name of the microphone's side file of `videoPath`, in its folder.
    static QString newMicrophonePath(const QString& videoPath);

    struct Parsed {
        Kind kind;
        // The video's name without its extension.
        QString stem;
    };
    // What a file name in a recording's folder is, when it is one of these.
    static std::optional<Parsed> parse(const QString& fileName);
    // The video a side file belongs to: "<stem>.mp4" in its folder.
    static QString videoPathOf(const QString& folder, const QString& stem);
};
