#pragma once

#include <QuorlinRecordingKit/Voice/VoiceMemoRecorder.h>

#include <QDateTime>
#include <QObject>

#include <functional>
#include <memory>

class AppSettings;
class MicrophoneAccessCheck;

// The controller's side of voice memos: the record card's voice start/stop and pause commands,
// the three published settings the voice stage shows, the memo's file name in the capture folder,
// and what follows a memo (the recent captures, a toast, the audio trim editor). Owns the one
// voice-memo recorder of the process. GUI thread only.
class VoiceMemoCommands : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // Test seam: shows a notice ("Voice recording started"); unset, the transient toast with
        // the live tools' accent.
        std::function<void(const QString&)> showToast;
        // Test seam: passes when the microphone can be used, otherwise explains and may later run
        // `retry`; the microphone check given to the constructor when unset.
        std::function<bool(std::function<void()> retry)> ensureMicrophonePermission;
        // A finished memo is listed in the recent captures and opened in the audio trim editor
        // (the capture family's, set by the recording start-up); unset, the memo is saved all
        // the same, listed at the recent list's next refresh, and no editor opens.
        std::function<void(const QString& path)> refreshRecentCapturesNowAndSoon;
        std::function<void(const QString& path)> openTrim;
        // Test seam: the capture folder (CaptureStorage's when unset).
        std::function<QString()> captureDirectory;
        // Test seam: the clock of the memo's name (the current time when unset).
        std::function<QDateTime()> now;
    };

    // A memo starts only when `microphone` passes.
    VoiceMemoCommands(AppSettings& settings, MicrophoneAccessCheck& microphone,
        VoiceMemoRecorder::Environment environment = {}, QObject* parent = nullptr);
    ~VoiceMemoCommands() override;

    Hooks hooks;

    VoiceMemoRecorder& recorder() const { return *recorder_; }

    void toggleVoiceRecordingFromPanel();
    void togglePauseVoiceRecordingFromPanel();
    // "Quorlin Voice 2026-03-03 14.05.09.m4a" in the capture folder (a free name is taken at start).
    QString defaultVoiceMemoPath() const;
    // The quit path: a running memo is finished so that its file plays.
    void finishBeforeQuit();

private:
    void finished(const QString& path, const std::optional<VoiceMemoFailure>& failure);
    void toast(const QString& text);
    void setIdle();

    AppSettings& settings_;
    MicrophoneAccessCheck& microphone_;
    std::unique_ptr<VoiceMemoRecorder> recorder_;
};
