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
#include "Drawing/DrawingCanvasCommands.h"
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
#include <QuorlinCore/Overlay/HaloWindow.h>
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

#include <cmath>
#include <utility>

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
    factories.overlay = [this, settingsObject](QScreen* screen) {
        return new OverlayWindow(
            screen, settingsObject, [this](QScreen* on) { return pictureUnderLiveTools(on); });
    };
    factories.drawing = [this, settingsObject](QScreen* screen) {
        auto* window
            = new DrawingWindow(screen, settingsObject, [this](QScreen* on) { return pictureUnderLiveTools(on); });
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
    modes_ = std::make_unique<ModeController>(settings_, *windows_, *suppression_, hotkeyManager_, *pointer_, *escape_,
        permissions_, pendingCaptures_, static_cast<ModeSurfaces&>(*this), shell_);
    tools_ = std::make_unique<DrawingToolDisplay>(settings_, *modes_);
    bindings_ = std::make_unique<SettingsBindings>(settings_, *modes_, *pointer_, *windows_, hotkeyManager_,
        permissions_, static_cast<SettingsSurfaces&>(*this), shell_);
    drawingChrome_ = std::make_unique<DrawingChromeHost>(settings_, *modes_, *tools_);
}

QPixmap LiveToolsStartup::pictureUnderLiveTools(QScreen* screen)
{
    if (!screen || !windows_)
        return {};
    if (!screenPictures_)
        screenPictures_ = DisplayFrameSource::create();
    if (!screenPictures_->canLeaveOutOwnWindows())
        return {};
    // Only the live tools' own surfaces are left out: a pinned picture, a bar or the lecture's
    // windows of ours beneath them are what the screen shows there.
    QSet<quint32> surfaces;
    const auto leaveOut = [&surfaces](const QWidget* window) {
        if (window && window->testAttribute(Qt::WA_WState_Created))
            surfaces.insert(quint32(window->winId()));
    };
    for (const OverlayWindow* overlay : windows_->overlayWindows()) {
        leaveOut(overlay);
        leaveOut(overlay->haloWindow());
    }
    for (const DrawingWindow* drawing : windows_->drawingWindows())
        leaveOut(drawing);
    for (const ZoomWindow* zoom : windows_->zoomWindows())
        leaveOut(zoom);
    DisplayFrameSource::Filter filter;
    filter.onlyLeftOutOwnWindows = surfaces;
    if (recordingKeepsLiveToolsAlone()) {
        // A recording runs that shows the lesson tools and leaves our other windows out: a
        // picture under the tools that held the HUD, the capture panel or a bar would bring them
        // into the video all the same, dimmed under the spotlight or beneath the ink. It holds
        // what the video holds beneath the tools: the lecture backdrops and the webcam overlay.
        filter.onlyLeftOutOwnWindows.reset();
        for (const QWidget* backdrop : windows_->lectureBackdrops()) {
            if (backdrop && backdrop->testAttribute(Qt::WA_WState_Created))
                filter.keptOwnWindows.insert(quint32(backdrop->winId()));
        }
        if (recording_) {
            for (const quint32 window : recording_->commands().windowsKeptInVideo())
                filter.keptOwnWindows.insert(window);
        }
    }
    // The source counts in the X server's pixels.
    const qreal ratio = screen->devicePixelRatio();
    const QRect geometry = screen->geometry();
    const QRect pixels(geometry.topLeft(), QSize(int(std::lround(geometry.width() * ratio)),
                                               int(std::lround(geometry.height() * ratio))));
    QPixmap picture = QPixmap::fromImage(screenPictures_->grab(pixels, QSize(), filter));
    picture.setDevicePixelRatio(ratio);
    return picture;
}

bool LiveToolsStartup::recordingKeepsLiveToolsAlone() const
{
    return settings_.isRecording() && !settings_.recordQuorlinUI() && settings_.recordLectureToolsInRecording();
}

void LiveToolsStartup::retakePicturesUnderLiveTools()
{
    if (!windows_)
        return;
    for (OverlayWindow* overlay : windows_->overlayWindows())
        overlay->retakeScreenPicture();
    for (DrawingWindow* drawing : windows_->drawingWindows())
        drawing->retakeScreenPicture();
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
    lecture_ = nullptr;
    recording_ = nullptr;
    hotkeys_ = nullptr;
    suppression_->onLifted = {};
    pendingCaptures_.onChanged = {};
    pendingCaptures_.showCancelledToast = {};
}

void LiveToolsStartup::wire(HotkeyStartup& hotkeys, RecordingStartup& recording, LectureStartup& lecture)
{
    lecture_ = &lecture;
    recording_ = &recording;
    hotkeys_ = &hotkeys;
    suppression_->onLifted = [this] { modes_->applyMode(settings_.mode()); };
    pendingCaptures_.showCancelledToast
        = [] { ApplicationShell::showToast(L::t(QStringLiteral("취소됨"), QStringLiteral("Cancelled"), QString())); };
    pendingCaptures_.onChanged = [this] { modes_->refreshDrawingInputRouting(); };
    // Escape is kept from the other applications only while it has something to end.
    connect(&settings_, &AppSettings::lecturePresentationActiveChanged, this,
        [this] { modes_->refreshDrawingInputRouting(); });
    // What the pictures beneath the live tools hold changes as a recording starts and ends (see
    // pictureUnderLiveTools).
    connect(&settings_, &AppSettings::isRecordingChanged, this, [this] { retakePicturesUnderLiveTools(); });
    // A presentation left while its audience display was away does not come back with it.
    connect(&settings_, &AppSettings::modeChanged, this, [this] {
        if (settings_.mode() != OverlayMode::presentation)
            resumesPresentingOnReturn_ = false;
    });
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
    pointer_->showsStandby = [&displays](const QScreen* screen) { return displays.showsStandbyOn(screen); };

    wireModes();
    wireBindings();
    wireDrawingChrome(recording, lecture);
}

void LiveToolsStartup::wireModes()
{
    modes_->hooks.defer = [this](std::function<void()> fn) { scheduler_.defer(std::move(fn)); };
}

QScreen* LiveToolsStartup::selectedDrawingToolScreen() const
{
    return tools_ ? tools_->selectedDrawingToolScreen() : nullptr;
}

void LiveToolsStartup::moveDrawingToolsToMouseScreen()
{
    if (tools_)
        tools_->moveDrawingToolsToMouseScreen();
}

void LiveToolsStartup::showDrawingToolbar(bool show)
{
    if (drawingChrome_)
        drawingChrome_->showDrawingToolbar(show);
}

void LiveToolsStartup::showDrawingUtilityBar(bool show)
{
    if (drawingChrome_)
        drawingChrome_->showDrawingUtilityBar(show);
}

QScreen* LiveToolsStartup::controlScreen() const
{
    return lecture_ ? lecture_->displays().controlScreen() : nullptr;
}

QScreen* LiveToolsStartup::presenterScreen() const
{
    return lecture_ ? lecture_->displays().presenterScreen() : nullptr;
}

void LiveToolsStartup::applyLectureBackdropState(bool show)
{
    if (lecture_)
        lecture_->displays().applyLectureBackdropState(show);
}

void LiveToolsStartup::setBackdropsPresentationOutput(bool output)
{
    if (lecture_)
        lecture_->displays().setBackdropsPresentationOutput(output);
}

void LiveToolsStartup::applyLiveMirrorState(OverlayMode mode)
{
    if (lecture_)
        lecture_->displays().applyLiveMirrorState(mode);
}

void LiveToolsStartup::applyPresentationPointerEffectState()
{
    if (lecture_)
        lecture_->displays().applyPresentationPointerEffectState();
}

void LiveToolsStartup::applyPresentationModeState(bool show, OverlayMode nextMode)
{
    if (lecture_)
        lecture_->presentation().applyPresentationModeState(show, nextMode);
}

void LiveToolsStartup::orderOutThumbnailOverlay()
{
    if (lecture_)
        lecture_->presentation().orderOutThumbnailOverlay();
}

void LiveToolsStartup::updatePresentationMouseModePolling()
{
    if (lecture_)
        lecture_->presentation().updatePresentationMouseModePolling();
}

void LiveToolsStartup::showRecordingHUD()
{
    if (recording_)
        recording_->commands().showRecordingHUD();
}

void LiveToolsStartup::setModeContextHotkeysInstalled(bool installed)
{
    if (!hotkeys_)
        return;
    SystemHotkeys& systemHotkeys = hotkeys_->systemHotkeys();
    if (installed)
        systemHotkeys.installModeContextHotkeys();
    else
        systemHotkeys.uninstallModeContextHotkeys();
    // The clear-all hot key is grabbed only while drawing.
    systemHotkeys.refreshGrabs();
}

void LiveToolsStartup::wireBindings()
{
    bindings_->hooks.defer = [this](std::function<void()> fn) { scheduler_.defer(std::move(fn)); };
}

int LiveToolsStartup::lectureDisplaySyncDepth() const
{
    return lecture_ ? lecture_->displays().lectureDisplaySyncDepth() : 0;
}

void LiveToolsStartup::handleLectureDisplayRoleChange()
{
    if (lecture_)
        lecture_->displays().handleLectureDisplayRoleChange();
}

void LiveToolsStartup::applyLectureBackdropState(bool show, std::optional<LectureTheme> themeOverride)
{
    if (lecture_)
        lecture_->displays().applyLectureBackdropState(show, themeOverride);
}

void LiveToolsStartup::refreshBackdropsForPageChange()
{
    if (lecture_)
        lecture_->displays().refreshBackdropsForPageChange();
}

void LiveToolsStartup::refreshPresentationOutputState()
{
    if (lecture_)
        lecture_->presentation().refreshPresentationOutputState();
}

void LiveToolsStartup::updatePresentationWindowMouseMode()
{
    if (lecture_)
        lecture_->presentation().updatePresentationWindowMouseMode();
}

void LiveToolsStartup::orderOutRecordingHUD()
{
    if (recording_)
        recording_->commands().orderOutRecordingHUD();
}

QScreen* LiveToolsStartup::activeRecordingScreen() const
{
    return recording_ ? recording_->commands().activeRecordingScreen() : nullptr;
}

void LiveToolsStartup::repositionDrawingTools()
{
    if (drawingChrome_)
        drawingChrome_->repositionDrawingTools();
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
    // The canvases (and the stage that holds one) are made again below: what is being drawn on
    // them stays on its page.
    DrawingCanvasCommands::shared().commitStrokesInProgress();

    // With one display left there is no audience display to present on. (The display list is
    // both the active and the online one here; an empty answer means it could not be read.)
    qsizetype displays = DisplayService::shared().displays().size();
    if (displays == 0)
        displays = screens.size();
    if (displays < 2 && settings_.lecturePresentationActive()) {
        resumesPresentingOnReturn_ = true;
        settings_.setLecturePresentationActive(false);
    }

    windows_->rebuild(screens);
    // The roles follow the displays (the presentation's own defaults while presenting).
    if (lecture_) {
        LectureDisplayController& lectureDisplays = lecture_->displays();
        lectureDisplays.setRebuildingWindows(true);
        lectureDisplays.resolveLectureDisplayRoles(settings_.mode() == OverlayMode::presentation);
        lectureDisplays.setRebuildingWindows(false);
    }
    // The audience display is back: the presentation goes on where it was, with the theme it has
    // (the standby screen is for before presenting starts).
    if (displays >= 2 && std::exchange(resumesPresentingOnReturn_, false)
        && settings_.mode() == OverlayMode::presentation
        && settings_.presenterDisplayID() != settings_.controlDisplayID() && !settings_.lecturePresentationActive())
        settings_.setLecturePresentationActive(true);
    modes_->applyMode(settings_.mode());
    shell_.ensureStatusItemAttached();
    isRebuildingWindows_ = false;
}
