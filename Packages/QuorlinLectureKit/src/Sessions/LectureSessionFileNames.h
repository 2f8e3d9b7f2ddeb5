#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// The one naming rule of a session's files: a stem from its start, then ".json", ".m4a", ".png"
// and ".transcript.json" beside each other in one folder.
namespace LectureSessionFileNames {

// "session-" + the UTC start in whole seconds with ":" as "-", e.g. session-2024-03-05T09-07-02Z;
// a non-empty suffix is appended after a dash.
QString sessionStem(const QDateTime& date, const std::optional<QString>& suffix = std::nullopt);
QString sidecarPath(const QString& folder, const QString& stem, const QString& extension);
QString sessionPath(const QString& folder, const QString& stem);
QString audioPath(const QString& folder, const QString& stem);
QString thumbnailPath(const QString& folder, const QString& stem);
QString transcriptPath(const QString& folder, const QString& stem);
// The transcript of a session JSON: its name without the last extension, then ".transcript.json".
QString transcriptPath(const QString& sessionJSONPath);

} // namespace LectureSessionFileNames
