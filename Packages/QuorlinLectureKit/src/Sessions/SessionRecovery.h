#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Lecture sessions that never reached their stop (the process was killed or crashed) live on in
// their journal and cached audio (SessionJournal); the next launch saves each one as a normal
// session. Listing is quick and reads no file; recovering reads and copies, so it belongs on a
// worker thread.
namespace SessionRecovery {

// The journals in the cache folder that no running process writes, oldest first, at most
// `limit` of them.
QStringList unfinishedJournals(const QString& cacheFolder, int limit = 16);

// Saves the journal's session into `sessionFolder`: its events, its audio as far as it was
// written, ended at the last moment the journal or the audio knows. The journal and the cached
// audio go once it is saved; a journal that is not a session (garbage, empty) goes too, with its
// audio kept. Returns the session JSON's path.
std::optional<QString> recover(const QString& journalPath, const QString& sessionFolder);

} // namespace SessionRecovery
