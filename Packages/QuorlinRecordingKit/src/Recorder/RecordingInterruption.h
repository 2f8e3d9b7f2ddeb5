#pragma once

#include <QuorlinPlatform/Media/MediaWriteFailure.h>

#include <QString>

#include <optional>

// Something the user did not cause that stopped a screen recording, or left it without sound,
// and the one plain sentence (in the interface language) that tells them so and where the
// recording is. The details stay in the log.
class RecordingInterruption {
public:
    RecordingInterruption() = delete;

    enum class Cause {
        diskFull, // the disk filled: the recording stopped
        fileWriteFailed, // the file could not be written any more (the disk went away): stopped
        displayGone, // the recorded display was disconnected: stopped
        soundServerGone, // no sound server answers: the recording goes on without sound
        soundServerBack, // a sound server answers again: the recording has sound again
    };

    // The cause of a writer's failure the user is told of as such; none for a failure of ours
    // (an encoder), which keeps its own report.
    static std::optional<Cause> causeOf(MediaWriteFailure failure);
    // For the log ("diskFull").
    static QString rawValue(Cause cause);
    // `keptFile`: where what was recorded until then is, for a cause that stops a recording;
    // none when no picture could be kept. `voiceFile`: where its voice is, when it could not be
    // mixed into the kept file, or when only the voice was kept.
    static QString message(Cause cause, const std::optional<QString>& keptFile = std::nullopt,
        const std::optional<QString>& voiceFile = std::nullopt);
    // The disk filled (`diskFull`) or went away (`fileWriteFailed`) while a recording the user
    // stopped was being finished: what was cut (the end of the picture, or else the end of its
    // voice only) and where the recording is (`keptFile`; none when no picture could be kept)
    // and its voice, when it is apart or all that was kept (`voiceFile`).
    static QString cutWhileFinishingMessage(Cause cause, const std::optional<QString>& keptFile,
        const std::optional<QString>& voiceFile, bool pictureCut);
    // A recording finished, but its voice could not be mixed into it (`noRoom`: the disk had not
    // the room) and is kept beside it in `voiceFile`.
    static QString voiceKeptApartMessage(const QString& voiceFile, bool noRoom);
};
