#pragma once

#include <QuorlinRecordingKit/Voice/VoiceMemoRecorder.h>

#include <QDateTime>
#include <QObject>

#include <functional>
#include <memory>

class AppSettings;

// The controller's side of voice memos: the record card's voice start/stop and pause commands,
// the three published settings the voice stage shows, the memo's file name in the capture folder,
// and what follows a memo (the recent captures, a toast, the audio trim editor). Owns the one
// voice-memo recorder of the process. GUI thread only.
class VoiceMemoCommands : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void(const QString&)> showToast;
        // Passes when the microphone can be used; otherwise explains and may later run `retry`.
        std::function<bool(std::function<void()> retry)> ensureMicrophonePermission;
        std::function<void(const QString& path)> refreshRecentCapturesNowAndSoon;
        std::function<void(const QString& path)> openTrim;
        // Test seam: the capture folder (CaptureStorage's when unset).
        std::function<QString()> captureDirectory;
        // Test seam: the clock of the memo's name (the current time when unset).
        std::function<QDateTime()> now;
    };

    explicit VoiceMemoCommands(
        AppSettings& settings, VoiceMemoRecorder::Environment environment = {}, QObject* parent = nullptr);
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
    std::unique_ptr<VoiceMemoRecorder> recorder_;
};
