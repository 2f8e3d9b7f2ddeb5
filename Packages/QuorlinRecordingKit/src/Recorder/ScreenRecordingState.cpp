#include "Recorder/ScreenRecordingState.h"

#include "Recorder/ScreenRecordingSession.h"

#include <algorithm>
#include <utility>

using namespace ScreenRecording;

ScreenRecordingState::ScreenRecordingState() = default;

ScreenRecordingState::~ScreenRecordingState() = default;

std::shared_ptr<ScreenRecordingSession> ScreenRecordingState::session() const
{
    std::lock_guard lock(mutex_);
    return session_;
}

std::shared_ptr<ScreenRecordingSession> ScreenRecordingState::sessionAt(double timestamp)
{
    std::lock_guard lock(mutex_);
    if (session_)
        session_->lastSampleTime = timestamp;
    return session_;
}

void ScreenRecordingState::begin(std::shared_ptr<ScreenRecordingSession> session)
{
    {
        std::lock_guard lock(mutex_);
        session_ = std::move(session);
    }
    pauseOffset = 0.0;
    pauseStart_.reset();
    paused = false;
    streamTicked = false;
}

std::optional<std::shared_ptr<ScreenRecordingSession>> ScreenRecordingState::takeToStop(std::optional<double> stoppedAt)
{
    std::lock_guard lock(mutex_);
    if (!recording.load())
        return std::nullopt;
    // The stop's time and flag are in place before anything sees the recording end (every stop
    // takes the lock, so no other one comes between).
    if (session_ && stoppedAt)
        session_->stopTime = *stoppedAt;
    handledStreamStop = true;
    stopping = true;
    recording = false;
    return session_;
}

std::optional<double> ScreenRecordingState::stopTime() const
{
    std::lock_guard lock(mutex_);
    if (recording.load() || !session_ || !valid(session_->stopTime))
        return std::nullopt;
    return session_->stopTime;
}

bool ScreenRecordingState::takesFrame(bool firstOfStream) const
{
    return recording.load() || (firstOfStream && stopping.load());
}

void ScreenRecordingState::clear()
{
    std::lock_guard lock(mutex_);
    session_.reset();
    paused = false;
    pauseOffset = 0.0;
    handledStreamStop = false;
}

bool ScreenRecordingState::pause(double now)
{
    if (!recording.load() || paused.load())
        return false;
    pauseStart_ = now;
    paused = true;
    return true;
}

bool ScreenRecordingState::resume(double now)
{
    if (!recording.load() || !paused.load())
        return false;
    // The offset grows before frames are taken again, so no frame sees the old one.
    if (pauseStart_) {
        const double span = now - *pauseStart_;
        if (span > 0)
            pauseOffset = pauseOffset.load() + span;
    }
    pauseStart_.reset();
    paused = false;
    return true;
}

void ScreenRecordingState::logClick(bool isLeft, const QPointF& point, double now)
{
    if (!recording.load() || paused.load())
        return;
    std::lock_guard lock(mutex_);
    if (!session_ || !valid(session_->sessionStartPTS))
        return;
    ScreenRecordingSession& session = *session_;
    const QRectF& area = session.area;
    if (!(point.x() >= area.left() && point.x() < area.right() && point.y() > area.top() && point.y() <= area.bottom()))
        return;
    const double fromLeft = point.x() - area.left();
    const double fromTop = point.y() - area.top();
    if (!session.sessionStarted) {
        // No picture yet (the capture's first look at the screen can take seconds): the click is
        // held at its own time until the first picture fixes the scale.
        const double t = std::max(0.0, now - session.sessionStartPTS - pauseOffset.load());
        if (t <= ScreenRecordingManager::firstPictureWaitSeconds)
            session.clicksBeforeFirstPicture.append(ClickEvent { t, fromLeft, fromTop, isLeft });
        return;
    }
    if (!valid(session.lastSampleTime))
        return;
    double t = std::max(0.0, session.lastSampleTime - session.sessionStartPTS - pauseOffset.load());
    // A click held before the first picture may carry a later time than that picture's.
    if (!session.clicks.isEmpty())
        t = std::max(t, session.clicks.constLast().t);
    session.clicks.append(ClickEvent { t, fromLeft * session.scaleX, fromTop * session.scaleY, isLeft });
}

void ScreenRecordingState::firstPictureWritten(ScreenRecordingSession& session)
{
    std::lock_guard lock(mutex_);
    session.sessionStarted = true;
    for (const ClickEvent& held : std::exchange(session.clicksBeforeFirstPicture, {}))
        session.clicks.append(ClickEvent { held.t, held.x * session.scaleX, held.y * session.scaleY, held.isLeft });
}

bool ScreenRecordingState::hasFirstPicture() const
{
    std::lock_guard lock(mutex_);
    return session_ && session_->sessionStarted;
}

std::optional<QString> ScreenRecordingState::diagnostics() const
{
    std::lock_guard lock(mutex_);
    if (!session_ || session_->diagnostics.isEmpty())
        return std::nullopt;
    return session_->diagnostics;
}

QList<ClickEvent> ScreenRecordingState::clicks() const
{
    std::lock_guard lock(mutex_);
    return session_ ? session_->clicks : QList<ClickEvent> {};
}

std::optional<QString> ScreenRecordingState::outputPath() const
{
    std::lock_guard lock(mutex_);
    if (!session_)
        return std::nullopt;
    return session_->outputPath;
}

std::optional<QString> ScreenRecordingState::microphonePath() const
{
    std::lock_guard lock(mutex_);
    return session_ ? session_->microphonePath : std::nullopt;
}
