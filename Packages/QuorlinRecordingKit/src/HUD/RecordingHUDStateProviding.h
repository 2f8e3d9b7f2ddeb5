#pragma once

#include <QuorlinRecordingKit/HUD/RecordingHUDTimelineEvent.h>

#include <QDateTime>
#include <QList>

#include <optional>

// What the recording HUD shows while it is on screen; the application's settings object
// implements it.
class RecordingHUDStateProviding {
public:
    virtual ~RecordingHUDStateProviding() = default;

    // The start of the running screen recording.
    virtual std::optional<QDateTime> recordingStartDate() const = 0;
    virtual bool isRecordingPaused() const = 0;
    // A lecture session is being recorded.
    virtual bool recordingSessionIsRecording() = 0;
    // The marks of the lecture session's time line, in the session's order.
    virtual QList<RecordingHUDTimelineEvent> recordingHUDTimelineEvents() = 0;
};
