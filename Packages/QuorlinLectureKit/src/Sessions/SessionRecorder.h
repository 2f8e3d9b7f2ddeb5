#pragma once

#include <QuorlinLectureKit/Sessions/LectureSession.h>

#include <QObject>

#include <optional>

class SessionRecorderSettingsProviding;

// The one recorder that turns a live lecture into a session. So far it holds what others read:
// whether a session is being recorded and the current (or last) session; starting, logging and
// saving grow here. Main thread only.
class SessionRecorder : public QObject {
    Q_OBJECT
public:
    // `settings` outlives the recorder (the settings object owns it).
    explicit SessionRecorder(SessionRecorderSettingsProviding* settings, QObject* parent = nullptr);

    bool isRecording() const { return isRecording_; }
    // The running session, or after a stop the last one until the next start; nothing before the
    // first start.
    const std::optional<LectureSession>& session() const { return session_; }

signals:
    void objectWillChange();
    void isRecordingChanged(bool recording);

protected:
    SessionRecorderSettingsProviding* settings() const { return settings_; }

private:
    SessionRecorderSettingsProviding* settings_;
    bool isRecording_ = false;
    std::optional<LectureSession> session_;
};
