#pragma once

#include <QuorlinLectureKit/Sessions/LectureSession.h>

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Lecture sessions that never reached their stop (the process was killed or crashed) live on in
// their journal and cached audio (SessionJournal); the next launch saves each one as a normal
// session. Listing is quick and reads no file; recovering reads and copies, so it belongs on a
// worker thread.
namespace SessionRecovery {

// The journals in the cache folder that no running process writes, oldest first, at most
// `limit` of them.
QStringList unfinishedJournals(const QString& cacheFolder, int limit = 16);

// Draws the first page of the deck at `deckPath` as a session thumbnail into `outputPath` and
// answers the written file's name, or nothing (no deck, one that does not open). Called on the
// recovering thread, which it may keep waiting while another thread draws.
using DeckThumbnailMaker
    = std::function<std::optional<QString>(const std::optional<QString>& deckPath, const QString& outputPath)>;

// How long a session that was cut off runs on its own clock: up to the later of its last event
// and the end of its audio (which began `audioStartOffset` into the session and lasts
// `audioSeconds`); the last event alone without audio. Never past LectureSession::longestSeconds.
double recordedDuration(const LectureSession& session, std::optional<double> audioSeconds);

// What a recovery left out because a session runs LectureSession::longestSeconds at most: the
// journal's events after that and the seconds of sound recorded past it.
struct PastLongest {
    int events = 0;
    double soundSeconds = 0;
    bool any() const { return events > 0 || soundSeconds > 0; }
};
// The sentence for the teacher about what was left out.
QString pastLongestMessage(const PastLongest& dropped);

// Saves the journal's session into `sessionFolder` as a stop would: its events, its audio as far
// as it was written, its thumbnail (from `makeThumbnail`; none when that is empty), lasting its
// recordedDuration and ended at the last moment the journal or the audio knows. The journal and
// the cached audio go once it is saved; a journal that is not a session (garbage, empty) goes
// too, with its audio kept. What lies past the longest length a session may run is left out, so
// that the reader takes the saved session; `pastLongest` (when given) says what, and so does the
// log. Returns the session JSON's path. Reads the audio to its end: not on the GUI thread.
std::optional<QString> recover(const QString& journalPath, const QString& sessionFolder,
    const DeckThumbnailMaker& makeThumbnail, PastLongest* pastLongest = nullptr);

} // namespace SessionRecovery
