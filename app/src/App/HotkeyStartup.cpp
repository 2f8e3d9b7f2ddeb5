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
    LectureStartup& lecture, AppScheduler& scheduler, QObject* parent)
    : QObject(parent)
    , settings_(settings)
    , edition_(edition)
    , hotkeyManager_(hotkeyManager)
    , liveTools_(liveTools)
    , scheduler_(scheduler)
    , commands_(std::make_unique<HotkeyCommands>(settings, liveTools.modes(), liveTools.escape(), liveTools.tools(),
          capture.captures(), recording.commands(), lecture.presentation(), lecture.displays(),
          liveTools.drawingChrome()))
    , dispatcher_(std::make_unique<HotkeyDispatcher>(edition, registry, *commands_))
    , systemHotkeys_(std::make_unique<SystemHotkeys>(settings, hotkeyManager, registry, *dispatcher_, liveTools.modes(),
          *commands_, recording.commands(), lecture.presentation(), liveTools.tools(), liveTools.drawingChrome(),
          liveTools.pointer()))
{
    systemHotkeys_->hooks.defer = [this](std::function<void()> fn) { scheduler_.defer(std::move(fn)); };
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

void HotkeyStartup::setupHotkeys()
{
    BuiltInHotkeyActionID::registerBuiltInHotkeyActions(dispatcher_->registry(), edition_);
    systemHotkeys_->installCarbonModeHotkeys();
    systemHotkeys_->installModeHotkeyFallbackMonitors();

    disconnectManager();
    HotkeyManager* manager = &hotkeyManager_;
    managerCallbacks_ << connect(manager, &HotkeyManager::hotkey, this,
        [this](const HotkeyCommand& command) { dispatcher_->dispatch(command, hotkeyManager_.deliveringKeyTime()); });
    PointerOverlaySuppression& suppression = liveTools_.suppression();
    PerDisplayWindowSet& windows = liveTools_.windows();
    managerCallbacks_ << connect(
        manager, &HotkeyManager::keyPress, this, [&suppression, &windows](const HotkeyKeyPress& press) {
            if (suppression.isSuppressed())
                return;
            for (OverlayWindow* window : windows.overlayWindows())
                window->displayKeyPress(press);
        });
    // The overlays and the magnifier follow the pointer through the broadcaster's own monitor, at
    // the pixel's centre, and clicks reach it there: a second delivery of each move or press would
    // draw the loupe twice, at two places, and count a press as a second click wherever the first
    // took long.
    // Keys whose commands this edition drops, or whose commands are not built yet, stay with the
    // other applications (set once every hook is wired).
    hotkeyManager_.setCommandAvailability([this](const HotkeyCommand& command) {
        return dispatcher_->hotkeyIsAvailableInCurrentEdition(command) && commands_->canRun(command);
    });
    liveTools_.modes().refreshDrawingInputRouting();
    hotkeyManager_.start();
}
