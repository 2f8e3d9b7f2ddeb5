#pragma once

#include <QuorlinRecordingKit/Recorder/ClickSidecar.h>

#include <QList>
#include <QPointF>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

struct ScreenRecordingSession;

// What the recorder's threads share about the recording under way: whether it records, is
// paused or is finishing a stop, the paused time cut from the time line, and the session itself
// (behind a mutex where the GUI thread and the output queue both read it).
//
// The flags are read anywhere; `pause`, `resume` and `logClick` run on the GUI thread.
class ScreenRecordingState {
public:
    ScreenRecordingState();
    ~ScreenRecordingState();

    std::atomic<bool> recording { false };
    std::atomic<bool> paused { false };
    // A stop is finishing the file.
    std::atomic<bool> stopping { false };
    // A stop of the capture stream was handled (or a stop began): later reports are ignored.
    std::atomic<bool> handledStreamStop { false };
    // The capture stream has delivered its first frame of this recording.
    std::atomic<bool> streamTicked { false };
    // Seconds paused so far, cut from every time stamp.
    std::atomic<double> pauseOffset { 0.0 };

    // The session under way; nothing between recordings.
    std::shared_ptr<ScreenRecordingSession> session() const;
    // The session under way, its newest sample time set to `timestamp` first.
    std::shared_ptr<ScreenRecordingSession> sessionAt(double timestamp);
    // A new recording: its session, and no pause yet.
    void begin(std::shared_ptr<ScreenRecordingSession> session);
    // The recording under way, taken over by the one stop that ends it, which stops it at
    // `stoppedAt` (clock seconds; none: a failure ends it where it is); nothing when another stop
    // already did (or nothing records).
    std::optional<std::shared_ptr<ScreenRecordingSession>> takeToStop(std::optional<double> stoppedAt = std::nullopt);
    // The time a stop under way ends the recording at; none while it records.
    std::optional<double> stopTime() const;
    // Whether the capture stream's frame goes to the output queue: while recording, and during a
    // stop the stream's first frame when none came before it.
    bool takesFrame(bool firstOfStream) const;
    // The session is gone and the pause state cleared.
    void clear();
    // Guards the session fields both threads touch: the clicks, the scales, the sample times.
    std::mutex& mutex() const { return mutex_; }

    // A pause starts at `now`; false when nothing records or it is already paused.
    bool pause(double now);
    // The pause ends at `now`, its length added to the offset; false when none ran.
    bool resume(double now);
    // When the pause under way began.
    std::optional<double> pauseStart() const { return pauseStart_; }

    // A click at a global point, made at `now` (clock seconds); kept when a recording runs
    // unpaused and the point lies in the recorded area (left <= x < right, top < y <= bottom). It
    // takes the time of the newest frame; before the first picture it is held at its own time
    // (up to `ScreenRecordingManager::firstPictureWaitSeconds` into the recording) until that
    // picture fixes the scale. A click never takes a time before the one logged before it.
    void logClick(bool isLeft, const QPointF& globalPoint, double now);
    // The first picture is in the file: the clicks held for it take their place, scaled as it is.
    void firstPictureWritten(ScreenRecordingSession& session);

    // The recording under way has its first picture in the file.
    bool hasFirstPicture() const;
    std::optional<QString> diagnostics() const;
    QList<ClickEvent> clicks() const;
    std::optional<QString> outputPath() const;
    std::optional<QString> microphonePath() const;

private:
    mutable std::mutex mutex_;
    std::shared_ptr<ScreenRecordingSession> session_;
    std::optional<double> pauseStart_; // GUI thread
};
