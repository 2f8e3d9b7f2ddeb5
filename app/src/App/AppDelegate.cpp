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

AppDelegate::AppDelegate(QObject* parent)
    : AppDelegate(Environment {}, parent)
{
}

AppDelegate::AppDelegate(Environment environment, QObject* parent)
    : QObject(parent)
    , settings_(std::make_unique<AppSettings>())
    , qtTranslations_(std::make_unique<QtStandardTranslations>())
    , productEdition_(currentQuorlinEdition())
    , hotkeyManager_(std::make_unique<HotkeyManager>(
          environment.makeInputMonitor ? environment.makeInputMonitor() : GlobalInputMonitor::create(),
          environment.hotkeyRegistry ? *environment.hotkeyRegistry : HotkeyRegistry::shared()))
    , screenFrames_(&AppDelegate::currentScreenFrames)
    , updateChecker_(std::make_unique<UpdateChecker>())
    , slidePanelPreferences_(std::make_unique<SlidePanelPreferences>(UserDefaults::standard()))
{
    qtTranslations_->apply(settings_->language());
    connect(settings_.get(), &AppSettings::languageChanged, this,
        [this](AppLanguage language) { qtTranslations_->apply(language); });
    showReadyBubble = [] {
        TransientToast::showQuorlinReady(L::t(QStringLiteral("준비 완료!"), QStringLiteral("Ready!"), QStringLiteral("រួចរាល់!")), nullptr,
            1.65, QuorlinReadyPlacement::corner);
    };
    makeLiveTools(environment.hotkeyRegistry ? *environment.hotkeyRegistry : HotkeyRegistry::shared());
}

AppDelegate::~AppDelegate()
{
    // The collaborators go before the objects they point at; nothing they left behind calls back.
    for (const QMetaObject::Connection& connection : std::as_const(hotkeyCallbacks_))
        disconnect(connection);
    hotkeyCallbacks_.clear();
    hotkeyManager_->setCommandAvailability({});
    suppression_->onLifted = {};
    pendingCaptures_.onChanged = {};
    pendingCaptures_.showCancelledToast = {};
    drawingChrome_.reset();
    voiceMemos_.reset();
    recording_.reset();
    slideDecks_.reset();
    lectureDisplays_.reset();
    captures_.reset();
    pendingCaptures_ = PendingCaptureTracker();
    bindings_.reset();
    systemHotkeys_.reset();
    commands_.reset();
    dispatcher_.reset();
    tools_.reset();
    modes_.reset();
    escape_.reset();
    pointer_.reset();
    suppression_.reset();
    windows_.reset();
}

void AppDelegate::makeLiveTools(HotkeyRegistry& registry)
{
    AppSettings* settings = settings_.get();
    PerDisplayWindowSet::Factories factories;
    factories.overlay = [settings](QScreen* screen) { return new OverlayWindow(screen, settings); };
    factories.drawing = [this, settings](QScreen* screen) {
        auto* window = new DrawingWindow(screen, settings);
        window->lectureBackdropPicture
            = [this](QScreen* on) { return lectureDisplays_ ? lectureDisplays_->backdropPicture(on) : QPixmap(); };
        return window;
    };
    factories.zoom = [settings](QScreen* screen) { return new ZoomWindow(screen, settings); };
    factories.backdrop = [settings](QScreen* screen) { return new LectureBackdropWindow(settings, screen); };
    windows_ = std::make_unique<PerDisplayWindowSet>(factories);
    suppression_ = std::make_unique<PointerOverlaySuppression>(*windows_);
    pointer_ = std::make_unique<PointerBroadcaster>(*settings_, *windows_, *suppression_);
    escape_ = std::make_unique<EscapeHandler>(*settings_, *suppression_, pendingCaptures_);
    // The access checks come first: zoom, every capture and every recording ask them before they start.
    permissions_ = std::make_unique<PermissionFlows>(*settings_);
    modes_ = std::make_unique<ModeController>(
        *settings_, *windows_, *suppression_, *hotkeyManager_, *pointer_, *escape_, *permissions_);
    tools_ = std::make_unique<DrawingToolDisplay>(*settings_, *modes_);
    captures_ = std::make_unique<CaptureCommands>(*settings_, *windows_, *suppression_, pendingCaptures_, *permissions_);
    microphoneCheck_ = std::make_unique<MicrophoneAccessCheck>();
    recording_ = std::make_unique<RecordingCommands>(*settings_, *windows_, *suppression_, pendingCaptures_,
        captures_->regionSelector(), *tools_, *modes_, *microphoneCheck_, *permissions_);
    commands_ = std::make_unique<HotkeyCommands>(*settings_, *modes_, *escape_, *tools_, *captures_, *recording_);
    dispatcher_ = std::make_unique<HotkeyDispatcher>(productEdition_, registry, *commands_);
    systemHotkeys_
        = std::make_unique<SystemHotkeys>(*settings_, *hotkeyManager_, registry, *dispatcher_, *modes_, *commands_);
    bindings_ = std::make_unique<SettingsBindings>(*settings_, *modes_, *pointer_, *windows_, *hotkeyManager_);
    voiceMemos_ = std::make_unique<VoiceMemoCommands>(*settings_);
    slideDecks_ = std::make_unique<SlideDeckOpening>(*settings_);
    windowCommands_ = std::make_unique<WindowCommands>(*settings_, *settings_);
    windowCommands_->hooks.hideCapturePanel = [this] {
        if (capturePanelHost_)
            capturePanelHost_->hideCapturePanel();
    };
    drawingChrome_ = std::make_unique<DrawingChromeHost>(*settings_, *modes_, *tools_);
    lectureDisplays_ = std::make_unique<LectureDisplayController>(
        *settings_, *windows_, *modes_, *pointer_, *permissions_, std::make_shared<SoftwareLiveMirrorBackend>());
    presentation_ = std::make_unique<PresentationController>(*settings_, *modes_);


    suppression_->onLifted = [this] { modes_->applyMode(settings_->mode()); };
    pendingCaptures_.showCancelledToast
        = [this] { showToast(L::t(QStringLiteral("취소됨"), QStringLiteral("Cancelled"), QString())); };
    pendingCaptures_.onChanged = [this] { modes_->refreshDrawingInputRouting(); };
    // Escape is kept from the other applications only while it has something to end.
    connect(settings_.get(), &AppSettings::lecturePresentationActiveChanged, this,
        [this] { modes_->refreshDrawingInputRouting(); });
    connect(settings_.get(), &AppSettings::blackboardOverlayOpenChanged, this,
        [this] { modes_->refreshDrawingInputRouting(); });

    escape_->applyDrawingWindowState = [this](OverlayMode mode) { modes_->applyDrawingWindowState(mode); };
    escape_->escapeKeyDown = [this] { return hotkeyManager_->isKeyDown(EscapeHandler::escapeKeyCode); };
    escape_->cleanupPresentationModeSurfaces = [this] { presentation_->cleanupPresentationModeSurfaces(true); };

    tools_->pointerLocation = [this] { return pointer_->currentPointerLocation(); };
    tools_->showToast = [this](const QString& text) { showToast(text); };

    wireModeHooks();
    wireCommandHooks();
    wireBindingHooks();
    wireCaptureHooks();
    wireRecordingHooks();
    wireSlideDeckHooks();
    wireDrawingChromeHooks();
    wireLectureDisplayHooks();
    wirePresentationHooks();
    wirePermissionHooks();
}

void AppDelegate::showToast(const QString& text)
{
    TransientToast::show(text, HotkeyCommands::toastAccent(), HotkeyCommands::toastDuration);
}

bool AppDelegate::ensureScreenRecordingPermission(const QString& message, const QString& information)
{
    return permissions_->ensureScreenRecordingPermission(message, information);
}

QList<QRect> AppDelegate::currentScreenFrames()
{
    QList<QRect> frames;
    for (const QScreen* screen : QGuiApplication::screens())
        frames.append(screen->geometry());
    return frames;
}

void AppDelegate::step(const QString& name)
{
    if (stepRecorder_)
        stepRecorder_(name);
}

void AppDelegate::schedule(double seconds, std::function<void()> fn)
{
    QPointer<AppDelegate> self(this);
    auto guarded = [self, fn = std::move(fn)] {
        if (self)
            fn();
    };
    if (scheduler_) {
        scheduler_(seconds, std::move(guarded));
        return;
    }
    QTimer::singleShot(static_cast<int>(seconds * 1000), this, std::move(guarded));
}

void AppDelegate::applicationDidFinishLaunching()
{
    if (launched_)
        return;
    launched_ = true;

    step(QStringLiteral("configureQuorlinModalRouting"));
    ModalRouting::Callbacks modalCallbacks;
    modalCallbacks.modalStateBegan = [this] { setPresentingModalFileDialog(true); };
    modalCallbacks.modalStateEnded = [this] { endModalState(); };
    modalRouting_ = std::make_unique<ModalRouting>(modalCallbacks);
    modalRouting_->configureQuorlinModalRouting();

    step(QStringLiteral("setApplicationIcon"));
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::setWindowIcon(QIcon(QPixmap::fromImage(QuorlinBrandIcon::image(256))));

    // X11 has no activation policy and no Accessibility trust to wait for: global input is read
    // through XInput2 without any grant, so both checks pass at once.
    step(QStringLiteral("applyActivationPolicyForCurrentPermissions"));
    step(QStringLiteral("checkAccessibility"));
    permissions_->checkAccessibilityAtLaunch();

    step(QStringLiteral("setupMenuBar"));
    StatusItemController::Actions actions;
    actions.quit = [this] { quitFromStatusMenu(); };
    actions.openPreferences = [this] { openPreferences(); };
    actions.checkForUpdates = [this] { updateChecker_->checkForUpdatesManual(); };
    actions.suppressHoverCards = [](double seconds) { CapturePanelTooltipBridge::suppressBriefly(seconds); };
    actions.isScreenRecording = [this] { return recording_->recorder().isRecording(); };
    actions.isScreenRecordingPaused = [this] { return recording_->recorder().isPaused(); };
    actions.togglePauseScreenRecording = [this] { recording_->togglePauseRecording(); };
    actions.stopScreenRecording = [this] { recording_->stopRecording(); };
    // The floating windows the menu would cover go while it is open (of those, the capture
    // panel is the one built so far).
    actions.collectObscuringWindows = [this] {
        QList<QWidget*> windows;
        if (capturePanelHost_ && capturePanelHost_->capturePanel())
            windows << capturePanelHost_->capturePanel();
        return windows;
    };
    actions.toggleCapturePanel = [this](const QRect& anchor) {
        if (!capturePanelHost_)
            return;
        capturePanelHost_->toggleCapturePanel(anchor.isEmpty() ? std::nullopt : std::optional<QRect>(anchor));
    };
    // No control opens the lecture windows, so the lecture editions offer them in this menu.
    if (supports(productEdition_, QuorlinFeatureFamily::lecture)) {
        // Each opens once the menu is gone from the screen: a window mapped while the menu still
        // holds the pointer is never managed by the window manager.
        actions.openSessionReplay = [this] { schedule(0.3, [this] { windowCommands_->openSessionReplay(); }); };
        actions.toggleLiveShareWindow = [this] { schedule(0.3, [this] { windowCommands_->toggleLiveShareWindow(); }); };
        actions.openWebPresentation
            = [this] { schedule(0.3, [this] { windowCommands_->openWebPresentationFromPanel(); }); };
    }
    statusItem_ = std::make_unique<StatusItemController>(actions);
    statusItem_->setupMenuBar();
    setupCapturePanelHost();

    step(QStringLiteral("recordScreenFrames"));
    lastScreenFrames_ = screenFrames_();

    step(QStringLiteral("rebuildWindows"));
    rebuildWindows();

    step(QStringLiteral("setupGlobalMouseMonitors"));
    pointer_->setupGlobalMouseMonitors(*hotkeyManager_);
    step(QStringLiteral("setupEscapeKeyMonitors"));
    escape_->setupEscapeKeyMonitors(*hotkeyManager_);
    step(QStringLiteral("setupHotkeys"));
    setupHotkeys();
    step(QStringLiteral("setupBindings"));
    bindings_->setupBindings();
    step(QStringLiteral("setupRecordingCallbacks"));
    // The recorder's callbacks are installed with the recording commands; its keys are grabbed now.
    systemHotkeys_->refreshGrabs();
    step(QStringLiteral("startUpdateChecker"));
    updateChecker_->start();

    step(QStringLiteral("recoverUnfinishedSessions"));
    const std::optional<QUrl> sessionFolder = settings_->sessionStorageURL();
    (new UnfinishedSessionRecovery(
         sessionFolder ? std::optional(sessionFolder->toLocalFile()) : std::nullopt,
         [this](const QString& text) { showToast(text); }, this))
        ->start();

    step(QStringLiteral("scheduleReadyCheck"));
    schedule(4.2, [this] { readyCheck(); });

    step(QStringLiteral("installObservers"));
    installObservers();

    step(QStringLiteral("scheduleInitialCapturePanelPresentation"));
    capturePanelHost_->scheduleInitialCapturePanelPresentation();

    step(QStringLiteral("startStatusItemWatchdog"));
    statusItem_->startStatusItemWatchdog();
}

void AppDelegate::setupCapturePanelHost()
{
    // The panel's commands arrive here as the subsystems behind them are built; until then each of
    // its buttons logs that its command is not there.
    CapturePanelHost::Commands commands;
    commands.openPreferences = [this] {
        capturePanelHost_->hideCapturePanel();
        openPreferences();
    };
    commands.terminate = [this] { quitFromStatusMenu(); };
    commands.openFieldPermissionSetup = [this] { permissions_->openFieldPermissionSetup(); };
    commands.toggleMode = [this](OverlayMode mode) { modes_->toggleMode(mode); };
    commands.toggleKeyClickBundle = [this] { modes_->toggleKeyClickBundle(); };
    commands.captureScreenshotArea = [this] { captures_->captureScreenshotArea(); };
    commands.captureScreenshotFullFromPanel = [this] { captures_->captureScreenshotFullFromPanel(); };
    commands.captureScreenshotWindowFromPanel = [this] { captures_->captureScreenshotWindowFromPanel(); };
    commands.captureScrollArea = [this] { captures_->captureScrollArea(); };
    commands.runOCR = [this](const QString& path) { captures_->runOCR(QUrl::fromLocalFile(path)); };
    commands.pinImage = [this](const QString& path) { captures_->pinImage(QUrl::fromLocalFile(path)); };
    commands.openTrim = [this](const QString& path) { captures_->openTrim(QUrl::fromLocalFile(path)); };
    commands.openAnnotationEditor = [this](const QString& path, bool sourceIsTemporary) {
        captures_->openAnnotationEditor(QUrl::fromLocalFile(path), sourceIsTemporary);
    };
    commands.toggleRecording = [this](bool chooseScreen) { recording_->toggleRecording(chooseScreen); };
    commands.togglePauseScreenRecording = [this] { recording_->togglePauseRecording(); };
    commands.toggleVoiceRecordingFromPanel = [this] { voiceMemos_->toggleVoiceRecordingFromPanel(); };
    commands.togglePauseVoiceRecordingFromPanel = [this] { voiceMemos_->togglePauseVoiceRecordingFromPanel(); };
    commands.openURL = [](const QUrl& url) { return DesktopService::shared().openUrl(url); };
    recents_ = std::make_unique<RecentCapturesStore>();
    RecentCapturesStore* recents = recents_.get();
    captures_->recentCaptures().hooks.noteSavedCapture = [recents](const QUrl& url) { recents->noteSavedCapture(url); };
    captures_->recentCaptures().hooks.refresh = [recents] { recents->refresh(); };
    commands.refreshRecents = [recents] { recents->refresh(); };
    commands.openSlideDeck = [this](bool startDrawingMode, bool startPresentation) {
        slideDecks_->openSlideDeck(startDrawingMode, startPresentation);
    };
    commands.toggleLecturePresentationFromPanel = [this] { presentation_->toggleLecturePresentationFromPanel(); };
    commands.toggleLiveShareWindow = [this] { windowCommands_->toggleLiveShareWindow(); };
    commands.openWebPresentationFromPanel = [this] { windowCommands_->openWebPresentationFromPanel(); };
    panelSettings_ = std::make_unique<AppSettingsCapturePanelSettings>(*settings_);
    capturePanelHost_ = std::make_unique<CapturePanelHost>(
        *panelSettings_, CapturePanelHost::statusItemOf(*statusItem_), std::move(commands), updateChecker_.get());
    capturePanelHost_->setScheduler(
        [this](double seconds, std::function<void()> fn) { schedule(seconds, std::move(fn)); });
    capturePanelHost_->setRecentCaptures(recents);
    // The mascot's eyes follow the pointer across the whole desktop.
    connect(hotkeyManager_.get(), &HotkeyManager::mouseMove, &LogoPointerFeed::shared(),
        [](const QPointF& point) { LogoPointerFeed::shared().post(ScreenCoordinates::toQt(point)); });
    connect(capturePanelHost_.get(), &CapturePanelHost::initialCapturePanelPresented, this,
        [this] { hasPresentedInitialCapturePanel = true; });
}

void AppDelegate::readyCheck()
{
    const bool panelVisible = isCapturePanelVisible ? isCapturePanelVisible()
                                                    : capturePanelHost_ && capturePanelHost_->isCapturePanelVisible();
    if (hasPresentedInitialCapturePanel || panelVisible)
        return;
    if (showReadyBubble)
        showReadyBubble();
}

void AppDelegate::installObservers()
{
    // Display changes arrive from Qt (screens added, removed, moved) and from the display service
    // (RandR); many notifications in one turn of the event loop make one screensChanged().
    auto queueScreensChanged = [this] {
        if (screensChangedQueued_)
            return;
        screensChangedQueued_ = true;
        QTimer::singleShot(0, this, [this] {
            screensChangedQueued_ = false;
            screensChanged();
        });
    };
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        auto watchScreen = [this, queueScreensChanged](QScreen* screen) {
            connect(screen, &QScreen::geometryChanged, this, queueScreensChanged);
        };
        for (QScreen* screen : QGuiApplication::screens())
            watchScreen(screen);
        connect(app, &QGuiApplication::screenAdded, this, [watchScreen, queueScreensChanged](QScreen* screen) {
            watchScreen(screen);
            queueScreensChanged();
        });
        connect(app, &QGuiApplication::screenRemoved, this, queueScreensChanged);
        connect(app, &QGuiApplication::primaryScreenChanged, this, queueScreensChanged);
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                applicationDidBecomeActive();
        });
    }
    connect(&DisplayService::shared(), &DisplayService::displaysChanged, this, queueScreensChanged);

    sleepWatcher_ = SleepWatcher::create(this);
    connect(sleepWatcher_.get(), &SleepWatcher::didWake, this, &AppDelegate::systemDidWake);
}

namespace {

// Stops and starts the hot-key manager when its watch of the desktop's input is not running (its
// connection to the X server lost, or a start that failed).
void restartIfUnhealthy(HotkeyManager* manager, bool terminated)
{
    if (terminated || !manager || manager->isTapHealthy())
        return;
    quorlinLog(QStringLiteral("Quorlin: CGEventTap unhealthy → restart"));
    manager->restart();
}

} // namespace

void AppDelegate::applicationDidBecomeActive()
{
    permissions_->applicationDidBecomeActive();
    if (statusItem_) {
        statusItem_->ensureStatusItemAttached();
        statusItem_->scheduleStatusItemReconciliation();
    }
    restartIfUnhealthy(hotkeyManager_.get(), terminated_);
}

void AppDelegate::systemDidWake()
{
    if (statusItem_)
        statusItem_->scheduleStatusItemReconciliation();
}

void AppDelegate::screensChanged()
{
    recording_->screensChanged();
    if (statusItem_)
        statusItem_->scheduleStatusItemReconciliation();
    // The input watch is checked here as at an activation: one that stopped (its connection to
    // the X server lost, or a start that failed) runs again.
    restartIfUnhealthy(hotkeyManager_.get(), terminated_);
    const QList<QRect> frames = screenFrames_();
    if (frames == lastScreenFrames_)
        return;
    lastScreenFrames_ = frames;
    if (isPresentingModalFileDialog_) {
        pendingScreensChangedReplay_ = true;
        return;
    }
    schedule(0, [this] { rebuildWindows(); });
}

void AppDelegate::setPresentingModalFileDialog(bool presenting)
{
    isPresentingModalFileDialog_ = presenting;
}

void AppDelegate::endModalState()
{
    isPresentingModalFileDialog_ = false;
    if (!pendingScreensChangedReplay_)
        return;
    pendingScreensChangedReplay_ = false;
    schedule(0, [this] { rebuildWindows(); });
}

void AppDelegate::rebuildWindows()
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
    if (displays < 2 && settings_->lecturePresentationActive())
        settings_->setLecturePresentationActive(false);

    windows_->rebuild(screens);
    // The roles follow the displays (the presentation's own defaults while presenting).
    lectureDisplays_->setRebuildingWindows(true);
    lectureDisplays_->resolveLectureDisplayRoles(settings_->mode() == OverlayMode::presentation);
    lectureDisplays_->setRebuildingWindows(false);
    modes_->applyMode(settings_->mode());
    if (statusItem_)
        statusItem_->ensureStatusItemAttached();
    isRebuildingWindows_ = false;
}

void AppDelegate::setupHotkeys()
{
    BuiltInHotkeyActionID::registerBuiltInHotkeyActions(dispatcher_->registry(), productEdition_);
    systemHotkeys_->installCarbonModeHotkeys();
    systemHotkeys_->installModeHotkeyFallbackMonitors();

    for (const QMetaObject::Connection& connection : std::as_const(hotkeyCallbacks_))
        disconnect(connection);
    hotkeyCallbacks_.clear();
    HotkeyManager* manager = hotkeyManager_.get();
    hotkeyCallbacks_ << connect(manager, &HotkeyManager::hotkey, this,
        [this](const HotkeyCommand& command) { dispatcher_->dispatch(command); });
    hotkeyCallbacks_ << connect(manager, &HotkeyManager::keyPress, this, [this](const HotkeyKeyPress& press) {
        if (suppression_->isSuppressed())
            return;
        for (OverlayWindow* window : windows_->overlayWindows())
            window->displayKeyPress(press);
    });
    // The overlays follow the pointer through the broadcaster's own monitor (at the pixel's
    // centre); the magnifier from here.
    hotkeyCallbacks_ << connect(manager, &HotkeyManager::mouseMove, this, [this](const QPointF& point) {
        if (suppression_->isSuppressed())
            return;
        if (settings_->mode() == OverlayMode::zoom || pointer_->isPresentationZoomActive())
            pointer_->broadcastZoomCursor(point);
    });
    hotkeyCallbacks_ << connect(manager, &HotkeyManager::mouseClick, this,
        [this](bool isLeft, const QPointF& point) { pointer_->broadcastClick(isLeft, point); });
    // Keys whose commands this edition drops, or whose commands are not built yet, stay with the
    // other applications (set once every hook is wired).
    hotkeyManager_->setCommandAvailability([this](const HotkeyCommand& command) {
        return dispatcher_->hotkeyIsAvailableInCurrentEdition(command) && commands_->canRun(command);
    });
    modes_->refreshDrawingInputRouting();
    hotkeyManager_->start();
}

void AppDelegate::openPreferences()
{
    if (!preferences_) {
        preferences_ = std::make_unique<PreferencesWindowHost>(settings_.get());
        preferencesCommands_ = std::make_unique<PreferencesCommandHooks>();
        preferencesCommands_->swap = [this] { lectureDisplays_->swapLectureDisplayRoles(); };
        preferencesCommands_->saveToolPositions = [this] { lectureDisplays_->saveCurrentToolPositions(); };
        preferencesCommands_->resetToolPositionsHook = [this] { lectureDisplays_->resetToolPositions(); };
        preferencesCommands_->toggle = [this](bool choose) { recording_->toggleRecording(choose); };
        PreferencesServices services;
        services.commands = preferencesCommands_.get();
        services.hotkeys = hotkeyManager_.get();
        preferences_->setServices(services);
    }
    preferences_->open();
}

void AppDelegate::openFiles(const QStringList& files)
{
    // Session files go to the replay window; everything else is a slide deck.
    QStringList sessions;
    QStringList decks;
    for (const QString& file : files)
        (WindowCommands::isSessionFile(file) ? sessions : decks).append(file);
    if (!sessions.isEmpty() && windowCommands_)
        windowCommands_->openSessionFiles(sessions);
    if (!decks.isEmpty())
        slideDecks_->openFiles(decks);
}

void AppDelegate::applicationShouldHandleReopen()
{
    quorlinLog(QStringLiteral("Quorlin: reopen requested"));
    if (capturePanelHost_)
        capturePanelHost_->applicationShouldHandleReopen();
}

void AppDelegate::quitFromStatusMenu()
{
    quorlinLog(QStringLiteral("Quorlin: quit requested"));
    // A running recording is finished and reported before anything goes away.
    recording_->finishBeforeQuit();
    voiceMemos_->finishBeforeQuit();
    permissions_->prepareForQuit();
    emit quitRequested();
    QCoreApplication::quit();
}

void AppDelegate::applicationWillTerminate()
{
    if (terminated_)
        return;
    terminated_ = true;
    // A lecture session being recorded is saved before anything else goes away.
    step(QStringLiteral("saveLectureSession"));
    settings_->sessionRecorder()->stopAndSave();
    step(QStringLiteral("invalidateWatchdogs"));
    if (statusItem_)
        statusItem_->stopStatusItemWatchdog();
    step(QStringLiteral("prepareMagnifiersForClose"));
    for (ZoomWindow* window : windows_->zoomWindows())
        window->prepareForClose();
    step(QStringLiteral("invalidateZoomCursorTimer"));
    pointer_->stopZoomCursorPolling();
    step(QStringLiteral("stopRecordingTimer"));
    recording_->finishBeforeQuit();
    voiceMemos_->finishBeforeQuit();
    permissions_->prepareForQuit();
    step(QStringLiteral("stopUpdateCheckerAndHotkeys"));
    updateChecker_->stop();
    hotkeyManager_->stop();
    step(QStringLiteral("removeEventMonitors"));
    pointer_->removeMonitors();
    escape_->removeMonitors();
    systemHotkeys_->removeMonitors();
    step(QStringLiteral("uninstallSystemHotkeys"));
    systemHotkeys_->uninstallCarbonModeHotkeys();
    if (capturePanelHost_)
        capturePanelHost_->removePanelDismissMonitor();
    step(QStringLiteral("removeObservers"));
    if (sleepWatcher_)
        sleepWatcher_->disconnect(this);
    disconnect(&DisplayService::shared(), nullptr, this, nullptr);
}
