#include "App/AppDelegate.h"

#include "App/ModalRouting.h"
#include "CapturePanel/AppSettingsCapturePanelSettings.h"
#include "CapturePanel/CapturePanelHost.h"
#include "Preferences/PreferencesWindowHost.h"
#include "Settings/AppSettings.h"
#include "StatusItem/StatusItemController.h"

#include <QuorlinCore/Feedback/TransientToast.h>
#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Tooltips/CapturePanelTooltipBridge.h>
#include <QuorlinCore/Update/UpdateChecker.h>
#include <QuorlinCore/Design/QuorlinBrandIcon.h>
#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinPlatform/Desktop/DesktopService.h>
#include <QuorlinPlatform/Power/SleepWatcher.h>
#include <QuorlinPlatform/Screens/DisplayService.h>

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

AppDelegate::AppDelegate(QObject* parent)
    : QObject(parent)
    , screenFrames_(&AppDelegate::currentScreenFrames)
    , settings_(std::make_unique<AppSettings>())
    , updateChecker_(std::make_unique<UpdateChecker>())
{
    showReadyBubble = [] {
        TransientToast::showQuorlinReady(L::t(QStringLiteral("Ready!"), QStringLiteral("Ready!"), QString()), nullptr,
                                         1.65, QuorlinReadyPlacement::corner);
    };
}

AppDelegate::~AppDelegate() = default;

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

    step(QStringLiteral("setupMenuBar"));
    StatusItemController::Actions actions;
    actions.quit = [this] { quitFromStatusMenu(); };
    actions.openPreferences = [this] { openPreferences(); };
    actions.checkForUpdates = [this] { updateChecker_->checkForUpdatesManual(); };
    actions.suppressHoverCards = [](double seconds) { CapturePanelTooltipBridge::suppressBriefly(seconds); };
    actions.toggleCapturePanel = [this](const QRect& anchor) {
        if (!capturePanelHost_)
            return;
        capturePanelHost_->toggleCapturePanel(anchor.isEmpty() ? std::nullopt : std::optional<QRect>(anchor));
    };
    statusItem_ = std::make_unique<StatusItemController>(actions);
    statusItem_->setupMenuBar();
    setupCapturePanelHost();

    step(QStringLiteral("recordScreenFrames"));
    lastScreenFrames_ = screenFrames_();

    step(QStringLiteral("rebuildWindows"));
    rebuildWindows();

    step(QStringLiteral("setupGlobalMouseMonitors"));
    step(QStringLiteral("setupEscapeKeyMonitors"));
    step(QStringLiteral("setupHotkeys"));
    step(QStringLiteral("setupBindings"));
    step(QStringLiteral("setupRecordingCallbacks"));
    step(QStringLiteral("startUpdateChecker"));
    updateChecker_->start();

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
    commands.openURL = [](const QUrl& url) { return DesktopService::shared().openUrl(url); };
    panelSettings_ = std::make_unique<AppSettingsCapturePanelSettings>(*settings_);
    capturePanelHost_ = std::make_unique<CapturePanelHost>(
        *panelSettings_, CapturePanelHost::statusItemOf(*statusItem_), std::move(commands), updateChecker_.get());
    capturePanelHost_->setScheduler([this](double seconds, std::function<void()> fn) { schedule(seconds, std::move(fn)); });
    connect(capturePanelHost_.get(), &CapturePanelHost::initialCapturePanelPresented, this,
        [this] { hasPresentedInitialCapturePanel = true; });
}

void AppDelegate::readyCheck()
{
    const bool panelVisible = isCapturePanelVisible
        ? isCapturePanelVisible()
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

void AppDelegate::applicationDidBecomeActive()
{
    if (statusItem_) {
        statusItem_->ensureStatusItemAttached();
        statusItem_->scheduleStatusItemReconciliation();
    }
}

void AppDelegate::systemDidWake()
{
    if (statusItem_)
        statusItem_->scheduleStatusItemReconciliation();
}

void AppDelegate::screensChanged()
{
    if (statusItem_)
        statusItem_->scheduleStatusItemReconciliation();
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
    ++rebuildCount_;
    quorlinLog(QStringLiteral("Quorlin: rebuildWindows screens=%1").arg(QGuiApplication::screens().size()));
}

void AppDelegate::openPreferences()
{
    if (!preferences_)
        preferences_ = std::make_unique<PreferencesWindowHost>();
    preferences_->open();
}

void AppDelegate::openFiles(const QStringList& files)
{
    for (const QString& file : files)
        quorlinLog(QStringLiteral("Quorlin: open file requested path=%1").arg(file));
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
    emit quitRequested();
    QCoreApplication::quit();
}

void AppDelegate::applicationWillTerminate()
{
    if (terminated_)
        return;
    terminated_ = true;
    step(QStringLiteral("invalidateWatchdogs"));
    if (statusItem_)
        statusItem_->stopStatusItemWatchdog();
    step(QStringLiteral("prepareMagnifiersForClose"));
    step(QStringLiteral("invalidateZoomCursorTimer"));
    step(QStringLiteral("stopRecordingTimer"));
    step(QStringLiteral("stopUpdateCheckerAndHotkeys"));
    updateChecker_->stop();
    step(QStringLiteral("removeEventMonitors"));
    if (capturePanelHost_)
        capturePanelHost_->removePanelDismissMonitor();
    step(QStringLiteral("uninstallSystemHotkeys"));
    step(QStringLiteral("removeObservers"));
    if (sleepWatcher_)
        sleepWatcher_->disconnect(this);
    disconnect(&DisplayService::shared(), nullptr, this, nullptr);
}
