#pragma once

#include <QuorlinLectureKit/Sessions/LectureSession.h>

#include <QFile>
#include <QString>

#include <memory>
#include <optional>

class QLockFile;

// The running session's events on disk as they happen, so that a lecture outlives a crash: one
// JSON object a line beside the session's cached audio ("quorlin-session-<id>.journal" next to
// "quorlin-session-<id>.m4a"), readable only by the user. The first line is the session as it
// started ({"session": …, without events}); each later line one event ({"event": …}) or the
// audio's offset once the microphone delivered ({"audioStartOffset": …}). Each line reaches the
// file when it is appended. While a journal is open its lock file ("….journal.lock") names the
// process that writes it.
//
// Writing: main thread. read() may run on any thread.
class SessionJournal {
public:
    static constexpr qint64 maximumFileSize = LectureSession::maximumFileSize;
    static constexpr qint64 maximumLineSize = 64LL * 1024 * 1024;
    static constexpr qsizetype maximumEvents = 1000000;

    SessionJournal();
    ~SessionJournal();
    SessionJournal(const SessionJournal&) = delete;
    SessionJournal& operator=(const SessionJournal&) = delete;

    // ".journal".
    static QString fileSuffix();
    // The cached audio a journal belongs to: its path with ".m4a" in place of ".journal".
    static QString audioPathFor(const QString& journalPath);

    // Makes a new journal at `path` (never an existing file), locks it and writes the session's
    // first line. False, with a log line, when it cannot.
    bool open(const QString& path, const LectureSession& session);
    bool isOpen() const { return file_.isOpen(); }
    QString path() const { return file_.fileName(); }
    void appendEvent(const SessionTimedEvent& event);
    void appendAudioStartOffset(double seconds);
    // Ends writing and unlocks; the file stays for the next launch to find.
    void close();
    // Ends writing and removes the journal (the session was saved).
    void remove();

    // Whether another running process writes the journal now (its lock is held and not stale).
    static bool isInUse(const QString& path);

    struct Contents {
        LectureSession session; // startedAt and the deck from the first line, then the events
        int skippedLines = 0; // lines that were not whole, too long or not understood
        // Events after LectureSession::longestSeconds (a session cannot run longer), left out;
        // not among skippedLines.
        int eventsPastLongest = 0;
    };
    // Reads a journal as outside data: at most maximumFileSize bytes, lines of at most
    // maximumLineSize bytes and maximumEvents events; a line that is not understood is skipped, a
    // last line without its line break (cut off while written) left out. Nothing when the first
    // line is not a session.
    static std::optional<Contents> read(const QString& path, QString* error = nullptr);

private:
    void appendLine(const QJsonObject& object);

    QFile file_;
    std::unique_ptr<QLockFile> lock_;
};
