// How the application's objects reach each other: the hooks each family's objects call, set
// once the objects exist. Launch, the windows and teardown are in AppDelegate.cpp.
#include "App/AppDelegate.h"

#include "App/ApplicationRelauncher.h"
#include "App/ModalRouting.h"
#include "Capture/AreaCaptureCommand.h"
#include "Capture/CaptureCommands.h"
#include "Capture/RecentCapturesRefresh.h"
#include "Capture/RegionSelectorPresenter.h"
#include "CapturePanel/AppSettingsCapturePanelSettings.h"
#include "CapturePanel/CapturePanelHost.h"
#include "CapturePanel/CapturePanelWindow.h"
#include "CapturePanel/LogoPointerFeed.h"
#include "Controller/BuiltInHotkeyActionID.h"
#include "Controller/DrawingToolDisplay.h"
#include "Controller/EscapeHandler.h"
#include "Controller/HotkeyCommands.h"
#include "Controller/HotkeyDispatcher.h"
#include "Controller/ModeController.h"
#include "Controller/PerDisplayWindowSet.h"
#include "Controller/PermissionFlows.h"
#include "Controller/PointerBroadcaster.h"
#include "Controller/PointerOverlaySuppression.h"
#include "Controller/SettingsBindings.h"
#include "Controller/SystemHotkeys.h"
#include "Drawing/DrawingChromeHost.h"
#include "Drawing/DrawingWindow.h"
#include "Drawing/Toolbar/DrawingToolbarWindow.h"
#include "Drawing/UtilityBar/DrawingUtilityBarWindow.h"
#include "Lecture/LectureDisplayController.h"
#include "Lecture/PresentationController.h"
#include "Lecture/SlideDeckOpening.h"
#include "Lecture/UnfinishedSessionRecovery.h"
#include "Lecture/WindowCommands.h"
#include "Preferences/PreferencesWindowHost.h"
#include "Presentation/PresentationChromeBodies.h"
#include "Presentation/PresentationChromeWindow.h"
#include "Presentation/PresentationModeWindow.h"
#include "Recording/MicrophoneAccessCheck.h"
#include "Recording/RecordingCommands.h"
#include "Recording/VoiceMemoCommands.h"
#include "Settings/AppSettings.h"
#include "StatusItem/StatusHandle.h"
#include "StatusItem/StatusItemController.h"

#include <QuorlinCore/Defaults/UserDefaults.h>
#include <QuorlinCore/Design/QuorlinBrandIcon.h>
#include <QuorlinCore/Feedback/TransientToast.h>
#include <QuorlinCore/Geometry/ScreenCoordinates.h>
#include <QuorlinCore/Hotkeys/HotkeyManager.h>
#include <QuorlinCore/Hotkeys/HotkeyRegistry.h>
#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinCore/Magnifier/ZoomWindow.h>
#include <QuorlinCore/Modal/QuorlinModalRouter.h>
#include <QuorlinCore/Overlay/OverlayWindow.h>
#include <QuorlinCore/SystemSettings/SystemSettingsLink.h>
#include <QuorlinCore/Tooltips/CapturePanelTooltipBridge.h>
#include <QuorlinCore/Update/UpdateChecker.h>
#include <QuorlinCore/Windows/WindowStacker.h>
#include <QuorlinLectureKit/Backdrop/LectureBackdropWindow.h>
#include <QuorlinLectureKit/Displays/LiveMirrorWindow.h>
#include <QuorlinLectureKit/Overview/ThumbnailOverlayWindow.h>
#include <QuorlinLectureKit/Sessions/SessionRecorder.h>
#include <QuorlinLectureKit/SlidePanel/SlidePanelPreferences.h>
#include <QuorlinPlatform/Capture/DisplayFrameSource.h>
#include <QuorlinPlatform/Desktop/DesktopService.h>
#include <QuorlinPlatform/Input/GlobalInputMonitor.h>
#include <QuorlinPlatform/Permissions/PermissionService.h>
#include <QuorlinPlatform/Power/SleepWatcher.h>
#include <QuorlinPlatform/Screens/DisplayService.h>
#include <QuorlinRecordingKit/Border/RecordingRegionBorderWindow.h>
#include <QuorlinRecordingKit/Countdown/CountdownOverlayWindow.h>
#include <QuorlinRecordingKit/HUD/RecordingHUDWindow.h>
#include <QuorlinRecordingKit/Webcam/WebcamPIPWindow.h>

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
void AppDelegate::wirePermissionHooks()
{
    PermissionFlows::Hooks& hooks = permissions_->hooks;
    hooks.showToast = [](const QString& text, const QColor& accent, double seconds) {
        TransientToast::show(text, accent, seconds);
    };
    hooks.hideCapturePanel = [this] {
        if (capturePanelHost_)
            capturePanelHost_->hideCapturePanel();
    };
    hooks.webcamScreen = [this]() -> QScreen* {
        if (QScreen* screen = tools_->preferredScreen())
            return screen;
        return recording_->activeRecordingScreen();
    };
    hooks.schedule = [this](double seconds, std::function<void()> fn) { schedule(seconds, std::move(fn)); };
    hooks.setupHotkeys = [this] {
        hotkeyManager_->stop();
        setupHotkeys();
    };
    hooks.ensureMicrophonePermission = voiceMemos_->hooks.ensureMicrophonePermission;
    hooks.relaunch = [] { return ApplicationRelauncher::shared().relaunch(); };

    SettingsBindings::Hooks& bindings = bindings_->hooks;
    bindings.applyWebcamState = [this](bool enabled) { permissions_->applyWebcamState(enabled); };
    bindings.restartWebcamPreview
        = [this](const std::optional<QString>& device) { permissions_->restartWebcamPreview(device); };
    bindings.refreshWebcamAppearance = [this](WebcamPIPWindow::Shape shape) {
        if (WebcamPIPWindow* window = permissions_->webcamWindow())
            window->refreshAppearance(shape);
    };
    bindings.moveWebcamToCorner = [this](WebcamPIPWindow::Corner corner) {
        if (WebcamPIPWindow* window = permissions_->webcamWindow())
            window->moveToCorner(corner, recording_->activeRecordingScreen());
    };
    bindings.moveWebcamToRecordingScreen
        = [this] { permissions_->moveWebcamToScreen(recording_->activeRecordingScreen()); };
}

void AppDelegate::wireModeHooks()
{
    ModeController::Hooks& hooks = modes_->hooks;
    hooks.moveDrawingToolsToMouseScreen = [this] { tools_->moveDrawingToolsToMouseScreen(); };
    hooks.hideCapturePanel = [this] {
        if (capturePanelHost_)
            capturePanelHost_->hideCapturePanel();
    };
    hooks.selectedDrawingToolScreen = [this] { return tools_->selectedDrawingToolScreen(); };
    hooks.ensureStatusItemAttached = [this] {
        if (statusItem_)
            statusItem_->ensureStatusItemAttached();
    };
    hooks.scheduleStatusItemReconciliation = [this] {
        if (statusItem_)
            statusItem_->scheduleStatusItemReconciliation();
    };
    hooks.updateStatusIcon = [this] {
        if (statusItem_)
            statusItem_->updateStatusIcon();
    };
    hooks.applyPresentationModeState
        = [this](bool show, OverlayMode next) { presentation_->applyPresentationModeState(show, next); };
    hooks.updatePresentationMouseModePolling = [this] { presentation_->updatePresentationMouseModePolling(); };
    hooks.activateWindow = [](QWidget* window) { WindowStacker::shared().activate(window); };
    hooks.isAccessibilityGranted = [] { return PermissionService::shared().hasAccessibilityAccess(); };
    hooks.requestAccessibilityPermission = [this](bool prompt) { permissions_->requestAccessibilityPermission(prompt); };
    hooks.showDrawingToolbar = [this](bool show) { drawingChrome_->showDrawingToolbar(show); };
    hooks.showDrawingUtilityBar = [this](bool show) { drawingChrome_->showDrawingUtilityBar(show); };
    hooks.setModeContextHotkeysInstalled = [this](bool installed) {
        if (installed)
            systemHotkeys_->installModeContextHotkeys();
        else
            systemHotkeys_->uninstallModeContextHotkeys();
        // The clear-all hot key is grabbed only while drawing.
        systemHotkeys_->refreshGrabs();
    };
    hooks.hasPendingCapturePreparation = [this] { return pendingCaptures_.hasPendingPreparation(); };
    hooks.isSessionRecording = [this] { return settings_->sessionRecorder()->isRecording(); };
    hooks.startAutomaticSession = [this] {
        settings_->sessionRecorder()->start();
        settings_->sessionRecorder()->logTimerStarted();
    };
    hooks.stopAutomaticSession = [this] { settings_->sessionRecorder()->stopAndSave(); };
    hooks.defer = [this](std::function<void()> fn) { schedule(0, std::move(fn)); };
}

void AppDelegate::wireCommandHooks()
{
    HotkeyCommands::Hooks& hooks = commands_->hooks;
    hooks.showToast = [this](const QString& text) { showToast(text); };
    hooks.drawingShortcutsAllowedForCurrentMouse
        = [this] { return systemHotkeys_->drawingShortcutsAllowedForCurrentMouse(); };

    SystemHotkeys::Hooks& system = systemHotkeys_->hooks;
    system.selectedDrawingToolScreen = [this] { return tools_->selectedDrawingToolScreen(); };
    // Drawing keys act on the display of the tool windows where they show.
    const auto shownScreen = [](QWidget* window) -> QScreen* {
        return window && window->isVisible() ? window->screen() : nullptr;
    };
    system.drawingToolbarScreen
        = [this, shownScreen] { return shownScreen(drawingChrome_ ? drawingChrome_->toolbarWindow() : nullptr); };
    system.drawingUtilityBarScreen
        = [this, shownScreen] { return shownScreen(drawingChrome_ ? drawingChrome_->utilityBarWindow() : nullptr); };
    system.pointerLocation = [this] { return pointer_->currentPointerLocation(); };
    system.defer = [this](std::function<void()> fn) { schedule(0, std::move(fn)); };
}

void AppDelegate::wireBindingHooks()
{
    SettingsBindings::Hooks& hooks = bindings_->hooks;
    hooks.setupMenuBar = [this] {
        if (statusItem_)
            statusItem_->setupMenuBar();
    };
    hooks.isRebuildingWindows = [this] { return isRebuildingWindows_; };
    hooks.defer = [this](std::function<void()> fn) { schedule(0, std::move(fn)); };
    hooks.scheduleStatusItemReconciliation = [this] {
        if (statusItem_)
            statusItem_->scheduleStatusItemReconciliation();
    };
}

void AppDelegate::wireCaptureHooks()
{
    CaptureCommands::Hooks& hooks = captures_->hooks;
    hooks.schedule = [this](double seconds, std::function<void()> fn) { schedule(seconds, std::move(fn)); };
    hooks.applyMode = [this](OverlayMode mode) { modes_->applyMode(mode); };
    hooks.showToast = [this](const QString& text) { showToast(text); };
    hooks.hideCapturePanel = [this] {
        if (capturePanelHost_)
            capturePanelHost_->hideCapturePanel();
    };
    hooks.orderOutToolWindows = [this] {
        // The recording HUD joins with the recorder.
        const ModeController::Hooks& mode = modes_->hooks;
        if (mode.showDrawingToolbar)
            mode.showDrawingToolbar(false);
        if (mode.showDrawingUtilityBar)
            mode.showDrawingUtilityBar(false);
        if (mode.orderOutThumbnailOverlay)
            mode.orderOutThumbnailOverlay();
        recording_->orderOutRecordingHUD();
    };
    hooks.capturePanelWindow
        = [this]() -> QWidget* { return capturePanelHost_ ? capturePanelHost_->capturePanel() : nullptr; };
    // Hidden for a full-display capture, in this order, after the capture panel.
    hooks.toolWindows = [this] {
        QList<QWidget*> windows;
        if (presentation_) {
            windows.append(presentation_->presentationModeWindow());
            for (PresentationChromeWindow* chrome : presentation_->chromeWindows())
                windows.append(chrome);
        }
        if (drawingChrome_) {
            windows.append(drawingChrome_->toolbarWindow());
            windows.append(drawingChrome_->utilityBarWindow());
        }
        if (recording_) {
            windows.append(recording_->hudWindow());
            windows.append(recording_->borderWindow());
        }
        if (presentation_)
            windows.append(presentation_->thumbnailOverlayWindow());
        windows.removeAll(nullptr);
        return windows;
    };
    hooks.statusItemScreen = [this]() -> QScreen* {
        const QRect handle = statusItem_ ? statusItem_->statusItemAnchorRect() : QRect();
        return handle.isEmpty() ? nullptr : QGuiApplication::screenAt(handle.center());
    };
}

void AppDelegate::wireRecordingHooks()
{
    RecordingCommands& recording = *recording_;
    RecordingCommands::Hooks& hooks = recording.hooks;
    hooks.hideCapturePanel = [this] {
        if (capturePanelHost_)
            capturePanelHost_->hideCapturePanel();
    };
    hooks.refreshRecentCapturesNowAndSoon = [this](const QString& path) {
        captures_->recentCaptures().refreshRecentCapturesNowAndSoon(QUrl::fromLocalFile(path));
    };
    hooks.openTrim = [this](const QString& path) { captures_->openTrim(QUrl::fromLocalFile(path)); };
    // The webcam overlay on screen when a recording starts is in its video.
    hooks.visibleWebcamWindow = [this]() -> std::optional<quint32> {
        const WebcamPIPWindow* window = permissions_ ? permissions_->webcamWindow() : nullptr;
        if (!window || !window->isVisible() || window->internalWinId() == 0)
            return std::nullopt;
        return quint32(window->internalWinId());
    };
    hooks.setupMenuBar = [this] {
        if (statusItem_)
            statusItem_->setupMenuBar();
    };
    hooks.updateRecordingTitle = [this] {
        if (statusItem_)
            statusItem_->updateRecordingTitle(settings_->recordingStartDate(), recording_->recorder().isPaused());
    };
    hooks.schedule = [this](double seconds, std::function<void()> fn) { schedule(seconds, std::move(fn)); };

    VoiceMemoCommands::Hooks& voice = voiceMemos_->hooks;
    voice.showToast = [this](const QString& text) { showToast(text); };
    voice.refreshRecentCapturesNowAndSoon = hooks.refreshRecentCapturesNowAndSoon;
    voice.openTrim = hooks.openTrim;
    // The microphone check: what is missing, said in an alert.
    MicrophoneAccessCheck* microphone = microphoneCheck_.get();
    microphone->hooks.selectedDevice = [this] { return settings_->recordingAudioDeviceUID(); };
    microphone->hooks.turnMicrophoneOff = [this] { settings_->setRecordingAudioDeviceUID(std::nullopt); };
    microphone->hooks.runAlert = [](const QuorlinAlert& alert) { return QuorlinModalRouter::alert(alert); };
    microphone->hooks.openSettings = [] { SystemSettingsLink::microphone(); };
    voice.ensureMicrophonePermission = [microphone](std::function<void()> retry) { return microphone->ensure(retry); };

    systemHotkeys_->hooks.toggleRecording = [this] { recording_->toggleRecording(false); };
    captures_->areaCapture().hooks.startRegionRecording
        = [this](QScreen* screen, const QRectF& region) { recording_->startRegionRecording(screen, region); };
    bindings_->hooks.showRecordingHUD = [this] { recording_->showRecordingHUD(); };
    bindings_->hooks.orderOutRecordingHUD = [this] { recording_->orderOutRecordingHUD(); };
    modes_->hooks.showRecordingHUD = [this] { recording_->showRecordingHUD(); };
    pointer_->logClickIfRecording
        = [this](bool isLeft, const QPointF& point) { recording_->logClickIfRecording(isLeft, point); };
}

void AppDelegate::wireSlideDeckHooks()
{
    SlideDeckOpening::Hooks& hooks = slideDecks_->hooks;
    hooks.moveDrawingToolsToMouseScreen = [this] { tools_->moveDrawingToolsToMouseScreen(); };
    hooks.applyMode = [this](OverlayMode mode) { modes_->applyMode(mode); };
    hooks.drawingViews = [this] {
        QList<DrawingView*> views;
        for (DrawingWindow* window : windows_->drawingWindows())
            views.append(window->drawingView());
        return views;
    };
    const auto defaultAlert = hooks.runFrontmostAlert;
    hooks.runFrontmostAlert = [this, defaultAlert](QMessageBox* alert, std::function<void()> done) {
        if (!modalRouting_)
            return defaultAlert(alert, std::move(done));
        modalRouting_->runFrontmostAlert(alert, [done](int) { done(); });
    };
    hooks.beginExternalConverterPassthrough = [this](const QString& path) -> std::function<void()> {
        if (!modalRouting_)
            return [] {};
        return modalRouting_->beginExternalSlideConverterDialogPassthrough(path);
    };
}

void AppDelegate::wireLectureDisplayHooks()
{
    LectureDisplayController& displays = *lectureDisplays_;
    displays.hooks.orderOutThumbnailOverlay = [this] {
        if (modes_->hooks.orderOutThumbnailOverlay)
            modes_->hooks.orderOutThumbnailOverlay();
    };
    displays.hooks.showRecordingHUD = [this] { recording_->showRecordingHUD(); };
    displays.hooks.showToast = [this](const QString& text) { showToast(text); };
    displays.hooks.selectedDrawingToolScreen = [this] { return tools_->selectedDrawingToolScreen(); };

    ModeController::Hooks& mode = modes_->hooks;
    mode.controlScreen = [&displays] { return displays.controlScreen(); };
    mode.presenterScreen = [&displays] { return displays.presenterScreen(); };
    mode.applyLectureBackdropState = [&displays](bool show) { displays.applyLectureBackdropState(show); };
    mode.setBackdropsPresentationOutput = [&displays](bool output) { displays.setBackdropsPresentationOutput(output); };
    mode.applyLiveMirrorState = [&displays](OverlayMode overlayMode) { displays.applyLiveMirrorState(overlayMode); };
    mode.applyPresentationPointerEffectState = [&displays] { displays.applyPresentationPointerEffectState(); };

    SettingsBindings::Hooks& bindings = bindings_->hooks;
    bindings.lectureDisplaySyncDepth = [&displays] { return displays.lectureDisplaySyncDepth(); };
    bindings.handleLectureDisplayRoleChange = [&displays] { displays.handleLectureDisplayRoleChange(); };
    bindings.applyLectureBackdropState = [&displays](bool show, std::optional<LectureTheme> theme) {
        displays.applyLectureBackdropState(show, theme);
    };
    bindings.refreshBackdropsForPageChange = [&displays] { displays.refreshBackdropsForPageChange(); };
    bindings.applyLiveMirrorState
        = [&displays](OverlayMode overlayMode) { displays.applyLiveMirrorState(overlayMode); };
    bindings.applyPresentationPointerEffectState = [&displays] { displays.applyPresentationPointerEffectState(); };

    commands_->hooks.togglePresentationPointerEffect
        = [&displays](PresentationPointerEffect effect) { return displays.togglePresentationPointerEffect(effect); };
    pointer_->presenterScreen = [&displays] { return displays.presenterScreen(); };
    pointer_->controlScreen = [&displays] { return displays.controlScreen(); };
    pointer_->slideBounds = [this](const QScreen* screen) { return presentation_->slideSurfaceOn(screen); };
}

void AppDelegate::wireDrawingChromeHooks()
{
    DrawingChromeHost& chrome = *drawingChrome_;
    chrome.pointerLocation = [this] { return ScreenCoordinates::toQt(pointer_->currentPointerLocation()); };
    chrome.showToast = [this](const QString& text) { showToast(text); };
    chrome.orderOutRecordingHUD = [this] { recording_->giveWayToControlBar(); };
    chrome.ownHandleFrames = [this] {
        QList<QRectF> frames;
        StatusHandle* handle = statusItem_ ? statusItem_->handle() : nullptr;
        if (handle && handle->isAttached() && handle->kind() == QStringLiteral("handle"))
            frames.append(QRectF(handle->anchorRect()));
        return frames;
    };
    chrome.barActions.onToggleRecording = [this] { recording_->toggleRecording(true); };
    chrome.barActions.onTogglePauseRecording = [this] {
        if (recording_->recorder().isRecording())
            recording_->togglePauseRecording();
    };
    chrome.barActions.onToggleToolMinimized = [this] { presentation_->toggleLectureToolsMinimized(); };
    chrome.barActions.onOpenMainUI = [this] {
        if (capturePanelHost_)
            capturePanelHost_->showCapturePanel(true, true, std::nullopt);
    };
    tools_->toggleCompactDrawingToolbar = [this] { return drawingChrome_->toggleCompactDrawingToolbarFromShortcut(); };
    bindings_->hooks.repositionDrawingTools = [this] { drawingChrome_->repositionDrawingTools(); };
    lectureDisplays_->hooks.placeToolBars = [this](QScreen* screen) { drawingChrome_->placeDrawingTools(screen); };
    lectureDisplays_->hooks.saveToolBarOrigins = [this] { drawingChrome_->saveDrawingToolOrigins(); };
    commands_->hooks.toggleDrawingToolbarChrome = [this] { drawingChrome_->toggleDrawingToolbarChromeFromShortcut(); };
    commands_->hooks.toggleLectureToolsMinimized = [this] { presentation_->toggleLectureToolsMinimized(); };
    systemHotkeys_->hooks.toggleLectureToolsMinimized = [this] { presentation_->toggleLectureToolsMinimized(); };
}

void AppDelegate::wirePresentationHooks()
{
    PresentationController& presentation = *presentation_;
    LectureDisplayController& displays = *lectureDisplays_;
    PresentationController::Hooks& hooks = presentation.hooks;
    hooks.controlScreen = [&displays] { return displays.controlScreen(); };
    hooks.preferredScreen = [this] { return tools_->selectedDrawingToolScreen(); };
    hooks.onlineDisplayCount = [&displays] { return int(displays.onlineDisplayCount()); };
    hooks.pointerLocation = [this] { return ScreenCoordinates::toQt(pointer_->currentPointerLocation()); };
    hooks.resolveLectureDisplayRoles = [&displays](bool defaults) { displays.resolveLectureDisplayRoles(defaults); };
    hooks.backdrops = [&displays] { return displays.backdrops(); };
    hooks.applyLectureBackdropState = [&displays](bool show) { displays.applyLectureBackdropState(show); };
    hooks.applyLiveMirrorState = [&displays](OverlayMode mode) { displays.applyLiveMirrorState(mode); };
    hooks.hideCapturePanel = [this] {
        if (capturePanelHost_)
            capturePanelHost_->hideCapturePanel();
    };
    hooks.showCapturePanel = [this] {
        if (capturePanelHost_)
            capturePanelHost_->showCapturePanel(true, true, std::nullopt);
    };
    hooks.toggleRecording = [this] { recording_->toggleRecording(false); };
    hooks.togglePauseRecording = [this] {
        if (recording_->recorder().isRecording())
            recording_->togglePauseRecording();
    };
    hooks.openSlideDeck = [this] { slideDecks_->openSlideDeck(false, false); };
    // The panels' bodies: tool capsule and tray, right capsule, thumbnail strip, bottom bar.
    hooks.makeChromeContent = [this](PresentationChromeSlot slot, PresentationModeView& view) {
        return PresentationChromeBodies::make(slot, *settings_, view);
    };
    // The page overview belongs to the presentation controller; the mode changes, Escape and the
    // display roles close it.
    modes_->hooks.orderOutThumbnailOverlay = [&presentation] { presentation.orderOutThumbnailOverlay(); };
    escape_->orderOutThumbnailOverlay = [&presentation] { presentation.orderOutThumbnailOverlay(); };
    hooks.moveDrawingToolsToMouseScreen = [this] { tools_->moveDrawingToolsToMouseScreen(); };
    hooks.ensureStatusItemAttached = [this] {
        if (statusItem_)
            statusItem_->ensureStatusItemAttached();
    };
    hooks.scheduleStatusItemReconciliation = [this] {
        if (statusItem_)
            statusItem_->scheduleStatusItemReconciliation();
    };
    hooks.showToast = [this](const QString& text) { showToast(text); };
    hooks.showAnnouncement
        = [](const QString& text, double seconds) { TransientToast::showQuorlinAnnouncement(text, nullptr, seconds); };
    hooks.activateWindow = [](QWidget* window) { WindowStacker::shared().activate(window); };
    hooks.defer = [this](std::function<void()> fn) { schedule(0, std::move(fn)); };

    HotkeyCommands::Hooks& commands = commands_->hooks;
    commands.toggleLecturePresentation = [&presentation] { presentation.toggleLecturePresentationFromPanel(); };
    commands.toggleLectureHeroMode = [&presentation] { presentation.toggleLectureHeroMode(); };
    commands.gotoPrevPage = [&presentation] { presentation.gotoPrevPage(); };
    commands.gotoNextPage = [&presentation] { presentation.gotoNextPage(); };
    bindings_->hooks.updatePresentationWindowMouseMode
        = [&presentation] { presentation.updatePresentationWindowMouseMode(); };
    bindings_->hooks.updatePresentationMouseModePolling
        = [&presentation] { presentation.updatePresentationMouseModePolling(); };
    bindings_->hooks.refreshPresentationOutputState
        = [&presentation] { presentation.refreshPresentationOutputState(); };
    slideDecks_->hooks.refreshPresentationOutputState
        = [&presentation] { presentation.refreshPresentationOutputState(); };
    slideDecks_->hooks.controlScreen = [&displays] { return displays.controlScreen(); };
}
