#include "Controller/ModeController.h"

#include "Controller/EscapeHandler.h"
#include "Controller/ModeSurfaces.h"
#include "Controller/PendingCaptureTracker.h"
#include "Controller/PerDisplayWindowSet.h"
#include "Controller/PermissionFlows.h"
#include "Controller/PointerBroadcaster.h"
#include "Controller/PointerOverlaySuppression.h"
#include "Controller/ShellControls.h"
#include "Drawing/DrawingWindow.h"
#include "Settings/AppSettings.h"

#include <QuorlinCore/Hotkeys/HotkeyManager.h>
#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinCore/Magnifier/ZoomWindow.h>
#include <QuorlinCore/Overlay/OverlayWindow.h>
#include <QuorlinCore/Screens/DisplayIdentity.h>
#include <QuorlinCore/Windows/WindowStacker.h>
#include <QuorlinLectureKit/Sessions/SessionRecorder.h>
#include <QuorlinLectureKit/Slides/SlideDeckLoader.h>
#include <QuorlinPlatform/Permissions/PermissionService.h>

#include <QPointer>
#include <QScreen>
#include <QWidget>

namespace {
QScreen* firstScreen(std::initializer_list<QScreen*> choices)
{
    for (QScreen* screen : choices) {
        if (screen)
            return screen;
    }
    return nullptr;
}
} // namespace

ModeController::ModeController(AppSettings& settings, PerDisplayWindowSet& windows,
    PointerOverlaySuppression& suppression, HotkeyManager& hotkeys, PointerBroadcaster& pointer, EscapeHandler& escape,
    PermissionFlows& permissions, const PendingCaptureTracker& pendingCaptures, ModeSurfaces& surfaces,
    ShellControls& shell, QObject* parent)
    : QObject(parent)
    , settings_(settings)
    , windows_(windows)
    , suppression_(suppression)
    , hotkeys_(hotkeys)
    , pointer_(pointer)
    , escape_(escape)
    , permissions_(permissions)
    , pendingCaptures_(pendingCaptures)
    , surfaces_(surfaces)
    , shell_(shell)
{
}

bool ModeController::hasZoomAccess()
{
    return permissions_.ensureScreenRecordingPermission(
        L::t(QStringLiteral("화면 기록 권한이 필요합니다"), QStringLiteral("Screen Recording permission required")),
        L::t(QStringLiteral("돋보기를 사용하려면 Quorlin이 화면을 읽을 수 있어야 합니다. X11 세션에서 Quorlin을 "
                            "실행해주세요."),
            QStringLiteral("To use Zoom, Quorlin must be able to read the screen. Run Quorlin in an X11 session.")));
}

void ModeController::toggleMode(OverlayMode target)
{
    const OverlayMode next = settings_.mode() == target ? OverlayMode::none : target;
    if (next == OverlayMode::none) {
        settings_.setMode(OverlayMode::none);
    } else if (next == OverlayMode::draw) {
        const bool wasMinimized = settings_.lectureToolsMinimized();
        surfaces_.moveDrawingToolsToMouseScreen();
        shell_.hideCapturePanel();
        settings_.setMode(OverlayMode::draw);
        if (wasMinimized) {
            settings_.setLectureToolsMinimized(false);
            applyLectureToolChromeState(OverlayMode::draw);
        }
    } else {
        shell_.hideCapturePanel();
        if (next == OverlayMode::zoom && !hasZoomAccess())
            return;
        settings_.setMode(next);
    }
    shell_.ensureStatusItemAttached();
    shell_.scheduleStatusItemReconciliation();
}

void ModeController::modeDidChange(OverlayMode mode)
{
    if (isReconcilingModeChange_)
        return;
    const bool refused = mode == OverlayMode::zoom && !hasZoomAccess();
    if (refused) {
        const OverlayMode fallback = lastAppliedMode_ == OverlayMode::zoom ? OverlayMode::none : lastAppliedMode_;
        isReconcilingModeChange_ = true;
        settings_.setMode(fallback);
        isReconcilingModeChange_ = false;
        // Falling back from zoom to none must also take the magnifier down: the windows follow
        // the mode the settings now hold.
        if (fallback != lastAppliedMode_) {
            lastAppliedMode_ = fallback;
            refreshDrawingInputRouting();
            applyMode(fallback);
        }
    } else {
        lastAppliedMode_ = mode;
        refreshDrawingInputRouting();
        applyMode(mode);
    }
    quorlinLog(QStringLiteral("Quorlin: mode applied mode=%1").arg(rawValue(lastAppliedMode_)));
    shell_.updateStatusIcon();
}

void ModeController::applyMode(OverlayMode mode)
{
    // 1. Leaving the presentation resets its live state.
    const bool showPresentation = mode == OverlayMode::presentation;
    if (!showPresentation) {
        if ((mode == OverlayMode::none || mode == OverlayMode::spotlight || mode == OverlayMode::zoom)
            && settings_.lectureToolsMinimized())
            settings_.setLectureToolsMinimized(false);
        if (settings_.presentationPointerEffect() != PresentationPointerEffect::none)
            settings_.setPresentationPointerEffect(PresentationPointerEffect::none);
        if (settings_.lecturePresentationActive())
            settings_.setLecturePresentationActive(false);
        surfaces_.setBackdropsPresentationOutput(false);
    }
    refreshDrawingInputRouting();
    applyDrawingWindowState(mode);
    surfaces_.applyLiveMirrorState(mode);

    if (!pointer_.isPresentationZoomActive()) {
        for (ZoomWindow* window : windows_.zoomWindows())
            window->setActive(false);
    }
    const bool keepSpotlight = pointer_.isPresentationSpotlightActive();
    for (OverlayWindow* window : windows_.overlayWindows()) {
        if (!keepSpotlight)
            window->setSpotlightActive(false);
        if (!suppression_.isSuppressed()) {
            WindowStacker::shared().orderFront(window);
        } else {
            window->clearVisuals();
            window->hide();
        }
    }

    surfaces_.applyPresentationModeState(showPresentation, mode);
    applyLectureToolChromeState(mode);
    surfaces_.applyLectureBackdropState(mode == OverlayMode::draw || mode == OverlayMode::presentation);
    hotkeys_.setCanvasDisplayID(0);
    if (settings_.isRecording())
        surfaces_.showRecordingHUD();
    updatePollingTimers(mode);
    surfaces_.applyPresentationPointerEffectState();
    if (!suppression_.isSuppressed())
        pointer_.broadcastOverlayCursor(pointer_.currentPointerLocation());

    if (mode == OverlayMode::draw) {
        focusDrawingInputWindow();
        QPointer<ModeController> self(this);
        auto again = [self] {
            if (self)
                self->focusDrawingInputWindow();
        };
        if (hooks.defer)
            hooks.defer(again);
        else
            QMetaObject::invokeMethod(this, again, Qt::QueuedConnection);
    } else {
        settings_.setBlackboardOverlayOpen(false);
        surfaces_.orderOutThumbnailOverlay();
    }
    applyAutomaticSession(mode);
    shell_.ensureStatusItemAttached();
    shell_.scheduleStatusItemReconciliation();
    emit modeApplied(mode);
}

void ModeController::applyAutomaticSession(OverlayMode mode)
{
    if (!settings_.autoRecordSession() || settings_.slideDeckLoader()->pageCount() < 1)
        return;
    SessionRecorder* recorder = settings_.sessionRecorder();
    const bool recording = hooks.isSessionRecording ? hooks.isSessionRecording() : recorder->isRecording();
    if (mode == OverlayMode::draw && !recording) {
        if (hooks.startAutomaticSession) {
            hooks.startAutomaticSession();
        } else {
            recorder->start();
            recorder->logTimerStarted();
        }
    } else if (mode != OverlayMode::draw && recording) {
        if (hooks.stopAutomaticSession)
            hooks.stopAutomaticSession();
        else
            recorder->stopAndSave();
    }
}

void ModeController::toggleKeyClickBundle()
{
    const bool granted = hooks.isAccessibilityGranted ? hooks.isAccessibilityGranted()
                                                      : PermissionService::shared().hasAccessibilityAccess();
    if (!granted) {
        permissions_.requestAccessibilityPermission(true);
        return;
    }
    const bool turnOn
        = !settings_.cursorHaloEnabled() && !settings_.clickEffectsEnabled() && !settings_.keyDisplayEnabled();
    settings_.setCursorHaloEnabled(turnOn);
    settings_.setClickEffectsEnabled(turnOn);
    settings_.setKeyDisplayEnabled(turnOn);
}

bool ModeController::isToolHotkeyPassthroughActive() const
{
    const OverlayMode mode = settings_.mode();
    return (mode == OverlayMode::draw || mode == OverlayMode::presentation) && settings_.mousePassThroughEnabled();
}

bool ModeController::isDrawingPointerPassthroughActive() const
{
    return settings_.mode() == OverlayMode::draw && settings_.mousePassThroughEnabled();
}

bool ModeController::exitModeAvailable() const
{
    return settings_.mode() != OverlayMode::none || settings_.lecturePresentationActive()
        || settings_.blackboardOverlayOpen() || pendingCaptures_.hasPendingPreparation();
}

void ModeController::refreshDrawingInputRouting()
{
    const OverlayMode mode = settings_.mode();
    hotkeys_.setPointerPassthroughActive(isToolHotkeyPassthroughActive());
    hotkeys_.setDrawModeActive(mode == OverlayMode::draw);
    hotkeys_.setPresentationModeActive(mode == OverlayMode::presentation);
    // Escape is kept from the other applications only while there is something for it to end.
    hotkeys_.setExitModeAvailable(exitModeAvailable());
}

std::optional<quint32> ModeController::drawingInputDisplay() const
{
    if (QScreen* screen = firstScreen(
            { surfaces_.selectedDrawingToolScreen(), surfaces_.controlScreen(), surfaces_.presenterScreen() }))
        return DisplayIdentity::displayID(screen);
    const QList<DrawingWindow*> drawing = windows_.drawingWindows();
    if (drawing.isEmpty())
        return std::nullopt;
    return PerDisplayWindowSet::displayIDOf(drawing.first());
}

std::optional<quint32> ModeController::drawingOutputDisplay() const
{
    if (settings_.mode() == OverlayMode::presentation && settings_.lecturePresentationActive()
        && settings_.presenterDisplayID() != settings_.controlDisplayID())
        return settings_.presenterDisplayID();
    return std::nullopt;
}

ModeController::DrawingWindowState ModeController::drawingWindowState(
    OverlayMode mode, std::optional<quint32> inputDisplay, std::optional<quint32> outputDisplay, quint32 windowDisplay)
{
    const bool isInput = inputDisplay && *inputDisplay == windowDisplay;
    const bool isOutput = outputDisplay && *outputDisplay == windowDisplay && !isInput;
    const bool presentationInput = mode == OverlayMode::presentation && isInput;
    DrawingWindowState state;
    state.active = mode == OverlayMode::draw || presentationInput || isOutput;
    state.receivesInput = mode == OverlayMode::draw || presentationInput;
    state.presentationOutput = isOutput;
    state.opacity = (mode == OverlayMode::presentation && !isInput && !isOutput) ? 0.0 : 1.0;
    return state;
}

void ModeController::applyDrawingWindowState(OverlayMode mode)
{
    const QList<DrawingWindow*> drawing = windows_.drawingWindows();
    if (drawing.isEmpty())
        return;
    const auto input = drawingInputDisplay();
    const auto output = drawingOutputDisplay();
    for (DrawingWindow* window : drawing) {
        const DrawingWindowState state
            = drawingWindowState(mode, input, output, PerDisplayWindowSet::displayIDOf(window));
        // On the presenter's own display the stage lies over the window and takes the pointer.
        window->setActive(state.active, state.receivesInput, state.presentationOutput,
            mode == OverlayMode::presentation && state.receivesInput);
        window->setWindowOpacity(state.opacity);
    }
}

void ModeController::applyDrawingToolbarState(bool show)
{
    if (!show) {
        drawingToolbarShown_ = false;
        surfaces_.showDrawingToolbar(false);
        return;
    }
    if (!surfaces_.selectedDrawingToolScreen())
        return;
    drawingToolbarShown_ = true;
    surfaces_.showDrawingToolbar(true);
}

void ModeController::applyDrawingUtilityBarState(bool show)
{
    if (!show) {
        drawingUtilityBarShown_ = false;
        surfaces_.showDrawingUtilityBar(false);
        if (settings_.isRecording())
            surfaces_.showRecordingHUD();
        return;
    }
    if (!surfaces_.selectedDrawingToolScreen())
        return;
    drawingUtilityBarShown_ = true;
    surfaces_.showDrawingUtilityBar(true);
}

void ModeController::applyLectureToolChromeState(OverlayMode mode)
{
    const bool draw = mode == OverlayMode::draw;
    applyDrawingToolbarState(draw && !settings_.lectureToolsMinimized() && !settings_.mousePassThroughEnabled());
    applyDrawingUtilityBarState(draw);
    surfaces_.setModeContextHotkeysInstalled(draw || mode == OverlayMode::presentation);
}

bool ModeController::drawingUtilityBarOwnsRecordingControls() const
{
    return settings_.mode() == OverlayMode::draw || drawingUtilityBarShown_;
}

DrawingWindow* ModeController::controlDrawingWindow() const
{
    const QList<DrawingWindow*> drawing = windows_.drawingWindows();
    if (drawing.isEmpty())
        return nullptr;
    if (QScreen* screen = firstScreen({ surfaces_.selectedDrawingToolScreen(), surfaces_.controlScreen() })) {
        if (DrawingWindow* window = windows_.drawingWindow(DisplayIdentity::displayID(screen)))
            return window;
    }
    return drawing.first();
}

void ModeController::focusDrawingInputWindow()
{
    if (settings_.mode() != OverlayMode::draw || isDrawingPointerPassthroughActive())
        return;
    DrawingWindow* window = controlDrawingWindow();
    if (!window)
        return;
    if (hooks.activateWindow)
        hooks.activateWindow(window);
    else
        WindowStacker::shared().giveKeyboardToToolSurface(window);
}

void ModeController::updatePollingTimers(OverlayMode mode)
{
    pointer_.updateZoomCursorPolling(mode);
    escape_.updateEscapeKeyPolling(mode);
    surfaces_.updatePresentationMouseModePolling();
}
