#include "App/DesktopEvents.h"

#include "App/AppScheduler.h"
#include "App/ApplicationShell.h"
#include "App/LiveToolsStartup.h"
#include "Controller/PermissionFlows.h"
#include "Recording/RecordingCommands.h"

#include <QuorlinCore/Hotkeys/HotkeyManager.h>
#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinPlatform/Power/SleepWatcher.h>
#include <QuorlinPlatform/Screens/DisplayService.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

DesktopEvents::DesktopEvents(HotkeyManager& hotkeyManager, LiveToolsStartup& liveTools, RecordingCommands& recording,
    PermissionFlows& permissions, ApplicationShell& shell, AppScheduler& scheduler, QObject* parent)
    : QObject(parent)
    , hotkeyManager_(hotkeyManager)
    , liveTools_(liveTools)
    , recording_(recording)
    , permissions_(permissions)
    , shell_(shell)
    , scheduler_(scheduler)
{
}

DesktopEvents::~DesktopEvents() = default;

QList<QRect> DesktopEvents::currentScreenFrames()
{
    QList<QRect> frames;
    for (const QScreen* screen : QGuiApplication::screens())
        frames.append(screen->geometry());
    return frames;
}

void DesktopEvents::recordScreenFrames()
{
    lastScreenFrames_ = screenFrames_();
}

void DesktopEvents::installObservers()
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
    connect(sleepWatcher_.get(), &SleepWatcher::didWake, this, &DesktopEvents::systemDidWake);
}

void DesktopEvents::removeObservers()
{
    if (sleepWatcher_)
        sleepWatcher_->disconnect(this);
    disconnect(&DisplayService::shared(), nullptr, this, nullptr);
}

// Stops and starts the hot-key manager when its watch of the desktop's input is not running (its
// connection to the X server lost, or a start that failed).
void DesktopEvents::restartInputWatchIfUnhealthy()
{
    if (terminating_ || hotkeyManager_.isTapHealthy())
        return;
    quorlinLog(QStringLiteral("Quorlin: CGEventTap unhealthy → restart"));
    hotkeyManager_.restart();
}

void DesktopEvents::applicationDidBecomeActive()
{
    permissions_.applicationDidBecomeActive();
    shell_.ensureStatusItemAttached();
    shell_.scheduleStatusItemReconciliation();
    restartInputWatchIfUnhealthy();
}

void DesktopEvents::systemDidWake()
{
    shell_.scheduleStatusItemReconciliation();
}

void DesktopEvents::screensChanged()
{
    recording_.screensChanged();
    shell_.scheduleStatusItemReconciliation();
    // The input watch is checked here as at an activation: one that stopped (its connection to
    // the X server lost, or a start that failed) runs again.
    restartInputWatchIfUnhealthy();
    const QList<QRect> frames = screenFrames_();
    if (frames == lastScreenFrames_)
        return;
    lastScreenFrames_ = frames;
    if (isPresentingModalFileDialog_) {
        pendingScreensChangedReplay_ = true;
        return;
    }
    LiveToolsStartup& liveTools = liveTools_;
    scheduler_.defer([&liveTools] { liveTools.rebuildWindows(); });
}

void DesktopEvents::endModalState()
{
    isPresentingModalFileDialog_ = false;
    if (!pendingScreensChangedReplay_)
        return;
    pendingScreensChangedReplay_ = false;
    LiveToolsStartup& liveTools = liveTools_;
    scheduler_.defer([&liveTools] { liveTools.rebuildWindows(); });
}
