#include "App/ApplicationShell.h"

#include "App/AppScheduler.h"
#include "CapturePanel/AppSettingsCapturePanelSettings.h"
#include "Controller/HotkeyCommands.h"
#include "Settings/AppSettings.h"
#include "StatusItem/StatusHandle.h"

#include <QuorlinCaptureKit/Recents/RecentCapturesStore.h>
#include <QuorlinCore/Feedback/TransientToast.h>
#include <QuorlinCore/Update/UpdateChecker.h>

#include <QGuiApplication>
#include <QScreen>

ApplicationShell::ApplicationShell(
    AppSettings& settings, UpdateChecker& updateChecker, AppScheduler& scheduler, QObject* parent)
    : QObject(parent)
    , settings_(settings)
    , updateChecker_(updateChecker)
    , scheduler_(scheduler)
{
}

ApplicationShell::~ApplicationShell() = default;

void ApplicationShell::buildModalRouting(ModalRouting::Callbacks callbacks)
{
    modalRouting_ = std::make_unique<ModalRouting>(std::move(callbacks));
    modalRouting_->configureQuorlinModalRouting();
}

void ApplicationShell::buildStatusItem(StatusItemController::Actions actions)
{
    statusItem_ = std::make_unique<StatusItemController>(std::move(actions));
    statusItem_->setupMenuBar();
}

void ApplicationShell::buildCapturePanel(CapturePanelHost::Commands commands, RecentCapturesStore& recents)
{
    panelSettings_ = std::make_unique<AppSettingsCapturePanelSettings>(settings_);
    capturePanelHost_ = std::make_unique<CapturePanelHost>(
        *panelSettings_, CapturePanelHost::statusItemOf(*statusItem_), std::move(commands), &updateChecker_);
    capturePanelHost_->setScheduler(scheduler_.asFunction());
    capturePanelHost_->setRecentCaptures(&recents);
}

void ApplicationShell::hideCapturePanel()
{
    if (capturePanelHost_)
        capturePanelHost_->hideCapturePanel();
}

void ApplicationShell::showCapturePanel()
{
    if (capturePanelHost_)
        capturePanelHost_->showCapturePanel(true, true, std::nullopt);
}

QWidget* ApplicationShell::capturePanelWindow() const
{
    return capturePanelHost_ ? capturePanelHost_->capturePanel() : nullptr;
}

void ApplicationShell::setupMenuBar()
{
    if (statusItem_)
        statusItem_->setupMenuBar();
}

void ApplicationShell::ensureStatusItemAttached()
{
    if (statusItem_)
        statusItem_->ensureStatusItemAttached();
}

void ApplicationShell::scheduleStatusItemReconciliation()
{
    if (statusItem_)
        statusItem_->scheduleStatusItemReconciliation();
}

void ApplicationShell::updateStatusIcon()
{
    if (statusItem_)
        statusItem_->updateStatusIcon();
}

void ApplicationShell::updateRecordingTitle(bool paused)
{
    if (statusItem_)
        statusItem_->updateRecordingTitle(settings_.recordingStartDate(), paused);
}

QScreen* ApplicationShell::statusItemScreen() const
{
    const QRect handle = statusItem_ ? statusItem_->statusItemAnchorRect() : QRect();
    return handle.isEmpty() ? nullptr : QGuiApplication::screenAt(handle.center());
}

QList<QRectF> ApplicationShell::ownHandleFrames() const
{
    QList<QRectF> frames;
    StatusHandle* handle = statusItem_ ? statusItem_->handle() : nullptr;
    if (handle && handle->isAttached() && handle->kind() == QStringLiteral("handle"))
        frames.append(QRectF(handle->anchorRect()));
    return frames;
}

void ApplicationShell::showToast(const QString& text)
{
    TransientToast::show(text, HotkeyCommands::toastAccent(), HotkeyCommands::toastDuration);
}
