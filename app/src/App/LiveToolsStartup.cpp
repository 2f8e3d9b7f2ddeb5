#include "App/LiveToolsStartup.h"

#include "App/AppScheduler.h"
#include "App/ApplicationShell.h"
#include "App/HotkeyStartup.h"
#include "App/LectureStartup.h"
#include "App/RecordingStartup.h"
#include "Controller/DrawingToolDisplay.h"
#include "Controller/EscapeHandler.h"
#include "Controller/ModeController.h"
#include "Controller/PerDisplayWindowSet.h"
#include "Controller/PermissionFlows.h"
#include "Controller/PointerBroadcaster.h"
#include "Controller/PointerOverlaySuppression.h"
#include "Controller/SettingsBindings.h"
#include "Controller/SystemHotkeys.h"
#include "Drawing/DrawingChromeHost.h"
#include "Drawing/DrawingWindow.h"
#include "Lecture/LectureDisplayController.h"
#include "Lecture/PresentationController.h"
#include "Recording/RecordingCommands.h"
#include "Settings/AppSettings.h"

#include <QuorlinCore/Geometry/ScreenCoordinates.h>
#include <QuorlinCore/Hotkeys/HotkeyManager.h>
#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinCore/Magnifier/ZoomWindow.h>
#include <QuorlinCore/Overlay/OverlayWindow.h>
#include <QuorlinCore/Windows/WindowStacker.h>
#include <QuorlinLectureKit/Backdrop/LectureBackdropWindow.h>
#include <QuorlinLectureKit/Sessions/SessionRecorder.h>
#include <QuorlinPlatform/Capture/DisplayFrameSource.h>
#include <QuorlinPlatform/Permissions/PermissionService.h>
#include <QuorlinPlatform/Screens/DisplayService.h>
#include <QuorlinRecordingKit/Webcam/WebcamPIPWindow.h>

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

LiveToolsStartup::LiveToolsStartup(AppSettings& settings, HotkeyManager& hotkeyManager, PermissionFlows& permissions,
    ApplicationShell& shell, AppScheduler& scheduler, QObject* parent)
    : QObject(parent)
    , settings_(settings)
    , hotkeyManager_(hotkeyManager)
    , permissions_(permissions)
    , shell_(shell)
    , scheduler_(scheduler)
{
    AppSettings* settingsObject = &settings_;
    PerDisplayWindowSet::Factories factories;
    factories.overlay = [settingsObject](QScreen* screen) { return new OverlayWindow(screen, settingsObject); };
    factories.drawing = [this, settingsObject](QScreen* screen) {
        auto* window = new DrawingWindow(screen, settingsObject);
        window->lectureBackdropPicture
            = [this](QScreen* on) { return lecture_ ? lecture_->displays().backdropPicture(on) : QPixmap(); };
        return window;
    };
    factories.zoom = [settingsObject](QScreen* screen) { return new ZoomWindow(screen, settingsObject); };
    factories.backdrop
        = [settingsObject](QScreen* screen) { return new LectureBackdropWindow(settingsObject, screen); };
    windows_ = std::make_unique<PerDisplayWindowSet>(factories);
    suppression_ = std::make_unique<PointerOverlaySuppression>(*windows_);
    pointer_ = std::make_unique<PointerBroadcaster>(settings_, *windows_, *suppression_);
    escape_ = std::make_unique<EscapeHandler>(settings_, *suppression_, pendingCaptures_);
    modes_ = std::make_unique<ModeController>(settings_, *windows_, *suppression_, hotkeyManager_, *pointer_, *escape_, permissions_);
    tools_ = std::make_unique<DrawingToolDisplay>(settings_, *modes_);
    bindings_ = std::make_unique<SettingsBindings>(settings_, *modes_, *pointer_, *windows_, hotkeyManager_);
    drawingChrome_ = std::make_unique<DrawingChromeHost>(settings_, *modes_, *tools_);
}

LiveToolsStartup::~LiveToolsStartup()
{
    drawingChrome_.reset();
    pendingCaptures_ = PendingCaptureTracker();
    bindings_.reset();
    tools_.reset();
    modes_.reset();
    escape_.reset();
    pointer_.reset();
    suppression_.reset();
    windows_.reset();
}

void LiveToolsStartup::stopCallbacks()
{
    suppression_->onLifted = {};
    pendingCaptures_.onChanged = {};
    pendingCaptures_.showCancelledToast = {};
}

void LiveToolsStartup::wire(HotkeyStartup& hotkeys, RecordingStartup& recording, LectureStartup& lecture)
{
    lecture_ = &lecture;
    suppression_->onLifted = [this] { modes_->applyMode(settings_.mode()); };
    pendingCaptures_.showCancelledToast
        = [] { ApplicationShell::showToast(L::t(QStringLiteral("취소됨"), QStringLiteral("Cancelled"), QString())); };
    pendingCaptures_.onChanged = [this] { modes_->refreshDrawingInputRouting(); };
    // Escape is kept from the other applications only while it has something to end.
    connect(&settings_, &AppSettings::lecturePresentationActiveChanged, this,
        [this] { modes_->refreshDrawingInputRouting(); });
    connect(
        &settings_, &AppSettings::blackboardOverlayOpenChanged, this, [this] { modes_->refreshDrawingInputRouting(); });

    PresentationController& presentation = lecture.presentation();
    escape_->applyDrawingWindowState = [this](OverlayMode mode) { modes_->applyDrawingWindowState(mode); };
    escape_->escapeKeyDown = [this] { return hotkeyManager_.isKeyDown(EscapeHandler::escapeKeyCode); };
    escape_->cleanupPresentationModeSurfaces = [&presentation] { presentation.cleanupPresentationModeSurfaces(true); };
    // The page overview belongs to the presentation controller; the mode changes, Escape and the
    // display roles close it.
    escape_->orderOutThumbnailOverlay = [&presentation] { presentation.orderOutThumbnailOverlay(); };

    tools_->pointerLocation = [this] { return pointer_->currentPointerLocation(); };
    tools_->showToast = [](const QString& text) { ApplicationShell::showToast(text); };
    tools_->toggleCompactDrawingToolbar = [this] { return drawingChrome_->toggleCompactDrawingToolbarFromShortcut(); };

    RecordingCommands& recordingCommands = recording.commands();
    LectureDisplayController& displays = lecture.displays();
    pointer_->logClickIfRecording = [&recordingCommands](bool isLeft, const QPointF& point) {
        recordingCommands.logClickIfRecording(isLeft, point);
    };
    pointer_->presenterScreen = [&displays] { return displays.presenterScreen(); };
    pointer_->controlScreen = [&displays] { return displays.controlScreen(); };
    PresentationController& stage = lecture.presentation();
    pointer_->slideBounds = [&stage](const QScreen* screen) { return stage.slideSurfaceOn(screen); };

    wireModes(hotkeys, recording, lecture);
    wireBindings(recording, lecture);
    wireDrawingChrome(recording, lecture);
}

void LiveToolsStartup::wireModes(HotkeyStartup& hotkeys, RecordingStartup& recording, LectureStartup& lecture)
{
    ModeController::Hooks& hooks = modes_->hooks;
    hooks.moveDrawingToolsToMouseScreen = [this] { tools_->moveDrawingToolsToMouseScreen(); };
    hooks.hideCapturePanel = [this] { shell_.hideCapturePanel(); };
    hooks.selectedDrawingToolScreen = [this] { return tools_->selectedDrawingToolScreen(); };
    hooks.ensureStatusItemAttached = [this] { shell_.ensureStatusItemAttached(); };
    hooks.scheduleStatusItemReconciliation = [this] { shell_.scheduleStatusItemReconciliation(); };
    hooks.updateStatusIcon = [this] { shell_.updateStatusIcon(); };
    PresentationController& presentation = lecture.presentation();
    hooks.applyPresentationModeState
        = [&presentation](bool show, OverlayMode next) { presentation.applyPresentationModeState(show, next); };
    hooks.updatePresentationMouseModePolling = [&presentation] { presentation.updatePresentationMouseModePolling(); };
    hooks.orderOutThumbnailOverlay = [&presentation] { presentation.orderOutThumbnailOverlay(); };
    hooks.activateWindow = [](QWidget* window) { WindowStacker::shared().activate(window); };
    hooks.isAccessibilityGranted = [] { return PermissionService::shared().hasAccessibilityAccess(); };
    hooks.requestAccessibilityPermission = [this](bool prompt) { permissions_.requestAccessibilityPermission(prompt); };
    hooks.showDrawingToolbar = [this](bool show) { drawingChrome_->showDrawingToolbar(show); };
    hooks.showDrawingUtilityBar = [this](bool show) { drawingChrome_->showDrawingUtilityBar(show); };
    SystemHotkeys& systemHotkeys = hotkeys.systemHotkeys();
    hooks.setModeContextHotkeysInstalled = [&systemHotkeys](bool installed) {
        if (installed)
            systemHotkeys.installModeContextHotkeys();
        else
            systemHotkeys.uninstallModeContextHotkeys();
        // The clear-all hot key is grabbed only while drawing.
        systemHotkeys.refreshGrabs();
    };
    hooks.hasPendingCapturePreparation = [this] { return pendingCaptures_.hasPendingPreparation(); };
    hooks.isSessionRecording = [this] { return settings_.sessionRecorder()->isRecording(); };
    hooks.startAutomaticSession = [this] {
        settings_.sessionRecorder()->start();
        settings_.sessionRecorder()->logTimerStarted();
    };
    hooks.stopAutomaticSession = [this] { settings_.sessionRecorder()->stopAndSave(); };
    hooks.defer = [this](std::function<void()> fn) { scheduler_.defer(std::move(fn)); };
    RecordingCommands& recordingCommands = recording.commands();
    hooks.showRecordingHUD = [&recordingCommands] { recordingCommands.showRecordingHUD(); };

    LectureDisplayController& displays = lecture.displays();
    hooks.controlScreen = [&displays] { return displays.controlScreen(); };
    hooks.presenterScreen = [&displays] { return displays.presenterScreen(); };
    hooks.applyLectureBackdropState = [&displays](bool show) { displays.applyLectureBackdropState(show); };
    hooks.setBackdropsPresentationOutput
        = [&displays](bool output) { displays.setBackdropsPresentationOutput(output); };
    hooks.applyLiveMirrorState = [&displays](OverlayMode overlayMode) { displays.applyLiveMirrorState(overlayMode); };
    hooks.applyPresentationPointerEffectState = [&displays] { displays.applyPresentationPointerEffectState(); };
}

void LiveToolsStartup::wireBindings(RecordingStartup& recording, LectureStartup& lecture)
{
    SettingsBindings::Hooks& hooks = bindings_->hooks;
    hooks.setupMenuBar = [this] { shell_.setupMenuBar(); };
    hooks.isRebuildingWindows = [this] { return isRebuildingWindows_; };
    hooks.defer = [this](std::function<void()> fn) { scheduler_.defer(std::move(fn)); };
    hooks.scheduleStatusItemReconciliation = [this] { shell_.scheduleStatusItemReconciliation(); };

    // The webcam overlay follows its settings (the access checks own it).
    RecordingCommands& recordingCommands = recording.commands();
    hooks.applyWebcamState = [this](bool enabled) { permissions_.applyWebcamState(enabled); };
    hooks.restartWebcamPreview
        = [this](const std::optional<QString>& device) { permissions_.restartWebcamPreview(device); };
    hooks.refreshWebcamAppearance = [this](WebcamPIPWindow::Shape shape) {
        if (WebcamPIPWindow* window = permissions_.webcamWindow())
            window->refreshAppearance(shape);
    };
    hooks.moveWebcamToCorner = [this, &recordingCommands](WebcamPIPWindow::Corner corner) {
        if (WebcamPIPWindow* window = permissions_.webcamWindow())
            window->moveToCorner(corner, recordingCommands.activeRecordingScreen());
    };
    hooks.moveWebcamToRecordingScreen
        = [this, &recordingCommands] { permissions_.moveWebcamToScreen(recordingCommands.activeRecordingScreen()); };
    hooks.showRecordingHUD = [&recordingCommands] { recordingCommands.showRecordingHUD(); };
    hooks.orderOutRecordingHUD = [&recordingCommands] { recordingCommands.orderOutRecordingHUD(); };

    LectureDisplayController& displays = lecture.displays();
    hooks.lectureDisplaySyncDepth = [&displays] { return displays.lectureDisplaySyncDepth(); };
    hooks.handleLectureDisplayRoleChange = [&displays] { displays.handleLectureDisplayRoleChange(); };
    hooks.applyLectureBackdropState = [&displays](bool show, std::optional<LectureTheme> theme) {
        displays.applyLectureBackdropState(show, theme);
    };
    hooks.refreshBackdropsForPageChange = [&displays] { displays.refreshBackdropsForPageChange(); };
    hooks.applyLiveMirrorState = [&displays](OverlayMode overlayMode) { displays.applyLiveMirrorState(overlayMode); };
    hooks.applyPresentationPointerEffectState = [&displays] { displays.applyPresentationPointerEffectState(); };
    hooks.repositionDrawingTools = [this] { drawingChrome_->repositionDrawingTools(); };

    PresentationController& presentation = lecture.presentation();
    hooks.updatePresentationWindowMouseMode = [&presentation] { presentation.updatePresentationWindowMouseMode(); };
    hooks.updatePresentationMouseModePolling = [&presentation] { presentation.updatePresentationMouseModePolling(); };
    hooks.refreshPresentationOutputState = [&presentation] { presentation.refreshPresentationOutputState(); };
}

void LiveToolsStartup::wireDrawingChrome(RecordingStartup& recording, LectureStartup& lecture)
{
    DrawingChromeHost& chrome = *drawingChrome_;
    chrome.pointerLocation = [this] { return ScreenCoordinates::toQt(pointer_->currentPointerLocation()); };
    chrome.showToast = [](const QString& text) { ApplicationShell::showToast(text); };
    RecordingCommands& recordingCommands = recording.commands();
    chrome.orderOutRecordingHUD = [&recordingCommands] { recordingCommands.giveWayToControlBar(); };
    chrome.ownHandleFrames = [this] { return shell_.ownHandleFrames(); };
    chrome.barActions.onToggleRecording = [&recordingCommands] { recordingCommands.toggleRecording(true); };
    chrome.barActions.onTogglePauseRecording = [&recordingCommands] {
        if (recordingCommands.recorder().isRecording())
            recordingCommands.togglePauseRecording();
    };
    PresentationController& presentation = lecture.presentation();
    chrome.barActions.onToggleToolMinimized = [&presentation] { presentation.toggleLectureToolsMinimized(); };
    chrome.barActions.onOpenMainUI = [this] { shell_.showCapturePanel(); };
}

void LiveToolsStartup::rebuildWindows()
{
    if (isRebuildingWindows_)
        return;
    isRebuildingWindows_ = true;
    ++rebuildCount_;
    const QList<QScreen*> screens = QGuiApplication::screens();
    quorlinLog(QStringLiteral("Quorlin: rebuildWindows screens=%1").arg(screens.size()));

    // With one display left there is no audience display to present on. (The display list is
    // both the active and the online one here; an empty answer means it could not be read.)
    qsizetype displays = DisplayService::shared().displays().size();
    if (displays == 0)
        displays = screens.size();
    if (displays < 2 && settings_.lecturePresentationActive())
        settings_.setLecturePresentationActive(false);

    windows_->rebuild(screens);
    // The roles follow the displays (the presentation's own defaults while presenting).
    LectureDisplayController& lectureDisplays = lecture_->displays();
    lectureDisplays.setRebuildingWindows(true);
    lectureDisplays.resolveLectureDisplayRoles(settings_.mode() == OverlayMode::presentation);
    lectureDisplays.setRebuildingWindows(false);
    modes_->applyMode(settings_.mode());
    shell_.ensureStatusItemAttached();
    isRebuildingWindows_ = false;
}
