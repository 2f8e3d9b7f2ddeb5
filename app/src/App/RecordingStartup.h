#pragma once

#include <QObject>

#include <memory>

class AppScheduler;
class AppSettings;
class ApplicationShell;
class CaptureStartup;
class HotkeyManager;
class HotkeyStartup;
class LiveToolsStartup;
class MicrophoneAccessCheck;
class PermissionFlows;
class RecordingCommands;
class VoiceMemoCommands;

// Recording: the screen recording commands with the one recorder, voice memos, the microphone
// check both ask first, and the access checks' webcam overlay that a recording films. The
// recording keys reach RecordingCommands through the hotkey commands; a region chosen as a video
// in the area selector reaches it through the capture's startRegionRecording.
class RecordingStartup : public QObject {
    Q_OBJECT
public:
    RecordingStartup(AppSettings& settings, LiveToolsStartup& liveTools, CaptureStartup& capture,
        PermissionFlows& permissions, ApplicationShell& shell, AppScheduler& scheduler, QObject* parent = nullptr);
    ~RecordingStartup() override;

    void wire(HotkeyManager& hotkeyManager, HotkeyStartup& hotkeys);

    RecordingCommands& commands() const { return *recording_; }
    VoiceMemoCommands& voiceMemos() const { return *voiceMemos_; }

private:
    void wirePermissions(HotkeyManager& hotkeyManager, HotkeyStartup& hotkeys);

    AppSettings& settings_;
    LiveToolsStartup& liveTools_;
    CaptureStartup& capture_;
    PermissionFlows& permissions_;
    ApplicationShell& shell_;
    AppScheduler& scheduler_;
    // The one microphone check, before screen recordings and voice memos alike.
    std::unique_ptr<MicrophoneAccessCheck> microphoneCheck_;
    std::unique_ptr<RecordingCommands> recording_;
    std::unique_ptr<VoiceMemoCommands> voiceMemos_;
};
