#include "App/AppDelegate.h"

#include "App/ApplicationShell.h"
#include "App/ApplicationTeardown.h"
#include "App/CaptureStartup.h"
#include "App/DesktopEvents.h"
#include "App/HotkeyStartup.h"
#include "App/LectureStartup.h"
#include "App/LiveToolsStartup.h"
#include "App/RecordingStartup.h"
#include "App/ReplayStartup.h"
#include "Controller/PermissionFlows.h"
#include "Lecture/SlideDeckOpening.h"
#include "Lecture/WindowCommands.h"
#include "Settings/AppSettings.h"

#include <QuorlinCore/Defaults/UserDefaults.h>
#include <QuorlinCore/Hotkeys/HotkeyManager.h>
#include <QuorlinCore/Hotkeys/HotkeyRegistry.h>
#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinCore/Update/UpdateChecker.h>
#include <QuorlinLectureKit/SlidePanel/SlidePanelPreferences.h>
#include <QuorlinPlatform/Input/GlobalInputMonitor.h>

namespace {

// Qt's own texts in the interface language from the first window on.
std::unique_ptr<QtStandardTranslations> translationsFor(const AppSettings& settings)
{
    auto translations = std::make_unique<QtStandardTranslations>();
    translations->apply(settings.language());
    return translations;
}

} // namespace

AppDelegate::AppDelegate(QObject* parent)
    : AppDelegate(Environment {}, parent)
{
}

AppDelegate::AppDelegate(Environment environment, QObject* parent)
    : QObject(parent)
    , settings_(std::make_unique<AppSettings>())
    , qtTranslations_(translationsFor(*settings_))
    , productEdition_(currentQuorlinEdition())
    , hotkeyManager_(std::make_unique<HotkeyManager>(
          environment.makeInputMonitor ? environment.makeInputMonitor() : GlobalInputMonitor::create(),
          environment.hotkeyRegistry ? *environment.hotkeyRegistry : HotkeyRegistry::shared()))
    , updateChecker_(std::make_unique<UpdateChecker>())
    , slidePanelPreferences_(std::make_unique<SlidePanelPreferences>(UserDefaults::standard()))
    , scheduler_(std::make_unique<AppScheduler>())
    , shell_(std::make_unique<ApplicationShell>(*settings_, *updateChecker_, *scheduler_))
    // The access checks come first: every capture and recording asks them before it starts.
    , permissions_(std::make_unique<PermissionFlows>(*settings_, *shell_))
    , liveTools_(std::make_unique<LiveToolsStartup>(*settings_, *hotkeyManager_, *permissions_, *shell_, *scheduler_))
    , capture_(std::make_unique<CaptureStartup>(*settings_, *liveTools_, *permissions_, *shell_, *scheduler_))
    , recording_(
          std::make_unique<RecordingStartup>(*settings_, *liveTools_, *capture_, *permissions_, *shell_, *scheduler_))
    , lecture_(
          std::make_unique<LectureStartup>(*settings_, *liveTools_, *recording_, *permissions_, *shell_, *scheduler_))
    , hotkeys_(std::make_unique<HotkeyStartup>(*settings_, productEdition_,
          environment.hotkeyRegistry ? *environment.hotkeyRegistry : HotkeyRegistry::shared(), *hotkeyManager_,
          *liveTools_, *capture_, *recording_, *lecture_, *scheduler_))
    , replay_(std::make_unique<ReplayStartup>(*settings_, *shell_))
    , desktop_(std::make_unique<DesktopEvents>(
          *hotkeyManager_, *liveTools_, recording_->commands(), *permissions_, *shell_, *scheduler_))
    , teardown_(std::make_unique<ApplicationTeardown>(*settings_, *hotkeyManager_, *updateChecker_, *shell_, *desktop_,
          *permissions_, *liveTools_, *recording_, *hotkeys_, *replay_))
    , launch_(std::make_unique<ApplicationLaunch>(*settings_, productEdition_, *hotkeyManager_, *updateChecker_,
          *scheduler_, *shell_, *desktop_, *permissions_, *liveTools_, *capture_, *recording_, *hotkeys_, *lecture_,
          *replay_, *teardown_))
{
    connect(settings_.get(), &AppSettings::languageChanged, this,
        [this](AppLanguage language) { qtTranslations_->apply(language); });
    // Each family is connected to the families built after it.
    liveTools_->wire(*hotkeys_, *recording_, *lecture_);
    capture_->wire(*recording_, *lecture_);
    recording_->wire(*hotkeyManager_, *hotkeys_);
    lecture_->wire();
    connect(teardown_.get(), &ApplicationTeardown::quitRequested, this, &AppDelegate::quitRequested);
}

AppDelegate::~AppDelegate()
{
    // Nothing the families leave behind as they go calls back into them; then they go in the
    // reverse of the order they were built, each before the objects it points at.
    hotkeys_->stopCallbacks();
    liveTools_->stopCallbacks();
    launch_.reset();
    teardown_.reset();
    desktop_.reset();
    replay_.reset();
    hotkeys_.reset();
    lecture_.reset();
    recording_.reset();
    capture_.reset();
    liveTools_.reset();
    permissions_.reset();
}

void AppDelegate::applicationDidFinishLaunching()
{
    launch_->run();
}

void AppDelegate::applicationWillTerminate()
{
    teardown_->run();
}

void AppDelegate::applicationDidBecomeActive()
{
    desktop_->applicationDidBecomeActive();
}

void AppDelegate::systemDidWake()
{
    desktop_->systemDidWake();
}

void AppDelegate::screensChanged()
{
    desktop_->screensChanged();
}

void AppDelegate::openFiles(const QStringList& files)
{
    // Session files go to the replay window; everything else is a slide deck.
    QStringList sessions;
    QStringList decks;
    for (const QString& file : files)
        (WindowCommands::isSessionFile(file) ? sessions : decks).append(file);
    if (!sessions.isEmpty())
        replay_->windowCommands().openSessionFiles(sessions);
    if (!decks.isEmpty())
        lecture_->slideDecks().openFiles(decks);
}

void AppDelegate::applicationShouldHandleReopen()
{
    quorlinLog(QStringLiteral("Quorlin: reopen requested"));
    if (CapturePanelHost* panel = shell_->capturePanelHost())
        panel->applicationShouldHandleReopen();
}

void AppDelegate::setStepRecorder(std::function<void(const QString&)> recorder)
{
    launch_->setStepRecorder(recorder);
    teardown_->setStepRecorder(std::move(recorder));
}

void AppDelegate::setScreenFramesProvider(std::function<QList<QRect>()> provider)
{
    desktop_->setScreenFramesProvider(std::move(provider));
}

StatusItemController* AppDelegate::statusItem() const
{
    return shell_->statusItem();
}
CapturePanelHost* AppDelegate::capturePanelHost() const
{
    return shell_->capturePanelHost();
}
ModalRouting* AppDelegate::modalRouting() const
{
    return shell_->modalRouting();
}

bool AppDelegate::isPresentingModalFileDialog() const
{
    return desktop_->isPresentingModalFileDialog();
}
void AppDelegate::setPresentingModalFileDialog(bool presenting)
{
    desktop_->setPresentingModalFileDialog(presenting);
}
bool AppDelegate::pendingScreensChangedReplay() const
{
    return desktop_->pendingScreensChangedReplay();
}
void AppDelegate::endModalState()
{
    desktop_->endModalState();
}

void AppDelegate::openPreferences()
{
    launch_->openPreferences();
}
PreferencesWindowHost* AppDelegate::preferences() const
{
    return launch_->preferences();
}

void AppDelegate::rebuildWindows()
{
    liveTools_->rebuildWindows();
}
int AppDelegate::rebuildCount() const
{
    return liveTools_->rebuildCount();
}
bool AppDelegate::isRebuildingWindows() const
{
    return liveTools_->isRebuildingWindows();
}
void AppDelegate::setupHotkeys()
{
    hotkeys_->setupHotkeys();
}

PerDisplayWindowSet& AppDelegate::windowSet() const
{
    return liveTools_->windows();
}
PointerOverlaySuppression& AppDelegate::pointerOverlaySuppression() const
{
    return liveTools_->suppression();
}
PendingCaptureTracker& AppDelegate::pendingCaptures()
{
    return liveTools_->pendingCaptures();
}
PointerBroadcaster& AppDelegate::pointerBroadcaster() const
{
    return liveTools_->pointer();
}
EscapeHandler& AppDelegate::escapeHandler() const
{
    return liveTools_->escape();
}
ModeController& AppDelegate::modeController() const
{
    return liveTools_->modes();
}
DrawingToolDisplay& AppDelegate::drawingToolDisplay() const
{
    return liveTools_->tools();
}
SettingsBindings& AppDelegate::settingsBindings() const
{
    return liveTools_->bindings();
}
DrawingChromeHost& AppDelegate::drawingChrome() const
{
    return liveTools_->drawingChrome();
}
HotkeyDispatcher& AppDelegate::hotkeyDispatcher() const
{
    return hotkeys_->dispatcher();
}
HotkeyCommands& AppDelegate::hotkeyCommands() const
{
    return hotkeys_->commands();
}
SystemHotkeys& AppDelegate::systemHotkeys() const
{
    return hotkeys_->systemHotkeys();
}
CaptureCommands& AppDelegate::captureCommands() const
{
    return capture_->captures();
}
RecentCapturesStore& AppDelegate::recentCaptures() const
{
    return capture_->recents();
}
RecordingCommands& AppDelegate::recordingCommands() const
{
    return recording_->commands();
}
VoiceMemoCommands& AppDelegate::voiceMemoCommands() const
{
    return recording_->voiceMemos();
}
SlideDeckOpening& AppDelegate::slideDeckOpening() const
{
    return lecture_->slideDecks();
}
LectureDisplayController& AppDelegate::lectureDisplays() const
{
    return lecture_->displays();
}
PresentationController& AppDelegate::presentation() const
{
    return lecture_->presentation();
}
WindowCommands& AppDelegate::windowCommands() const
{
    return replay_->windowCommands();
}
