#include "Capture/CaptureCommands.h"

#include "Capture/AreaCaptureCommand.h"
#include "Capture/AreaScreenshot.h"
#include "Capture/RecentCapturesRefresh.h"
#include "Capture/RegionSelectorPresenter.h"
#include "Capture/ScreenshotPostActions.h"
#include "Capture/SelectorBackgroundCapture.h"

#include <QuorlinCaptureKit/Screenshot/ScreenshotManager.h>

#include <QTimer>

CaptureCommands::CaptureCommands(AppSettings& settings, PerDisplayWindowSet& windows,
    PointerOverlaySuppression& suppression, PendingCaptureTracker& pending, QObject* parent)
    : QObject(parent)
    , backgrounds_(std::make_unique<SelectorBackgroundCapture>())
    , selector_(std::make_unique<RegionSelectorPresenter>(pending, *backgrounds_))
    , recents_(std::make_unique<RecentCapturesRefresh>())
    , postActions_(std::make_unique<ScreenshotPostActions>(settings))
    , screenshot_(std::make_unique<AreaScreenshot>(settings, windows, suppression, pending))
    , area_(std::make_unique<AreaCaptureCommand>(settings, suppression, *selector_, *screenshot_))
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

    // The first picture of the screen is the slowest; take it before the user asks for one.
    schedule(warmUpDelay, [] { ScreenshotManager::warmUp(); });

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

void CaptureCommands::schedule(double seconds, std::function<void()> fn)
{
    if (hooks.schedule)
        hooks.schedule(seconds, std::move(fn));
    else
        QTimer::singleShot(qRound(seconds * 1000), this, std::move(fn));
}
