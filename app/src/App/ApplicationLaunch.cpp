#include "App/ApplicationLaunch.h"

#include "App/AppScheduler.h"
#include "App/ApplicationShell.h"
#include "App/ApplicationTeardown.h"
#include "App/CaptureStartup.h"
#include "App/DesktopEvents.h"
#include "App/HotkeyStartup.h"
#include "App/LectureStartup.h"
#include "App/LiveToolsStartup.h"
#include "App/RecordingStartup.h"
#include "App/ReplayStartup.h"
#include "Capture/CaptureCommands.h"
#include "Capture/WindowScreenshot.h"
#include "CapturePanel/LogoPointerFeed.h"
#include "Controller/EscapeHandler.h"
#include "Controller/ModeController.h"
#include "Controller/PermissionFlows.h"
#include "Controller/PointerBroadcaster.h"
#include "Controller/SettingsBindings.h"
#include "Controller/SystemHotkeys.h"
#include "Drawing/DrawingChromeHost.h"
#include "Drawing/Toolbar/DrawingToolbarWindow.h"
#include "Drawing/UtilityBar/DrawingUtilityBarWindow.h"
#include "Lecture/LectureDisplayController.h"
#include "Lecture/PresentationController.h"
#include "Lecture/SlideDeckOpening.h"
#include "Lecture/WindowCommands.h"
#include "Preferences/PreferencesWindowHost.h"
#include "Presentation/PresentationModeWindow.h"
#include "Recording/RecordingCommands.h"
#include "Recording/VoiceMemoCommands.h"
#include "Settings/AppSettings.h"

#include <QuorlinCaptureKit/WindowPicker/WindowCapturePickerWindow.h>
#include <QuorlinCore/Design/QuorlinBrandIcon.h>
#include <QuorlinCore/Feedback/TransientToast.h>
#include <QuorlinCore/Geometry/ScreenCoordinates.h>
#include <QuorlinCore/Hotkeys/HotkeyManager.h>
#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinCore/Tooltips/CapturePanelTooltipBridge.h>
#include <QuorlinCore/Update/UpdateChecker.h>
#include <QuorlinLectureKit/Overview/ThumbnailOverlayWindow.h>
#include <QuorlinPlatform/Desktop/DesktopService.h>
#include <QuorlinRecordingKit/Border/RecordingRegionBorderWindow.h>
#include <QuorlinRecordingKit/Countdown/CountdownOverlayWindow.h>
#include <QuorlinRecordingKit/HUD/RecordingHUDWindow.h>
#include <QuorlinRecordingKit/Webcam/WebcamPIPWindow.h>

#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QUrl>

ApplicationLaunch::ApplicationLaunch(AppSettings& settings, QuorlinEdition edition, HotkeyManager& hotkeyManager,
    UpdateChecker& updateChecker, AppScheduler& scheduler, ApplicationShell& shell, DesktopEvents& desktop,
    PermissionFlows& permissions, LiveToolsStartup& liveTools, CaptureStartup& capture, RecordingStartup& recording,
    HotkeyStartup& hotkeys, LectureStartup& lecture, ReplayStartup& replay, ApplicationTeardown& teardown,
    QObject* parent)
    : QObject(parent)
    , settings_(settings)
    , edition_(edition)
    , hotkeyManager_(hotkeyManager)
    , updateChecker_(updateChecker)
    , scheduler_(scheduler)
    , shell_(shell)
    , desktop_(desktop)
    , permissions_(permissions)
    , liveTools_(liveTools)
    , capture_(capture)
    , recording_(recording)
    , hotkeys_(hotkeys)
    , lecture_(lecture)
    , replay_(replay)
    , teardown_(teardown)
{
}

ApplicationLaunch::~ApplicationLaunch() = default;

void ApplicationLaunch::step(const QString& name)
{
    if (stepRecorder_)
        stepRecorder_(name);
}

void ApplicationLaunch::run()
{
    if (launched_)
        return;
    launched_ = true;

    step(QStringLiteral("configureQuorlinModalRouting"));
    ModalRouting::Callbacks modalCallbacks;
    DesktopEvents& desktop = desktop_;
    modalCallbacks.modalStateBegan = [&desktop] { desktop.setPresentingModalFileDialog(true); };
    modalCallbacks.modalStateEnded = [&desktop] { desktop.endModalState(); };
    shell_.buildModalRouting(modalCallbacks);

    step(QStringLiteral("setApplicationIcon"));
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::setWindowIcon(QIcon(QPixmap::fromImage(QuorlinBrandIcon::image(256))));

    // X11 has no activation policy and no Accessibility trust to wait for: global input is read
    // through XInput2 without any grant, so both checks pass at once.
    step(QStringLiteral("applyActivationPolicyForCurrentPermissions"));
    step(QStringLiteral("checkAccessibility"));
    permissions_.checkAccessibilityAtLaunch();

    step(QStringLiteral("setupMenuBar"));
    buildStatusItem();
    buildCapturePanel();

    step(QStringLiteral("recordScreenFrames"));
    desktop_.recordScreenFrames();

    step(QStringLiteral("rebuildWindows"));
    liveTools_.rebuildWindows();

    step(QStringLiteral("setupGlobalMouseMonitors"));
    liveTools_.pointer().setupGlobalMouseMonitors(hotkeyManager_);
    step(QStringLiteral("setupEscapeKeyMonitors"));
    liveTools_.escape().setupEscapeKeyMonitors(hotkeyManager_);
    step(QStringLiteral("setupHotkeys"));
    hotkeys_.setupHotkeys();
    step(QStringLiteral("setupBindings"));
    liveTools_.bindings().setupBindings();
    step(QStringLiteral("setupRecordingCallbacks"));
    // The recorder's callbacks are installed with the recording commands; its keys are grabbed now.
    hotkeys_.systemHotkeys().refreshGrabs();
    step(QStringLiteral("startUpdateChecker"));
    updateChecker_.start();

    step(QStringLiteral("recoverUnfinishedSessions"));
    replay_.recoverUnfinishedSessions();
    step(QStringLiteral("recoverUnfinishedRecordings"));
    recording_.commands().recoverUnfinishedRecordings();

    step(QStringLiteral("scheduleReadyCheck"));
    scheduler_.schedule(4.2, [this] { checkReady(); });

    step(QStringLiteral("installObservers"));
    desktop_.installObservers();

    step(QStringLiteral("scheduleInitialCapturePanelPresentation"));
    shell_.capturePanelHost()->scheduleInitialCapturePanelPresentation();

    step(QStringLiteral("startStatusItemWatchdog"));
    shell_.statusItem()->startStatusItemWatchdog();
}

void ApplicationLaunch::buildStatusItem()
{
    StatusItemController::Actions actions;
    ApplicationTeardown& teardown = teardown_;
    actions.quit = [&teardown] { teardown.quitFromStatusMenu(); };
    actions.openPreferences = [this] { openPreferences(); };
    UpdateChecker& updateChecker = updateChecker_;
    actions.checkForUpdates = [&updateChecker] { updateChecker.checkForUpdatesManual(); };
    actions.suppressHoverCards = [](double seconds) { CapturePanelTooltipBridge::suppressBriefly(seconds); };
    RecordingCommands& recording = recording_.commands();
    actions.isScreenRecording = [&recording] { return recording.recorder().isRecording(); };
    actions.isScreenRecordingPaused = [&recording] { return recording.recorder().isPaused(); };
    actions.togglePauseScreenRecording = [&recording] { recording.togglePauseRecording(); };
    actions.stopScreenRecording = [&recording] { recording.stopRecording(); };
    // The menu opens above every window of ours (the stacker keeps an open menu on top) and holds
    // the keyboard, so the tools stay where they are while it is open: the palette, the control bar,
    // the stage and its chrome, the recording HUD, border and countdown, the webcam picture. Only
    // the capture panel, which hangs from the icon where the menu opens, goes while it is open and
    // comes back after. A tool put away and shown again would come back even when its owner ended
    // it meanwhile (a countdown that ran out, a recording that stopped), and without a compositing
    // manager the stage shown again takes a new picture of the desktop with whatever the chosen
    // command opened in it.
    ApplicationShell& shell = shell_;
    actions.collectObscuringWindows = [&shell] {
        QList<QWidget*> windows { shell.capturePanelWindow() };
        windows.removeAll(nullptr);
        return windows;
    };
    actions.toggleCapturePanel = [&shell](const QRect& anchor) {
        if (!shell.capturePanelHost())
            return;
        shell.capturePanelHost()->toggleCapturePanel(anchor.isEmpty() ? std::nullopt : std::optional<QRect>(anchor));
    };
    // No control opens the lecture windows, so the lecture editions offer them in this menu.
    if (supports(edition_, QuorlinFeatureFamily::lecture)) {
        // Each opens once the menu is gone from the screen: a window mapped while the menu still
        // holds the pointer is never managed by the window manager.
        WindowCommands& windows = replay_.windowCommands();
        AppScheduler& scheduler = scheduler_;
        actions.openSessionReplay
            = [&scheduler, &windows] { scheduler.schedule(0.3, [&windows] { windows.openSessionReplay(); }); };
        actions.toggleLiveShareWindow
            = [&scheduler, &windows] { scheduler.schedule(0.3, [&windows] { windows.toggleLiveShareWindow(); }); };
        actions.openWebPresentation = [&scheduler, &windows] {
            scheduler.schedule(0.3, [&windows] { windows.openWebPresentationFromPanel(); });
        };
    }
    shell_.buildStatusItem(std::move(actions));
}

void ApplicationLaunch::buildCapturePanel()
{
    // Each button of the panel runs the command of the family behind it.
    CapturePanelHost::Commands commands;
    commands.openPreferences = [this] {
        shell_.hideCapturePanel();
        openPreferences();
    };
    ApplicationTeardown& teardown = teardown_;
    commands.terminate = [&teardown] { teardown.quitFromStatusMenu(); };
    PermissionFlows& permissions = permissions_;
    commands.openFieldPermissionSetup = [&permissions] { permissions.openFieldPermissionSetup(); };
    ModeController& modes = liveTools_.modes();
    commands.toggleMode = [&modes](OverlayMode mode) { modes.toggleMode(mode); };
    commands.toggleKeyClickBundle = [&modes] { modes.toggleKeyClickBundle(); };
    CaptureCommands& captures = capture_.captures();
    commands.captureScreenshotArea = [&captures] { captures.captureScreenshotArea(); };
    commands.captureScreenshotFullFromPanel = [&captures] { captures.captureScreenshotFullFromPanel(); };
    commands.captureScreenshotWindowFromPanel = [&captures] { captures.captureScreenshotWindowFromPanel(); };
    commands.captureScrollArea = [&captures] { captures.captureScrollArea(); };
    commands.runOCR = [&captures](const QString& path) { captures.runOCR(QUrl::fromLocalFile(path)); };
    commands.pinImage = [&captures](const QString& path) { captures.pinImage(QUrl::fromLocalFile(path)); };
    commands.openTrim = [&captures](const QString& path) { captures.openTrim(QUrl::fromLocalFile(path)); };
    commands.openAnnotationEditor = [&captures](const QString& path, bool sourceIsTemporary) {
        captures.openAnnotationEditor(QUrl::fromLocalFile(path), sourceIsTemporary);
    };
    RecordingCommands& recording = recording_.commands();
    commands.toggleRecording = [&recording](bool chooseScreen) { recording.toggleRecording(chooseScreen); };
    commands.togglePauseScreenRecording = [&recording] { recording.togglePauseRecording(); };
    VoiceMemoCommands& voiceMemos = recording_.voiceMemos();
    commands.toggleVoiceRecordingFromPanel = [&voiceMemos] { voiceMemos.toggleVoiceRecordingFromPanel(); };
    commands.togglePauseVoiceRecordingFromPanel = [&voiceMemos] { voiceMemos.togglePauseVoiceRecordingFromPanel(); };
    commands.openURL = [](const QUrl& url) { return DesktopService::shared().openUrl(url); };
    RecentCapturesStore& recents = capture_.recents();
    commands.refreshRecents = [&recents] { recents.refresh(); };
    SlideDeckOpening& slideDecks = lecture_.slideDecks();
    commands.openSlideDeck = [&slideDecks](bool startDrawingMode, bool startPresentation) {
        slideDecks.openSlideDeck(startDrawingMode, startPresentation);
    };
    PresentationController& presentation = lecture_.presentation();
    commands.toggleLecturePresentationFromPanel
        = [&presentation] { presentation.toggleLecturePresentationFromPanel(); };
    WindowCommands& windows = replay_.windowCommands();
    commands.toggleLiveShareWindow = [&windows] { windows.toggleLiveShareWindow(); };
    commands.openWebPresentationFromPanel = [&windows] { windows.openWebPresentationFromPanel(); };
    shell_.buildCapturePanel(std::move(commands), recents);
    // The mascot's eyes follow the pointer across the whole desktop.
    connect(&hotkeyManager_, &HotkeyManager::mouseMove, &LogoPointerFeed::shared(),
        [](const QPointF& point) { LogoPointerFeed::shared().post(ScreenCoordinates::toQt(point)); });
    connect(shell_.capturePanelHost(), &CapturePanelHost::initialCapturePanelPresented, this,
        [this, host = shell_.capturePanelHost()] {
            readyCheck_.hasPresentedInitialCapturePanel = true;
            readyCheck_.initialCapturePanelStayedAway = host->initialCapturePanelStayedAway();
        });
}

void ApplicationLaunch::checkReady()
{
    const bool panelVisible = readyCheck_.isCapturePanelVisible
        ? readyCheck_.isCapturePanelVisible()
        : shell_.capturePanelHost() && shell_.capturePanelHost()->isCapturePanelVisible();
    const bool settled = readyCheck_.hasPresentedInitialCapturePanel || panelVisible;
    const bool stayedAway = !panelVisible && readyCheck_.initialCapturePanelStayedAway;
    // The launch has brought what it shows by itself (the capture panel, else the bubble below), or
    // the user was already at work and it brought nothing: from here on, a window of ours answers
    // the user.
    const QString panel = stayedAway ? QStringLiteral("away")
        : settled                    ? QStringLiteral("shown")
                                     : QStringLiteral("none");
    quorlinLog(QStringLiteral("Quorlin: ready check panel=%1").arg(panel));
    if (settled)
        return;
    if (readyCheck_.showReadyBubble) {
        readyCheck_.showReadyBubble();
        return;
    }
    TransientToast::showQuorlinReady(
        L::t(QStringLiteral("준비 완료!"), QStringLiteral("Ready!"), QStringLiteral("រួចរាល់!")), nullptr, 1.65,
        QuorlinReadyPlacement::corner);
}

void ApplicationLaunch::openPreferences()
{
    if (!preferences_) {
        preferences_ = std::make_unique<PreferencesWindowHost>(&settings_);
        preferencesCommands_ = std::make_unique<PreferencesCommandHooks>();
        LectureDisplayController& displays = lecture_.displays();
        preferencesCommands_->swap = [&displays] { displays.swapLectureDisplayRoles(); };
        preferencesCommands_->saveToolPositions = [&displays] { displays.saveCurrentToolPositions(); };
        preferencesCommands_->resetToolPositionsHook = [&displays] { displays.resetToolPositions(); };
        RecordingCommands& recording = recording_.commands();
        preferencesCommands_->toggle = [&recording](bool choose) { recording.toggleRecording(choose); };
        PreferencesServices services;
        services.commands = preferencesCommands_.get();
        services.hotkeys = &hotkeyManager_;
        preferences_->setServices(services);
    }
    preferences_->open();
}
