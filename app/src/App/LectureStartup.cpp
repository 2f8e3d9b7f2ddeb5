#include "App/LectureStartup.h"

#include "App/AppScheduler.h"
#include "App/ApplicationShell.h"
#include "App/LiveToolsStartup.h"
#include "App/ModalRouting.h"
#include "App/RecordingStartup.h"
#include "Controller/DrawingToolDisplay.h"
#include "Controller/ModeController.h"
#include "Controller/PerDisplayWindowSet.h"
#include "Controller/PermissionFlows.h"
#include "Controller/PointerBroadcaster.h"
#include "Drawing/DrawingChromeHost.h"
#include "Drawing/DrawingWindow.h"
#include "Lecture/LectureDisplayController.h"
#include "Lecture/PresentationController.h"
#include "Lecture/SlideDeckOpening.h"
#include "Presentation/PresentationChromeBodies.h"
#include "Recording/RecordingCommands.h"
#include "Settings/AppSettings.h"

#include <QuorlinCore/Feedback/TransientToast.h>
#include <QuorlinCore/Geometry/ScreenCoordinates.h>
#include <QuorlinCore/Windows/WindowStacker.h>
#include <QuorlinLectureKit/Displays/LiveMirrorWindow.h>

LectureStartup::LectureStartup(AppSettings& settings, LiveToolsStartup& liveTools, RecordingStartup& recording,
    PermissionFlows& permissions, ApplicationShell& shell, AppScheduler& scheduler, QObject* parent)
    : QObject(parent)
    , settings_(settings)
    , liveTools_(liveTools)
    , recording_(recording)
    , permissions_(permissions)
    , shell_(shell)
    , scheduler_(scheduler)
    , slideDecks_(std::make_unique<SlideDeckOpening>(settings))
    , displays_(std::make_unique<LectureDisplayController>(settings, liveTools.windows(), liveTools.modes(),
          liveTools.pointer(), permissions, std::make_shared<SoftwareLiveMirrorBackend>()))
    , presentation_(std::make_unique<PresentationController>(settings, liveTools.modes()))
{
}

LectureStartup::~LectureStartup()
{
    slideDecks_.reset();
    displays_.reset();
    presentation_.reset();
}

void LectureStartup::wire()
{
    wireSlideDecks();
    wireDisplays();
    wirePresentation();
}

void LectureStartup::wireSlideDecks()
{
    SlideDeckOpening::Hooks& hooks = slideDecks_->hooks;
    DrawingToolDisplay& tools = liveTools_.tools();
    hooks.moveDrawingToolsToMouseScreen = [&tools] { tools.moveDrawingToolsToMouseScreen(); };
    ModeController& modes = liveTools_.modes();
    hooks.applyMode = [&modes](OverlayMode mode) { modes.applyMode(mode); };
    PerDisplayWindowSet& windows = liveTools_.windows();
    hooks.drawingViews = [&windows] {
        QList<DrawingView*> views;
        for (DrawingWindow* window : windows.drawingWindows())
            views.append(window->drawingView());
        return views;
    };
    const auto defaultAlert = hooks.runFrontmostAlert;
    hooks.runFrontmostAlert = [this, defaultAlert](QMessageBox* alert, std::function<void()> done) {
        if (!shell_.modalRouting())
            return defaultAlert(alert, std::move(done));
        shell_.modalRouting()->runFrontmostAlert(alert, [done](int) { done(); });
    };
    hooks.beginExternalConverterPassthrough = [this](const QString& path) -> std::function<void()> {
        if (!shell_.modalRouting())
            return [] {};
        return shell_.modalRouting()->beginExternalSlideConverterDialogPassthrough(path);
    };
    PresentationController& presentation = *presentation_;
    hooks.refreshPresentationOutputState = [&presentation] { presentation.refreshPresentationOutputState(); };
    LectureDisplayController& displays = *displays_;
    hooks.controlScreen = [&displays] { return displays.controlScreen(); };
}

void LectureStartup::wireDisplays()
{
    LectureDisplayController::Hooks& hooks = displays_->hooks;
    ModeController& modes = liveTools_.modes();
    hooks.orderOutThumbnailOverlay = [&modes] {
        if (modes.hooks.orderOutThumbnailOverlay)
            modes.hooks.orderOutThumbnailOverlay();
    };
    RecordingCommands& recordingCommands = recording_.commands();
    hooks.showRecordingHUD = [&recordingCommands] { recordingCommands.showRecordingHUD(); };
    hooks.showToast = [](const QString& text) { ApplicationShell::showToast(text); };
    DrawingToolDisplay& tools = liveTools_.tools();
    hooks.selectedDrawingToolScreen = [&tools] { return tools.selectedDrawingToolScreen(); };
    DrawingChromeHost& drawingChrome = liveTools_.drawingChrome();
    hooks.placeToolBars = [&drawingChrome](QScreen* screen) { drawingChrome.placeDrawingTools(screen); };
    hooks.saveToolBarOrigins = [&drawingChrome] { drawingChrome.saveDrawingToolOrigins(); };
}

void LectureStartup::wirePresentation()
{
    PresentationController::Hooks& hooks = presentation_->hooks;
    LectureDisplayController& displays = *displays_;
    hooks.controlScreen = [&displays] { return displays.controlScreen(); };
    DrawingToolDisplay& tools = liveTools_.tools();
    hooks.preferredScreen = [&tools] { return tools.selectedDrawingToolScreen(); };
    hooks.onlineDisplayCount = [&displays] { return int(displays.onlineDisplayCount()); };
    PointerBroadcaster& pointer = liveTools_.pointer();
    hooks.pointerLocation = [&pointer] { return ScreenCoordinates::toQt(pointer.currentPointerLocation()); };
    hooks.resolveLectureDisplayRoles = [&displays](bool defaults) { displays.resolveLectureDisplayRoles(defaults); };
    hooks.backdrops = [&displays] { return displays.backdrops(); };
    hooks.applyLectureBackdropState = [&displays](bool show) { displays.applyLectureBackdropState(show); };
    hooks.applyLiveMirrorState = [&displays](OverlayMode mode) { displays.applyLiveMirrorState(mode); };
    hooks.hideCapturePanel = [this] { shell_.hideCapturePanel(); };
    hooks.showCapturePanel = [this] { shell_.showCapturePanel(); };
    RecordingCommands& recordingCommands = recording_.commands();
    hooks.toggleRecording = [&recordingCommands] { recordingCommands.toggleRecording(false); };
    hooks.togglePauseRecording = [&recordingCommands] {
        if (recordingCommands.recorder().isRecording())
            recordingCommands.togglePauseRecording();
    };
    SlideDeckOpening& slideDecks = *slideDecks_;
    hooks.openSlideDeck = [&slideDecks] { slideDecks.openSlideDeck(false, false); };
    // The panels' bodies: tool capsule and tray, right capsule, thumbnail strip, bottom bar.
    hooks.makeChromeContent = [this](PresentationChromeSlot slot, PresentationModeView& view) {
        return PresentationChromeBodies::make(slot, settings_, view);
    };
    hooks.moveDrawingToolsToMouseScreen = [&tools] { tools.moveDrawingToolsToMouseScreen(); };
    hooks.ensureStatusItemAttached = [this] { shell_.ensureStatusItemAttached(); };
    hooks.scheduleStatusItemReconciliation = [this] { shell_.scheduleStatusItemReconciliation(); };
    hooks.showToast = [](const QString& text) { ApplicationShell::showToast(text); };
    hooks.showAnnouncement
        = [](const QString& text, double seconds) { TransientToast::showQuorlinAnnouncement(text, nullptr, seconds); };
    hooks.activateWindow = [](QWidget* window) { WindowStacker::shared().activate(window); };
    hooks.defer = [this](std::function<void()> fn) { scheduler_.defer(std::move(fn)); };
}
