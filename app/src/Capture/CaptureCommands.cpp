#include "Capture/CaptureCommands.h"

#include "Capture/AreaCaptureCommand.h"
#include "Capture/AreaScreenshot.h"
#include "Capture/CaptureFileWindows.h"
#include "Capture/FullScreenshot.h"
#include "Capture/RecentCapturesRefresh.h"
#include "Capture/RegionSelectorPresenter.h"
#include "Capture/ScreenshotPostActions.h"
#include "Capture/ScrollCaptureCommand.h"
#include "Capture/SelectorBackgroundCapture.h"
#include "Capture/WindowScreenshot.h"
#include "Settings/AppSettings.h"

#include <QuorlinCaptureKit/Screenshot/ScreenshotManager.h>
#include <QuorlinCaptureKit/WindowPicker/WindowCapturePickerWindow.h>

#include <QTimer>

CaptureCommands::CaptureCommands(AppSettings& settings, PerDisplayWindowSet& windows,
    PointerOverlaySuppression& suppression, PendingCaptureTracker& pending, ScreenAccessCheck& screenAccess,
    StillCaptureEngine& engine, QObject* parent)
    : QObject(parent)
    , backgrounds_(std::make_unique<SelectorBackgroundCapture>())
    , selector_(std::make_unique<RegionSelectorPresenter>(pending, *backgrounds_))
    , recents_(std::make_unique<RecentCapturesRefresh>())
    , postActions_(std::make_unique<ScreenshotPostActions>(settings))
    , screenshot_(std::make_unique<AreaScreenshot>(settings, windows, suppression, pending, engine))
    , area_(std::make_unique<AreaCaptureCommand>(settings, suppression, *selector_, *screenshot_))
    , full_(std::make_unique<FullScreenshot>(settings, windows, suppression, *selector_, engine))
    , window_(std::make_unique<WindowScreenshot>(settings, screenAccess, engine))
    , files_(std::make_unique<CaptureFileWindows>(settings, settings))
    , scroll_(std::make_unique<ScrollCaptureCommand>(settings, suppression, *selector_, screenAccess))
{
    auto later = [this](double seconds, std::function<void()> fn) { schedule(seconds, std::move(fn)); };
    auto toast = [this](const QString& text) {
        if (hooks.showToast)
            hooks.showToast(text);
    };
    backgrounds_->hooks.schedule = later;
    recents_->hooks.schedule = later;
    postActions_->hooks.showToast = toast;

    AreaScreenshot::Hooks& shot = screenshot_->hooks;
    shot.schedule = later;
    shot.showToast = toast;
    shot.applyMode = [this](OverlayMode mode) {
        if (hooks.applyMode)
            hooks.applyMode(mode);
    };
    shot.orderOutToolWindows = [this] {
        if (hooks.orderOutToolWindows)
            hooks.orderOutToolWindows();
    };
    shot.refreshRecentCapturesNowAndSoon
        = [this](const std::optional<QUrl>& file) { recents_->refreshRecentCapturesNowAndSoon(file); };
    shot.applyScreenshotPostAction = [this](const QUrl& file) { postActions_->applyScreenshotPostAction(file); };

    auto hidePanel = [this] {
        if (hooks.hideCapturePanel)
            hooks.hideCapturePanel();
    };
    auto refresh = [this](const std::optional<QUrl>& file) { recents_->refreshRecentCapturesNowAndSoon(file); };
    auto postAction = [this](const QUrl& file) { postActions_->applyScreenshotPostAction(file); };
    postActions_->hooks.pinImage = [this](const QUrl& file) { files_->pinImage(file); };
    postActions_->hooks.openAnnotationEditor
        = [this](const QUrl& file, bool sourceIsTemporary) { files_->openAnnotationEditor(file, sourceIsTemporary); };

    FullScreenshot::Hooks& full = full_->hooks;
    full.schedule = later;
    full.showToast = toast;
    full.hideCapturePanel = hidePanel;
    full.applyMode = [this](OverlayMode mode) {
        if (hooks.applyMode)
            hooks.applyMode(mode);
    };
    full.refreshRecentCapturesNowAndSoon = refresh;
    full.applyScreenshotPostAction = postAction;
    full.capturePanelWindow = [this] { return hooks.capturePanelWindow ? hooks.capturePanelWindow() : nullptr; };
    full.statusItemScreen = [this] { return hooks.statusItemScreen ? hooks.statusItemScreen() : nullptr; };
    full.toolWindows = [this] { return hooks.toolWindows ? hooks.toolWindows() : QList<QWidget*>(); };
    full.countdownWindow = [this]() -> QWidget* { return screenshot_->countdownWindow(); };

    WindowScreenshot::Hooks& window = window_->hooks;
    window.hideCapturePanel = hidePanel;
    window.showToast = toast;
    window.selectedScreenshotScreen = [this] { return full_->selectedScreenshotScreen(); };
    window.refreshRecentCapturesNowAndSoon = refresh;
    window.applyScreenshotPostAction = postAction;

    files_->hooks.hideCapturePanel = hidePanel;
    files_->hooks.showToast = toast;
    files_->hooks.refreshRecentCaptures = [this] {
        if (recents_->hooks.refresh)
            recents_->hooks.refresh();
    };
    // The first picture of the screen and the first window picker are the slowest; make them
    // before the user asks for one.
    schedule(warmUpDelay, [] {
        ScreenshotManager::warmUp();
        WindowCapturePickerWindow::warmUp();
    });

    ScrollCaptureCommand::Hooks& scroll = scroll_->hooks;
    scroll.hideCapturePanel = hidePanel;
    scroll.showToast = toast;
    scroll.refreshRecentCapturesNowAndSoon = refresh;
    scroll.runOCR = [this](const QUrl& file) { postActions_->runOCR(file); };
    scroll.pinImage = [this](const QUrl& file) { postActions_->pinImage(file); };
    scroll.openAnnotationEditor
        = [this](const QUrl& file, bool temporary) { postActions_->openAnnotationEditor(file, temporary); };

    area_->hooks.showToast = toast;
    area_->hooks.hideCapturePanel = [this] {
        if (hooks.hideCapturePanel)
            hooks.hideCapturePanel();
        else
            AreaCaptureCommand::logMissingCapturePanel();
    };
}

CaptureCommands::~CaptureCommands() = default;

void CaptureCommands::captureScreenshotArea()
{
    area_->captureScreenshotArea();
}

void CaptureCommands::captureScreenshotFull()
{
    full_->captureScreenshotFull();
}

void CaptureCommands::captureScreenshotFullFromPanel()
{
    full_->captureScreenshotFullFromPanel();
}

void CaptureCommands::captureScreenshotWindowFromPanel()
{
    window_->captureScreenshotWindowFromPanel();
}

void CaptureCommands::captureScrollArea()
{
    scroll_->captureScrollArea();
}

QScreen* CaptureCommands::selectedScreenshotScreen()
{
    return full_->selectedScreenshotScreen();
}

QList<QWidget*> CaptureCommands::collectOverlayWindows() const
{
    return full_->collectOverlayWindows();
}

void CaptureCommands::runOCR(const QUrl& file)
{
    postActions_->runOCR(file);
}

void CaptureCommands::pinImage(const QUrl& file)
{
    files_->pinImage(file);
}

void CaptureCommands::openAnnotationEditor(const QUrl& file, bool sourceIsTemporary)
{
    files_->openAnnotationEditor(file, sourceIsTemporary);
}

void CaptureCommands::openTrim(const QUrl& file)
{
    files_->openTrim(file);
}

void CaptureCommands::schedule(double seconds, std::function<void()> fn)
{
    if (hooks.schedule)
        hooks.schedule(seconds, std::move(fn));
    else
        QTimer::singleShot(qRound(seconds * 1000), this, std::move(fn));
}
