#pragma once

#include <QList>
#include <QObject>

#include <memory>

#include <QuorlinCore/Edition/QuorlinEdition.h>

class AppScheduler;
class AppSettings;
class CaptureStartup;
class HotkeyCommands;
class HotkeyDispatcher;
class HotkeyManager;
class HotkeyRegistry;
class LectureStartup;
class LiveToolsStartup;
class RecordingStartup;
class SystemHotkeys;

// The keys: a press the hotkey manager reads goes to the dispatcher (HotkeyDispatcher::dispatch),
// which runs the named action on the hotkey commands (HotkeyCommands), which call the family that
// does it. The system hot keys are the fixed mode and drawing keys grabbed from the desktop.
class HotkeyStartup : public QObject {
    Q_OBJECT
public:
    HotkeyStartup(AppSettings& settings, QuorlinEdition edition, HotkeyRegistry& registry, HotkeyManager& hotkeyManager,
        LiveToolsStartup& liveTools, CaptureStartup& capture, RecordingStartup& recording, LectureStartup& lecture,
        AppScheduler& scheduler, QObject* parent = nullptr);
    ~HotkeyStartup() override;

    // The registered actions, the system hot keys and key monitors, the manager's four
    // callbacks; then the manager starts. Runs again when needed (replacing everything).
    void setupHotkeys();
    // Before the other families go: the manager calls nothing of ours any more.
    void stopCallbacks();

    HotkeyCommands& commands() const { return *commands_; }
    HotkeyDispatcher& dispatcher() const { return *dispatcher_; }
    SystemHotkeys& systemHotkeys() const { return *systemHotkeys_; }

private:
    void disconnectManager();

    AppSettings& settings_;
    const QuorlinEdition edition_;
    HotkeyManager& hotkeyManager_;
    LiveToolsStartup& liveTools_;
    AppScheduler& scheduler_;
    std::unique_ptr<HotkeyCommands> commands_;
    std::unique_ptr<HotkeyDispatcher> dispatcher_;
    std::unique_ptr<SystemHotkeys> systemHotkeys_;
    QList<QMetaObject::Connection> managerCallbacks_;
};
