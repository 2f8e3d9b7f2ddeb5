#pragma once

#include <QuorlinLectureKit/Sessions/LectureSession.h>

#include <QDateTime>
#include <QObject>

#include <functional>

#include <optional>

class SessionRecorderSettingsProviding;

// The one recorder that turns a live lecture into a session: whether a session is being recorded,
// the current (or last) session with its events in memory, its timer and bookmarks. Writing
// sessions to disk grows here. Main thread only.
class SessionRecorder : public QObject {
    Q_OBJECT
public:
    // `settings` outlives the recorder (the settings object owns it).
    explicit SessionRecorder(SessionRecorderSettingsProviding* settings, QObject* parent = nullptr);

    bool isRecording() const { return isRecording_; }
    // The running session, or after a stop the last one until the next start; nothing before the
    // first start.
    const std::optional<LectureSession>& session() const { return session_; }
    // Events logged in the running session (0 when none runs).
    int currentEventCount() const { return isRecording_ && session_ ? int(session_->events.size()) : 0; }
    bool timerRunning() const { return timerRunning_; }

    // Begins a session (events in memory); nothing while one runs.
    void start();
    // Ends the session, logging a timer pause first when the timer ran, and saves it. Returns the
    // saved file, or none when nothing could be saved; the session ends either way. Sessions are
    // kept in memory only so far, so nothing is saved yet.
    std::optional<QString> stopAndSave();
    // Only while recording with the timer stopped: the timer runs and timerStarted is logged.
    void logTimerStarted();
    // Only while recording with the timer running: the timer stops and timerPaused is logged.
    void logTimerPaused();
    // Only while recording: the timer stops and timerReset is logged.
    void logTimerReset();
    // A bookmark at the current elapsed time; ignored when not recording.
    void logBookmark(const QString& title, std::optional<SessionBookmarkCategory> category);

    // Tests: the clock events are timed with.
    void setClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }

signals:
    void objectWillChange();
    void isRecordingChanged(bool recording);
    void currentEventCountChanged(int count);
    void timerRunningChanged(bool running);

protected:
    SessionRecorderSettingsProviding* settings() const { return settings_; }

private:
    SessionRecorderSettingsProviding* settings_;
    bool isRecording_ = false;
    std::optional<LectureSession> session_;
    bool timerRunning_ = false;
    std::function<QDateTime()> clock_;

    void log(const SessionEvent& event);
    void setTimerRunning(bool running);
};
