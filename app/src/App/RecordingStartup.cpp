#include "App/RecordingStartup.h"

#include "App/AppScheduler.h"
#include "App/ApplicationRelauncher.h"
#include "App/ApplicationShell.h"
#include "App/CaptureStartup.h"
#include "App/HotkeyStartup.h"
#include "App/LiveToolsStartup.h"
#include "Capture/CaptureCommands.h"
#include "Capture/RecentCapturesRefresh.h"
#include "Capture/RegionSelectorPresenter.h"
#include "Controller/DrawingToolDisplay.h"
#include "Controller/PermissionFlows.h"
#include "Recording/MicrophoneAccessCheck.h"
#include "Recording/RecordingCommands.h"
#include "Recording/VoiceMemoCommands.h"
#include "Settings/AppSettings.h"

#include <QuorlinCore/Feedback/TransientToast.h>
#include <QuorlinCore/Hotkeys/HotkeyManager.h>
#include <QuorlinRecordingKit/Webcam/WebcamPIPWindow.h>

#include <QScreen>
#include <QUrl>

RecordingStartup::RecordingStartup(AppSettings& settings, LiveToolsStartup& liveTools, CaptureStartup& capture,
    PermissionFlows& permissions, ApplicationShell& shell, AppScheduler& scheduler, QObject* parent)
    : QObject(parent)
    , settings_(settings)
    , liveTools_(liveTools)
    , capture_(capture)
    , permissions_(permissions)
    , shell_(shell)
    , scheduler_(scheduler)
    , microphoneCheck_(std::make_unique<MicrophoneAccessCheck>(settings))
    , recording_(std::make_unique<RecordingCommands>(settings, liveTools.windows(), liveTools.suppression(),
          liveTools.pendingCaptures(), capture.captures().regionSelector(), liveTools.tools(), liveTools.modes(),
          *microphoneCheck_, permissions))
    , voiceMemos_(std::make_unique<VoiceMemoCommands>(settings, *microphoneCheck_))
{
}

RecordingStartup::~RecordingStartup()
{
    voiceMemos_.reset();
    recording_.reset();
    microphoneCheck_.reset();
}

void RecordingStartup::wire(HotkeyManager& hotkeyManager, HotkeyStartup& hotkeys)
{
    RecordingCommands::Hooks& hooks = recording_->hooks;
    hooks.hideCapturePanel = [this] { shell_.hideCapturePanel(); };
    CaptureCommands& captures = capture_.captures();
    hooks.refreshRecentCapturesNowAndSoon = [&captures](const QString& path) {
        captures.recentCaptures().refreshRecentCapturesNowAndSoon(QUrl::fromLocalFile(path));
    };
    hooks.openTrim = [&captures](const QString& path) { captures.openTrim(QUrl::fromLocalFile(path)); };
    // The webcam overlay on screen when a recording starts is in its video.
    hooks.visibleWebcamWindow = [this]() -> std::optional<quint32> {
        const WebcamPIPWindow* window = permissions_.webcamWindow();
        if (!window || !window->isVisible() || window->internalWinId() == 0)
            return std::nullopt;
        return quint32(window->internalWinId());
    };
    hooks.setupMenuBar = [this] { shell_.setupMenuBar(); };
    hooks.updateRecordingTitle = [this] { shell_.updateRecordingTitle(recording_->recorder().isPaused()); };
    hooks.schedule = scheduler_.asFunction();

    VoiceMemoCommands::Hooks& voice = voiceMemos_->hooks;
    voice.refreshRecentCapturesNowAndSoon = hooks.refreshRecentCapturesNowAndSoon;
    voice.openTrim = hooks.openTrim;

    wirePermissions(hotkeyManager, hotkeys);
}

void RecordingStartup::wirePermissions(HotkeyManager& hotkeyManager, HotkeyStartup& hotkeys)
{
    PermissionFlows::Hooks& hooks = permissions_.hooks;
    DrawingToolDisplay& tools = liveTools_.tools();
    hooks.webcamScreen = [this, &tools]() -> QScreen* {
        if (QScreen* screen = tools.preferredScreen())
            return screen;
        return recording_->activeRecordingScreen();
    };
    hooks.schedule = scheduler_.asFunction();
    hooks.setupHotkeys = [&hotkeyManager, &hotkeys] {
        hotkeyManager.stop();
        hotkeys.setupHotkeys();
    };
    MicrophoneAccessCheck* microphone = microphoneCheck_.get();
    hooks.ensureMicrophonePermission = [microphone](std::function<void()> retry) { return microphone->ensure(retry); };
    hooks.relaunch = [] { return ApplicationRelauncher::shared().relaunch(); };
}
