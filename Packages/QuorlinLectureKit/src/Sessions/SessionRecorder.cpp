#include "Sessions/SessionRecorder.h"

#include <algorithm>

SessionRecorder::SessionRecorder(SessionRecorderSettingsProviding* settings, QObject* parent)
    : QObject(parent)
    , settings_(settings)
{
}

void SessionRecorder::start()
{
    if (isRecording_)
        return;
    emit objectWillChange();
    LectureSession session;
    session.startedAt = clock_ ? clock_() : QDateTime::currentDateTime();
    session_ = session;
    isRecording_ = true;
    setTimerRunning(false);
    emit isRecordingChanged(true);
    emit currentEventCountChanged(0);
}

std::optional<QString> SessionRecorder::stopAndSave()
{
    if (!isRecording_)
        return std::nullopt;
    if (timerRunning_)
        logTimerPaused();
    emit objectWillChange();
    if (session_)
        session_->endedAt = clock_ ? clock_() : QDateTime::currentDateTime();
    isRecording_ = false;
    setTimerRunning(false);
    emit isRecordingChanged(false);
    emit currentEventCountChanged(0);
    return std::nullopt;
}

void SessionRecorder::logTimerStarted()
{
    if (!isRecording_ || timerRunning_)
        return;
    setTimerRunning(true);
    log(SessionEvent::timer(SessionEvent::Kind::timerStarted));
}

void SessionRecorder::logTimerPaused()
{
    if (!isRecording_ || !timerRunning_)
        return;
    setTimerRunning(false);
    log(SessionEvent::timer(SessionEvent::Kind::timerPaused));
}

void SessionRecorder::logTimerReset()
{
    if (!isRecording_)
        return;
    setTimerRunning(false);
    log(SessionEvent::timer(SessionEvent::Kind::timerReset));
}

void SessionRecorder::logBookmark(const QString& title, std::optional<SessionBookmarkCategory> category)
{
    if (!isRecording_)
        return;
    log(SessionEvent::bookmark(title, category));
}

void SessionRecorder::log(const SessionEvent& event)
{
    if (!session_)
        return;
    emit objectWillChange();
    const QDateTime now = clock_ ? clock_() : QDateTime::currentDateTime();
    const double elapsed = std::max(0.0, session_->startedAt.msecsTo(now) / 1000.0);
    session_->events.append(SessionTimedEvent { elapsed, event });
    emit currentEventCountChanged(int(session_->events.size()));
}

void SessionRecorder::setTimerRunning(bool running)
{
    if (timerRunning_ == running)
        return;
    timerRunning_ = running;
    emit timerRunningChanged(running);
}
