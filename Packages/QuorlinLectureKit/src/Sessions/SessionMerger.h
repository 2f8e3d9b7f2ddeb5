#pragma once

#include <QuorlinLectureKit/Sessions/SessionDeckParts.h>
#include <QuorlinLectureKit/Sessions/SessionReadFailure.h>

#include <QDateTime>
#include <QFuture>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

// Why a merge failed, described in the interface language.
struct SessionMergerError {
    enum class Kind {
        audioComposition, // "Audio merge failed: " + why (text), naming the part's sound file that could not be read
        missingSource,
        decode,
        encode,
        fileSystem, // the merged session could not be written: why (text)
        differentDecks, // the sessions change decks more often than a session can hold
        tooLong, // together longer than a session may run (LectureSession::longestSeconds)
        cancelled, // stopped through Options::cancelled
    };
    Kind kind = Kind::decode;
    // decode: the file's name; audioComposition and fileSystem: why, a clause in plain words of
    // the interface language (PlainReasons), never the system's own text.
    QString text;
    std::optional<SessionReadFailure> readFailure; // for decode: why the file could not be read
    // audioComposition: the name of the sound file that could not be read (none: the merged
    // audio could not be written).
    std::optional<QString> sourceFile;

    QString localizedDescription() const;
    bool operator==(const SessionMergerError&) const = default;
};

struct SessionMergeResult {
    std::optional<QString> sessionJSONPath; // the new session, on success
    std::optional<SessionMergerError> error;
};

// Joins recorded sessions into one new session in the first one's folder, as if each later
// lecture had been recorded straight after the one before: the events on one time line (each
// follower shifted by the duration so far; where a follower begins, the pages inked so far are
// cleared, so no lecture's ink shows under another's), the audio joined (decoded, resampled to 44.1 kHz
// mono and encoded once as AAC in an M4A file; audio of the first session alone is copied byte
// for byte when it is no longer than the merged session), the first session's thumbnail copied.
// Each session's audio is read only for the stretch of the merged time line it stands for (up to
// where the next session with audio begins, the last one to the merged session's end), so a
// sparse or oversized file costs no more than that. The sessions given are never changed. The
// new files take the first free stem of "session-<now>-merged", "-merged-2" …, so merges
// within one second never overwrite each other.
//
// Each lecture stays on its own deck: where a session given on another deck than the one before
// begins, the new session starts a deck part (LectureSession::deckParts; the parts of sessions
// that are themselves joined are carried over). The first deck stays the session's own, so a
// reader that knows no parts still opens the file. More decks in turn than a session holds
// (SessionDeckParts::maximumParts) fail with differentDecks before anything is written.
//
// A merge that cannot take every session's audio fails (in words: which sound file could not be
// read, or why the merged audio could not be written, a full disk say). Nothing is kept of a merge
// that fails or is cancelled: the files it had written go, and the audio it writes sits under a
// hidden locked name (SessionAudioSplice::scratchNamePattern) until it is whole. Sessions
// that would together run longer than a session may (LectureSession::longestSeconds) fail with
// tooLong before anything is written.
//
// `merge` and `mergeAll` run on the thread pool; take their results on the GUI thread with
// `future.then(guiObject, ...)`.
class SessionMerger {
public:
    SessionMerger() = delete;

    static constexpr int sampleRate = 44100;
    static constexpr int channels = 1;
    static constexpr int bitRate = 128000;

    struct Options {
        // The moment that names the new files; the current time when empty.
        std::function<QDateTime()> now;
        // Written with the fraction done (0..1) while the audio is joined; any thread may read it.
        std::shared_ptr<std::atomic<double>> progress;
        // Set from any thread to stop the merge: it is read while the audio is copied and
        // encoded, after every few milliseconds of work, and the merge then fails with
        // `cancelled`; what it had written goes.
        std::shared_ptr<std::atomic<bool>> cancelled;
    };

    static QFuture<SessionMergeResult> merge(
        const QString& baseJSONPath, const QString& followJSONPath, Options options = {});
    // Joins the sessions in list order into one new session (no intermediate sessions are left
    // behind); fewer than two fail with missingSource.
    static QFuture<SessionMergeResult> mergeAll(const QStringList& sessionJSONPaths, Options options = {});

    // The same, blocking on the calling thread.
    static SessionMergeResult mergeNow(
        const QString& baseJSONPath, const QString& followJSONPath, const Options& options = {});
    static SessionMergeResult mergeAllNow(const QStringList& sessionJSONPaths, const Options& options = {});

    // Whether two sessions name the same deck (both none counts as the same).
    static bool sameDeck(const std::optional<QString>& a, const std::optional<QString>& b)
    {
        return SessionDeckParts::sameDeck(a, b);
    }
};
