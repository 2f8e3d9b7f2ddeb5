#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// What is done with a screen recording that did not finish, decided from what was found of it:
// its video, the hidden files it left beside the video (RecordingSideFiles), and whether its note
// (RecordingJournal) named it. A pure function: RecordingRecovery looks at the files (their torn
// last fragments already cut off) and carries the plan out.
//
// The rules: the microphone's side file is mixed into a video that holds a picture; a video
// without a picture is not kept (its voice is kept apart, under a name the user sees); a backup
// beside its video means the mix had taken the video's place (the backup and the voice go), a
// backup without its video means the mix had not (the backup is the recording again); partial
// mixes, sum files of earlier versions and side files without sound go. A video is never removed
// unless it is empty or holds no picture, and only when the recording is known to be unfinished
// (noted, or its side file or backup found beside it).
class RecoveryPlanner {
public:
    RecoveryPlanner() = delete;

    // One file as it was found.
    struct File {
        QString path;
        bool exists = false;
        // -1 for what is not a regular file.
        qint64 bytes = 0;
        // Could be opened as a movie container.
        bool readable = false;
        bool picture = false;
        bool sound = false;
    };

    struct Found {
        File video;
        // The recording's note named it.
        bool noted = false;
        std::vector<File> microphones; // "-mic-" side files
        std::vector<File> backups; // "-unmixed-"
        QStringList mixes; // "-mixed-": a mix cut short
        QStringList scratch; // "-mixing-" sums of earlier versions
    };

    // What the user is told.
    enum class Told {
        nothing, // only leftovers of a finished recording went
        videoKept, // the video is kept (no voice to mix in)
        videoWithVoice, // the video is kept with its voice mixed in (or already was)
        voiceOnly, // no picture to keep: only the voice, apart
        nothingKept, // neither a picture nor a sound to keep
    };

    struct Plan {
        // Files that go, first.
        QStringList remove;
        // A backup that takes the video's name again, next.
        std::optional<QString> restoreBackup;
        // The voice mixed into the video (kept apart when it cannot be).
        std::optional<QString> mixVoice;
        // Voices kept beside the video under names the user sees.
        QStringList keepVoices;
        // A backup kept under a name the user sees ("<video> (unmixed).mp4"): something that is
        // not the recording holds the video's name.
        std::optional<QString> keepBackupApart;
        Told told = Told::nothing;
    };

    static Plan plan(const Found& found);

    // Whether the file can be taken for a video without a picture: empty, or readable and without
    // one (a file that cannot be read for another reason is left alone).
    static bool holdsNoPicture(const File& file);
};
