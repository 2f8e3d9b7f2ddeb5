#include "App/CaptureStartup.h"

#include "App/AppScheduler.h"
#include "App/ApplicationShell.h"
#include "App/LectureStartup.h"
#include "App/LiveToolsStartup.h"
#include "App/RecordingStartup.h"
#include "Capture/AreaCaptureCommand.h"
#include "Capture/CaptureCommands.h"
#include "Capture/RecentCapturesRefresh.h"
#include "Capture/ScreenshotEngine.h"
#include "Controller/ModeController.h"
#include "Controller/PermissionFlows.h"
#include "Drawing/DrawingChromeHost.h"
#include "Drawing/Toolbar/DrawingToolbarWindow.h"
#include "Drawing/UtilityBar/DrawingUtilityBarWindow.h"
#include "Lecture/PresentationController.h"
#include "Presentation/PresentationChromeWindow.h"
#include "Presentation/PresentationModeWindow.h"
#include "Recording/RecordingCommands.h"

#include <QuorlinCaptureKit/Recents/RecentCapturesStore.h>
#include <QuorlinLectureKit/Overview/ThumbnailOverlayWindow.h>
#include <QuorlinRecordingKit/Border/RecordingRegionBorderWindow.h>
#include <QuorlinRecordingKit/HUD/RecordingHUDWindow.h>

#include <QPointer>

CaptureStartup::CaptureStartup(AppSettings& settings, LiveToolsStartup& liveTools, PermissionFlows& permissions,
    ApplicationShell& shell, AppScheduler& scheduler, QObject* parent)
    : QObject(parent)
    , liveTools_(liveTools)
    , shell_(shell)
    , scheduler_(scheduler)
    , engine_(std::make_unique<ScreenshotEngine>())
    , captures_(std::make_unique<CaptureCommands>(settings, liveTools.windows(), liveTools.suppression(),
          liveTools.pendingCaptures(), permissions, *engine_))
    , recents_(std::make_unique<RecentCapturesStore>())
{
}

CaptureStartup::~CaptureStartup()
{
    captures_.reset();
    recents_.reset();
}

void CaptureStartup::wire(RecordingStartup& recording, LectureStartup& lecture)
{
    RecentCapturesStore* recents = recents_.get();
    captures_->recentCaptures().hooks.noteSavedCapture = [recents](const QUrl& url) { recents->noteSavedCapture(url); };
    captures_->recentCaptures().hooks.refresh = [recents] { recents->refresh(); };

    RecordingCommands& recordingCommands = recording.commands();
    recents->setUnfinished([commands = QPointer<RecordingCommands>(&recordingCommands)](
                               const QString& path) { return commands && commands->isUnfinishedRecording(path); });
    captures_->areaCapture().hooks.startRegionRecording = [&recordingCommands](QScreen* screen, const QRectF& region) {
        recordingCommands.startRegionRecording(screen, region);
    };

    CaptureCommands::Hooks& hooks = captures_->hooks;
    hooks.schedule = scheduler_.asFunction();
    ModeController& modes = liveTools_.modes();
    hooks.applyMode = [&modes](OverlayMode mode) { modes.applyMode(mode); };
    hooks.showToast = [](const QString& text) { ApplicationShell::showToast(text); };
    hooks.hideCapturePanel = [this] { shell_.hideCapturePanel(); };
    PresentationController& presentation = lecture.presentation();
    DrawingChromeHost& drawingChrome = liveTools_.drawingChrome();
    hooks.orderOutToolWindows = [&drawingChrome, &presentation, &recordingCommands] {
        // The recording HUD joins with the recorder.
        drawingChrome.showDrawingToolbar(false);
        drawingChrome.showDrawingUtilityBar(false);
        presentation.orderOutThumbnailOverlay();
        recordingCommands.orderOutRecordingHUD();
    };
    hooks.capturePanelWindow = [this] { return shell_.capturePanelWindow(); };
    // Hidden for a full-display capture, in this order, after the capture panel.
    hooks.toolWindows = [&presentation, &drawingChrome, &recordingCommands] {
        QList<QWidget*> windows;
        windows.append(presentation.presentationModeWindow());
        for (PresentationChromeWindow* chrome : presentation.chromeWindows())
            windows.append(chrome);
        windows.append(drawingChrome.toolbarWindow());
        windows.append(drawingChrome.utilityBarWindow());
        windows.append(recordingCommands.hudWindow());
        windows.append(recordingCommands.borderWindow());
        windows.append(presentation.thumbnailOverlayWindow());
        windows.removeAll(nullptr);
        return windows;
    };
    hooks.statusItemScreen = [this] { return shell_.statusItemScreen(); };
}
