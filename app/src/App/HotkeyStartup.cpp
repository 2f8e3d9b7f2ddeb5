#include "App/HotkeyStartup.h"

#include "App/AppScheduler.h"
#include "App/ApplicationShell.h"
#include "App/CaptureStartup.h"
#include "App/LectureStartup.h"
#include "App/LiveToolsStartup.h"
#include "App/RecordingStartup.h"
#include "Controller/BuiltInHotkeyActionID.h"
#include "Controller/DrawingToolDisplay.h"
#include "Controller/HotkeyCommands.h"
#include "Controller/HotkeyDispatcher.h"
#include "Controller/ModeController.h"
#include "Controller/PerDisplayWindowSet.h"
#include "Controller/PointerBroadcaster.h"
#include "Controller/PointerOverlaySuppression.h"
#include "Controller/SystemHotkeys.h"
#include "Drawing/DrawingChromeHost.h"
#include "Drawing/Toolbar/DrawingToolbarWindow.h"
#include "Drawing/UtilityBar/DrawingUtilityBarWindow.h"
#include "Lecture/LectureDisplayController.h"
#include "Lecture/PresentationController.h"
#include "Recording/RecordingCommands.h"
#include "Settings/AppSettings.h"

#include <QuorlinCore/Hotkeys/HotkeyManager.h>
#include <QuorlinCore/Overlay/OverlayWindow.h>

#include <QScreen>

HotkeyStartup::HotkeyStartup(AppSettings& settings, QuorlinEdition edition, HotkeyRegistry& registry,
    HotkeyManager& hotkeyManager, LiveToolsStartup& liveTools, CaptureStartup& capture, RecordingStartup& recording,
    AppScheduler& scheduler, QObject* parent)
    : QObject(parent)
    , settings_(settings)
    , edition_(edition)
    , hotkeyManager_(hotkeyManager)
    , liveTools_(liveTools)
    , recording_(recording)
    , scheduler_(scheduler)
    , commands_(std::make_unique<HotkeyCommands>(
          settings, liveTools.modes(), liveTools.escape(), liveTools.tools(), capture.captures(), recording.commands()))
    , dispatcher_(std::make_unique<HotkeyDispatcher>(edition, registry, *commands_))
    , systemHotkeys_(std::make_unique<SystemHotkeys>(
          settings, hotkeyManager, registry, *dispatcher_, liveTools.modes(), *commands_))
{
}

HotkeyStartup::~HotkeyStartup()
{
    stopCallbacks();
    systemHotkeys_.reset();
    commands_.reset();
    dispatcher_.reset();
}

void HotkeyStartup::stopCallbacks()
{
    disconnectManager();
    hotkeyManager_.setCommandAvailability({});
}

void HotkeyStartup::disconnectManager()
{
    for (const QMetaObject::Connection& connection : std::as_const(managerCallbacks_))
        disconnect(connection);
    managerCallbacks_.clear();
}

void HotkeyStartup::wire(LectureStartup& lecture)
{
    HotkeyCommands::Hooks& hooks = commands_->hooks;
    hooks.showToast = [](const QString& text) { ApplicationShell::showToast(text); };
    hooks.drawingShortcutsAllowedForCurrentMouse
        = [this] { return systemHotkeys_->drawingShortcutsAllowedForCurrentMouse(); };
    DrawingChromeHost& drawingChrome = liveTools_.drawingChrome();
    hooks.toggleDrawingToolbarChrome = [&drawingChrome] { drawingChrome.toggleDrawingToolbarChromeFromShortcut(); };
    LectureDisplayController& displays = lecture.displays();
    hooks.togglePresentationPointerEffect
        = [&displays](PresentationPointerEffect effect) { return displays.togglePresentationPointerEffect(effect); };
    PresentationController& presentation = lecture.presentation();
    hooks.toggleLectureToolsMinimized = [&presentation] { presentation.toggleLectureToolsMinimized(); };
    hooks.toggleLecturePresentation = [&presentation] { presentation.toggleLecturePresentationFromPanel(); };
    hooks.toggleLectureHeroMode = [&presentation] { presentation.toggleLectureHeroMode(); };
    hooks.gotoPrevPage = [&presentation] { presentation.gotoPrevPage(); };
    hooks.gotoNextPage = [&presentation] { presentation.gotoNextPage(); };

    SystemHotkeys::Hooks& system = systemHotkeys_->hooks;
    DrawingToolDisplay& tools = liveTools_.tools();
    system.selectedDrawingToolScreen = [&tools] { return tools.selectedDrawingToolScreen(); };
    // Drawing keys act on the display of the tool windows where they show.
    const auto shownScreen
        = [](QWidget* window) -> QScreen* { return window && window->isVisible() ? window->screen() : nullptr; };
    system.drawingToolbarScreen = [&drawingChrome, shownScreen] { return shownScreen(drawingChrome.toolbarWindow()); };
    system.drawingUtilityBarScreen
        = [&drawingChrome, shownScreen] { return shownScreen(drawingChrome.utilityBarWindow()); };
    PointerBroadcaster& pointer = liveTools_.pointer();
    system.pointerLocation = [&pointer] { return pointer.currentPointerLocation(); };
    system.defer = [this](std::function<void()> fn) { scheduler_.defer(std::move(fn)); };
    RecordingCommands& recordingCommands = recording_.commands();
    system.toggleRecording = [&recordingCommands] { recordingCommands.toggleRecording(false); };
    system.toggleLectureToolsMinimized = [&presentation] { presentation.toggleLectureToolsMinimized(); };
}

void HotkeyStartup::setupHotkeys()
{
    BuiltInHotkeyActionID::registerBuiltInHotkeyActions(dispatcher_->registry(), edition_);
    systemHotkeys_->installCarbonModeHotkeys();
    systemHotkeys_->installModeHotkeyFallbackMonitors();

    disconnectManager();
    HotkeyManager* manager = &hotkeyManager_;
    managerCallbacks_ << connect(manager, &HotkeyManager::hotkey, this,
        [this](const HotkeyCommand& command) { dispatcher_->dispatch(command); });
    PointerOverlaySuppression& suppression = liveTools_.suppression();
    PerDisplayWindowSet& windows = liveTools_.windows();
    managerCallbacks_ << connect(
        manager, &HotkeyManager::keyPress, this, [&suppression, &windows](const HotkeyKeyPress& press) {
            if (suppression.isSuppressed())
                return;
            for (OverlayWindow* window : windows.overlayWindows())
                window->displayKeyPress(press);
        });
    // The overlays follow the pointer through the broadcaster's own monitor (at the pixel's
    // centre); the magnifier from here. Clicks reach the broadcaster through its own monitor only:
    // a second delivery of each press is a second click wherever the first took long.
    PointerBroadcaster& pointer = liveTools_.pointer();
    managerCallbacks_ << connect(
        manager, &HotkeyManager::mouseMove, this, [this, &suppression, &pointer](const QPointF& point) {
            if (suppression.isSuppressed())
                return;
            if (settings_.mode() == OverlayMode::zoom || pointer.isPresentationZoomActive())
                pointer.broadcastZoomCursor(point);
        });
    // Keys whose commands this edition drops, or whose commands are not built yet, stay with the
    // other applications (set once every hook is wired).
    hotkeyManager_.setCommandAvailability([this](const HotkeyCommand& command) {
        return dispatcher_->hotkeyIsAvailableInCurrentEdition(command) && commands_->canRun(command);
    });
    liveTools_.modes().refreshDrawingInputRouting();
    hotkeyManager_.start();
}
