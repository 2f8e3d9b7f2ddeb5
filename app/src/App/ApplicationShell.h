#pragma once

#include <QList>
#include <QObject>
#include <QRectF>

#include <memory>

#include "App/ModalRouting.h"
#include "CapturePanel/CapturePanelHost.h"
#include "Controller/ShellControls.h"
#include "StatusItem/StatusItemController.h"

class AppScheduler;
class AppSettings;
class AppSettingsCapturePanelSettings;
class QScreen;
class QWidget;
class RecentCapturesStore;
class UpdateChecker;

// The application's own surfaces that every family of tools reaches: the status item (tray icon or
// floating handle), the capture panel and the modal routing of alerts and file dialogs. The
// launch builds them; until then (and in a process that never launches) each call below does
// nothing or answers "none", which is what a tool sees while the surface is not on screen.
class ApplicationShell : public QObject, public ShellControls {
    Q_OBJECT
public:
    ApplicationShell(
        AppSettings& settings, UpdateChecker& updateChecker, AppScheduler& scheduler, QObject* parent = nullptr);
    ~ApplicationShell() override;

    // Built by the launch, in this order.
    void buildModalRouting(ModalRouting::Callbacks callbacks);
    void buildStatusItem(StatusItemController::Actions actions);
    void buildCapturePanel(CapturePanelHost::Commands commands, RecentCapturesStore& recents);

    StatusItemController* statusItem() const { return statusItem_.get(); }
    CapturePanelHost* capturePanelHost() const { return capturePanelHost_.get(); }
    ModalRouting* modalRouting() const { return modalRouting_.get(); }

    // The capture panel.
    void hideCapturePanel() override;
    // Shows it as its own button in the drawing control bar does (animated, at the handle).
    void showCapturePanel() override;
    QWidget* capturePanelWindow() const;

    // The status item.
    void setupMenuBar() override;
    void ensureStatusItemAttached() override;
    void scheduleStatusItemReconciliation() override;
    void updateStatusIcon() override;
    void updateRecordingTitle(bool paused);
    // The display the status item stands on (null when it has no place on screen).
    QScreen* statusItemScreen() const;
    // Where our own floating handle stands (none while the tray icon stands for the application).
    QList<QRectF> ownHandleFrames() const;

    // A short message in the application's accent, the one kind of toast the tools show.
    static void showToast(const QString& text);

private:
    AppSettings& settings_;
    UpdateChecker& updateChecker_;
    AppScheduler& scheduler_;
    std::unique_ptr<ModalRouting> modalRouting_;
    std::unique_ptr<StatusItemController> statusItem_;
    std::unique_ptr<AppSettingsCapturePanelSettings> panelSettings_;
    std::unique_ptr<CapturePanelHost> capturePanelHost_;
};
