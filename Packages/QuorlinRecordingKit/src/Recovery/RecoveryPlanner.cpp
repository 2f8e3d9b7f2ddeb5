#include "Recovery/RecoveryPlanner.h"

bool RecoveryPlanner::holdsNoPicture(const File& file)
{
    return file.exists && (file.bytes == 0 || (file.readable && !file.picture));
}

RecoveryPlanner::Plan RecoveryPlanner::plan(const Found& found)
{
    Plan plan;
    plan.remove.append(found.mixes);
    plan.remove.append(found.scratch);

    QStringList voices;
    for (const File& microphone : found.microphones) {
        if (!microphone.exists)
            continue;
        if (microphone.sound)
            voices.append(microphone.path);
        else
            plan.remove.append(microphone.path);
    }
    std::optional<QString> backup;
    for (const File& file : found.backups) {
        if (!file.exists)
            continue;
        if (!backup && file.picture)
            backup = file.path;
        else
            plan.remove.append(file.path);
    }
    // Known to be a recording that did not finish: not only leftovers of a mix.
    const bool unfinished = found.noted || !found.microphones.empty() || !found.backups.empty();
    const bool videoPlays = found.video.exists && found.video.picture;

    if (videoPlays && backup) {
        // The mix had taken the video's name: the video holds the voice, and what was kept in
        // case the mix failed goes.
        plan.remove.append(*backup);
        plan.remove.append(voices);
        plan.told = Told::videoWithVoice;
        return plan;
    }
    if (!videoPlays && backup) {
        // The mix had not yet taken the video's place: the backup is the recording.
        if (found.video.exists && holdsNoPicture(found.video))
            plan.remove.append(found.video.path);
        else if (found.video.exists) {
            // Something under the video's name that cannot be read: left alone, and the recording
            // and its voice are kept beside it under names the user sees.
            plan.keepBackupApart = backup;
            plan.keepVoices = voices;
            plan.told = Told::videoKept;
            return plan;
        }
        plan.restoreBackup = backup;
    }
    if (videoPlays || backup) {
        if (!voices.isEmpty()) {
            plan.mixVoice = voices.takeFirst();
            plan.keepVoices = voices;
            plan.told = Told::videoWithVoice;
        } else {
            plan.told = unfinished ? Told::videoKept : Told::nothing;
        }
        return plan;
    }
    // No picture to keep.
    if (unfinished && holdsNoPicture(found.video))
        plan.remove.append(found.video.path);
    plan.keepVoices = voices;
    if (!voices.isEmpty())
        plan.told = Told::voiceOnly;
    else if (unfinished && found.video.exists && holdsNoPicture(found.video))
        plan.told = Told::nothingKept;
    return plan;
}
