#pragma once

#include <QuorlinCore/Drawing/DrawnItem.h>
#include <QuorlinLectureKit/Sessions/LectureSession.h>
#include <QuorlinLectureKit/Sessions/SessionAudioRecorder.h>
#include <QuorlinLectureKit/Sessions/SessionJournal.h>

#include <QDateTime>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>

class SessionRecorderSettingsProviding;

// The one recorder that turns a live lecture into a session: it follows the current page and
// the committed ink of every page, logs the timer and bookmarks its callers report, records the
// microphone, and on stop saves "session-<UTC start>.json" with its ".m4a" and ".png" into the
// session folder. While it runs, every event is in its journal beside the cached audio (written
// in fragments), so a session cut short by a crash is recovered at the next launch
// (SessionRecovery). Main thread only.
class SessionRecorder : public QObject {
    Q_OBJECT
public:
    // `settings` outlives the recorder (the settings object owns it).
    explicit SessionRecorder(SessionRecorderSettingsProviding* settings, QObject* parent = nullptr);
    // Tests: another microphone (a fake, or a private sound server's).
    SessionRecorder(
        SessionRecorderSettingsProviding* settings, SessionAudioRecorder::Environment audio, QObject* parent = nullptr);
    ~SessionRecorder() override;

    bool isRecording() const { return isRecording_; }
    // The running session, or after a stop the last one until the next start; nothing before the
    // first start.
    const std::optional<LectureSession>& session() const { return session_; }
    // Events of the running session, or of the last one after a stop.
    int currentEventCount() const { return currentEventCount_; }
    bool timerRunning() const { return timerRunning_; }
    // Whether start() records the microphone (on by default).
    bool recordAudio() const { return recordAudio_; }
    void setRecordAudio(bool record) { recordAudio_ = record; }

    // Begins a session; nothing while one runs. Logs the page shown (when not the first) and the
    // ink already on each page.
    void start();
    // Ends the session, logging a timer pause first when the timer ran, and saves it; the journal
    // goes once it is saved and stays otherwise. Returns the session JSON's path, or nothing when
    // no session ran or it could not be saved.
    std::optional<QString> stopAndSave();
    // Only while recording with the timer stopped: the timer runs and timerStarted is logged.
    void logTimerStarted();
    // Only while recording with the timer running: the timer stops and timerPaused is logged.
    void logTimerPaused();
    // Only while recording: the timer stops and timerReset is logged.
    void logTimerReset();
    // A bookmark at the current elapsed time; ignored when not recording.
    void logBookmark(const QString& title, std::optional<SessionBookmarkCategory> category);

    // Where the microphone is recorded and the journal kept until the session is saved: a folder
    // only the user can read, in the user's cache.
    static QString temporaryAudioFolder();
    // The running session's journal (empty path while idle).
    QString journalPath() const { return journal_.isOpen() ? journal_.path() : QString(); }

    // Tests: the wall clock events are timed with.
    void setClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }

    // A session runs LectureSession::longestSeconds at most (a file with a later time is refused
    // as damaged). When the running one gets there, it is saved as a stop saves it and the lecture
    // goes on in a new session at once: the page shown, the ink on the pages and a running lecture
    // timer carry over, and longestSessionReached says so. The recorder's own timer calls this at
    // that moment, and every event logged past it does; tests call it after moving the clock.
    void checkLongestSession();
    // The sentence for the teacher when a session reached its longest length.
    static QString longestSessionMessage(bool saved);

signals:
    void objectWillChange();
    void isRecordingChanged(bool recording);
    void currentEventCountChanged(int count);
    void timerRunningChanged(bool running);
    // The running session reached its longest length and the lecture goes on in a new session;
    // `savedPath` is the finished session's JSON, or nothing when it could not be saved (its
    // journal then waits for the next launch to recover it).
    void longestSessionReached(const std::optional<QString>& savedPath);

protected:
    SessionRecorderSettingsProviding* settings() const { return settings_; }

private:
    QDateTime now() const;
    // At the current elapsed time, or at `at` seconds of the session.
    void log(const SessionEvent& event, std::optional<double> at = std::nullopt);
    void journalAudioStart();
    // Seconds of the running session on the recorder's clock.
    double elapsedSeconds() const;
    void armLongestSessionTimer();
    // Saves the running session and starts the next one (the longest length was reached).
    void continueInNewSession();
    // continueInNewSession when the running session is past its longest length.
    void continueIfLongest();
    void setTimerRunning(bool running);
    void setCurrentEventCount(int count);
    void hookObservers();
    void unhookObservers();
    void pageIndexChanged(int index);
    void captureDrawingDelta();
    // The committed items of every page in stored form; remembers the lists it read.
    QList<QList<SerializedDrawnItem>> snapshotSerializedPages();
    std::optional<QString> saveToDiskWithAudio(LectureSession session, const std::optional<QString>& audioPath);
    std::optional<QString> generateThumbnail(const QString& folder, const QString& stem);

    SessionRecorderSettingsProviding* settings_;
    SessionAudioRecorder audioRecorder_;
    SessionJournal journal_;
    QTimer audioStartTimer_;
    QTimer longestSessionTimer_;
    // While stopAndSave runs: an event past the longest length is held at it, not rolled over.
    bool stopping_ = false;
    bool audioStartJournaled_ = false;
    bool isRecording_ = false;
    int currentEventCount_ = 0;
    bool timerRunning_ = false;
    bool recordAudio_ = true;
    std::optional<LectureSession> session_;
    QDateTime startTime_;
    // The system clock at the start: the audio's start is dated by it, so its offset is measured
    // against it (the session's own clock may be another, as in tests).
    QDateTime audioClockStart_;
    int lastPageIndex_ = 0;
    QList<QList<SerializedDrawnItem>> lastSerializedPages_;
    QList<QList<DrawnItem>> lastPageItems_; // shared with the store's lists while they are unchanged
    QList<QMetaObject::Connection> connections_;
    QObject* observerContext_ = nullptr;
    std::function<QDateTime()> clock_;
};
