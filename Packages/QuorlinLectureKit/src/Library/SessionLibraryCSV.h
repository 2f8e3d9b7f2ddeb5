#pragma once

#include <QuorlinLectureKit/Replay/SessionActivityAnalyzer.h>

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One session's line of the library's CSV list: what the library lists of it, and the counts of
// its events (read again from its JSON).
struct SessionLibraryCSVRow {
    QString fileName; // the session JSON's file name
    std::optional<QString> customTitle;
    std::optional<QString> sourceName; // the deck's name
    QDateTime startedAt;
    double duration = 0; // seconds
    SessionEventStatistics counts;
    bool hasAudio = false;
    QStringList tags;
};

// The session list as CSV for a spreadsheet: UTF-8, rows joined by LF (none after the last), ten
// columns under the header. Commas in a title or deck name become ";" (the list's own form); a
// field is quoted (RFC 4180, quotes doubled) only when it holds a comma, a quote or a line break,
// and a text cell starting with =, +, - or @ gets a leading "'" so a spreadsheet never takes a
// title from a bundle for a formula.
namespace SessionLibraryCSV {

inline constexpr const char* header
    = "fileName,title,sourceName,startedAt,duration,slideChanges,drawings,bookmarks,hasAudio,tags";

// A row for a listed session: its counts come from its JSON at `jsonPath`; nothing when that file
// can no longer be read or decoded (the session then gets no row).
std::optional<SessionLibraryCSVRow> row(const QString& jsonPath, SessionLibraryCSVRow listed);

// One field as written: quoted only when needed.
QString field(const QString& value);
// One text cell: the formula guard, then quoting.
QString textCell(const QString& value);
QString line(const SessionLibraryCSVRow& row);
// The header and every row.
QString text(const QList<SessionLibraryCSVRow>& rows);
// Writes the text whole (temporary file, then rename); false and an earlier file unchanged when
// that fails.
bool write(const QList<SessionLibraryCSVRow>& rows, const QString& path);

} // namespace SessionLibraryCSV
