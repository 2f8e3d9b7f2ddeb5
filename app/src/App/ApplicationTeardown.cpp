#include "App/ApplicationTeardown.h"

#include "App/ApplicationShell.h"
#include "App/DesktopEvents.h"
#include "App/HotkeyStartup.h"
#include "App/LiveToolsStartup.h"
#include "App/RecordingStartup.h"
#include "App/ReplayStartup.h"
#include "Controller/EscapeHandler.h"
#include "Controller/PerDisplayWindowSet.h"
#include "Controller/PermissionFlows.h"
#include "Controller/PointerBroadcaster.h"
#include "Controller/SystemHotkeys.h"
#include "Recording/RecordingCommands.h"
#include "Recording/VoiceMemoCommands.h"
#include "Settings/AppSettings.h"

#include <QuorlinCore/Hotkeys/HotkeyManager.h>
#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinCore/Magnifier/ZoomWindow.h>
#include <QuorlinCore/Update/UpdateChecker.h>
#include <QuorlinLectureKit/Sessions/SessionRecorder.h>

#include <QCoreApplication>

ApplicationTeardown::ApplicationTeardown(AppSettings& settings, HotkeyManager& hotkeyManager,
    UpdateChecker& updateChecker, ApplicationShell& shell, DesktopEvents& desktop, PermissionFlows& permissions,
    LiveToolsStartup& liveTools, RecordingStartup& recording, HotkeyStartup& hotkeys, ReplayStartup& replay,
    QObject* parent)
    : QObject(parent)
    , settings_(settings)
    , hotkeyManager_(hotkeyManager)
    , updateChecker_(updateChecker)
    , shell_(shell)
    , desktop_(desktop)
    , permissions_(permissions)
    , liveTools_(liveTools)
    , recording_(recording)
    , hotkeys_(hotkeys)
    , replay_(replay)
{
}

ApplicationTeardown::~ApplicationTeardown() = default;

void ApplicationTeardown::step(const QString& name)
{
    if (stepRecorder_)
        stepRecorder_(name);
}

bool ApplicationTeardown::finishRecordings(bool teacherAsked)
{
    // A quit the teacher asked for waits for a recording's mix-down (or is called off); any other
    // end (a signal, the session ending) has seconds at most, and leaves the mix-down for the next
    // start.
    const RecordingCommands::QuitFinish screen = recording_.commands().finishBeforeQuit(
        teacherAsked ? RecordingCommands::QuitWait::askTeacher : RecordingCommands::QuitWait::leaveForNextStart);
    if (screen == RecordingCommands::QuitFinish::quitCancelled)
        return false;
    recording_.voiceMemos().finishBeforeQuit();
    permissions_.prepareForQuit();
    return true;
}

void ApplicationTeardown::quitFromStatusMenu()
{
    quorlinLog(QStringLiteral("Quorlin: quit requested"));
    // A running recording is finished and reported before anything goes away.
    if (!finishRecordings(true))
        return;
    emit quitRequested();
    QCoreApplication::quit();
}

void ApplicationTeardown::run()
{
    if (terminated_)
        return;
    terminated_ = true;
    desktop_.beginTermination();
    // A lecture session being recorded is saved before anything else goes away.
    step(QStringLiteral("saveLectureSession"));
    settings_.sessionRecorder()->stopAndSave();
    // A merge or film being made stops, and its scratch files go before the process does.
    step(QStringLiteral("stopReplayJobs"));
    replay_.finishBeforeQuit();
    step(QStringLiteral("invalidateWatchdogs"));
    if (shell_.statusItem())
        shell_.statusItem()->stopStatusItemWatchdog();
    step(QStringLiteral("prepareMagnifiersForClose"));
    for (ZoomWindow* window : liveTools_.windows().zoomWindows())
        window->prepareForClose();
    step(QStringLiteral("invalidateZoomCursorTimer"));
    liveTools_.pointer().stopZoomCursorPolling();
    step(QStringLiteral("stopRecordingTimer"));
    finishRecordings(false);
    step(QStringLiteral("stopUpdateCheckerAndHotkeys"));
    updateChecker_.stop();
    hotkeyManager_.stop();
    step(QStringLiteral("removeEventMonitors"));
    liveTools_.pointer().removeMonitors();
    liveTools_.escape().removeMonitors();
    hotkeys_.systemHotkeys().removeMonitors();
    step(QStringLiteral("uninstallSystemHotkeys"));
    hotkeys_.systemHotkeys().uninstallCarbonModeHotkeys();
    if (CapturePanelHost* panel = shell_.capturePanelHost())
        panel->removePanelDismissMonitor();
    step(QStringLiteral("removeObservers"));
    desktop_.removeObservers();
}
