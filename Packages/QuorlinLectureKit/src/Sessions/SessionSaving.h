#pragma once

#include <QuorlinLectureKit/Sessions/LectureSession.h>

#include <QString>

#include <functional>
#include <optional>

// Puts a finished session into the session folder as "session-<UTC start>.json" with its ".m4a"
// and ".png": the one way a recorded or a recovered session is saved. Any thread.
namespace SessionSaving {

// Makes the thumbnail for a stem in the folder; its path, or nothing without one.
using ThumbnailMaker = std::function<std::optional<QString>(const QString& folder, const QString& stem)>;

// Saves `session` into `folder` under the first stem from its start that none of its files use
// yet. The cached audio at `audioPath` (a fragmented M4A) arrives first, copied with its index at
// the end so players read its length (moved as it is when that fails), then the JSON that names
// it; the cached file goes once the JSON is written. A failure keeps the audio where it is now
// and says so in the log. Returns the session JSON's path.
std::optional<QString> save(LectureSession session, const QString& folder, const std::optional<QString>& audioPath,
    const ThumbnailMaker& makeThumbnail = {});

} // namespace SessionSaving
