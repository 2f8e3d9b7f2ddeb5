#include "Controller/SystemHotkeys.h"

#include "Controller/BuiltInHotkeyActionID.h"
#include "Controller/DrawingToolDisplay.h"
#include "Controller/HotkeyCommands.h"
#include "Controller/HotkeyDispatcher.h"
#include "Controller/ModeController.h"
#include "Controller/PointerBroadcaster.h"
#include "Drawing/DrawingChromeHost.h"
#include "Drawing/Toolbar/DrawingToolbarWindow.h"
#include "Drawing/UtilityBar/DrawingUtilityBarWindow.h"
#include "Lecture/PresentationController.h"
#include "Recording/RecordingCommands.h"
#include "Settings/AppSettings.h"

#include <QuorlinCore/Geometry/ScreenCoordinates.h>
#include <QuorlinCore/Hotkeys/GlobalModeShortcut.h>
#include <QuorlinCore/Hotkeys/HotkeyManager.h>
#include <QuorlinCore/Hotkeys/HotkeyRegistry.h>
#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinCore/Overlay/DrawingCanvasActionShortcut.h>
#include <QuorlinCore/Windows/WindowRoles.h>
#include <QuorlinPlatform/Input/KeyPositionTable.h>

#include <QApplication>
#include <QDialog>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QWindow>

namespace {
using K = HotkeyCommand::Kind;

const HotkeyModifiers command = HotkeyModifiers::command();
const HotkeyModifiers shift = HotkeyModifiers::shift();
const HotkeyModifiers option = HotkeyModifiers::option();
const HotkeyModifiers control = HotkeyModifiers::control();

constexpr quint32 firstToolHotkeyID = 101;
constexpr quint32 passThroughHotkeyID = 100;

// The presentation's own Ctrl keys, acted on at once when our window receives them.
enum class PresentationKey { backdropTheme, recording, webcamPIP, chromeTheme, toolMinimized };
std::optional<PresentationKey> presentationKey(int keyCode)
{
    switch (keyCode) {
    case 14:
        return PresentationKey::backdropTheme; // E
    case 15:
        return PresentationKey::recording; // R
    case 13:
        return PresentationKey::webcamPIP; // W
    case 17:
        return PresentationKey::chromeTheme; // T
    case 46:
        return PresentationKey::toolMinimized; // M
    default:
        return std::nullopt;
    }
}

HotkeyModifiers modifiersOf(Qt::KeyboardModifiers qt)
{
    HotkeyModifiers result;
    if (qt & Qt::ControlModifier)
        result |= command;
    if (qt & Qt::ShiftModifier)
        result |= shift;
    if (qt & Qt::AltModifier)
        result |= option;
    if (qt & Qt::MetaModifier)
        result |= control;
    return result;
}
} // namespace

quint32 SystemHotkeys::modeContextFillHotkeyID()
{
    static const quint32 id = firstToolHotkeyID + quint32(DrawingToolShortcuts::optionShortcutItems().size());
    return id;
}

quint32 SystemHotkeys::modeContextWebcamHotkeyID()
{
    return modeContextFillHotkeyID() + 1;
}

quint32 SystemHotkeys::modeContextPresentationThemeHotkeyID()
{
    return modeContextFillHotkeyID() + 2;
}

quint32 SystemHotkeys::modeContextToolMinimizedHotkeyID()
{
    return modeContextFillHotkeyID() + 3;
}

quint32 SystemHotkeys::carbonModifierFlags(HotkeyModifiers modifiers)
{
    quint32 flags = 0;
    if (modifiers.contains(command))
        flags |= 0x100;
    if (modifiers.contains(shift))
        flags |= 0x200;
    if (modifiers.contains(option))
        flags |= 0x800;
    if (modifiers.contains(control))
        flags |= 0x1000;
    return flags;
}

SystemHotkeys::SystemHotkeys(AppSettings& settings, HotkeyManager& hotkeys, HotkeyRegistry& registry,
    HotkeyDispatcher& dispatcher, ModeController& modes, HotkeyCommands& commands, RecordingCommands& recording,
    PresentationController& presentation, DrawingToolDisplay& tools, DrawingChromeHost& drawingChrome,
    PointerBroadcaster& pointer, QObject* parent)
    : QObject(parent)
    , settings_(settings)
    , hotkeys_(hotkeys)
    , registry_(registry)
    , dispatcher_(dispatcher)
    , modes_(modes)
    , commands_(commands)
    , recording_(recording)
    , presentation_(presentation)
    , tools_(tools)
    , drawingChrome_(drawingChrome)
    , pointer_(pointer)
{
    commands_.hooks.drawingShortcutsAllowedForCurrentMouse
        = [this] { return drawingShortcutsAllowedForCurrentMouse(); };
}

SystemHotkeys::~SystemHotkeys()
{
    commands_.hooks.drawingShortcutsAllowedForCurrentMouse = {};
    removeMonitors();
    uninstallCarbonModeHotkeys();
}

void SystemHotkeys::installCarbonModeHotkeys()
{
    uninstallCarbonModeHotkeys();
    modeHotkeyEventHandler_ = connect(&hotkeys_, &HotkeyManager::keyDown, this, &SystemHotkeys::onKeyDown);
    if (!modeHotkeyEventHandler_) {
        quorlinLog(QStringLiteral("Quorlin: Carbon mode hotkey handler install failed status=-1"));
        return;
    }
    for (const GlobalModeShortcut shortcut : globalModeCarbonFallbackShortcuts())
        registerCarbonModeHotkey(quint16(keyCode(shortcut)), *carbonFallbackID(shortcut), command | shift);
    registerCarbonModeHotkey(DrawingCanvasActionShortcut::clearAllKeyCode,
        DrawingCanvasActionShortcut::clearAllCarbonFallbackID, DrawingCanvasActionShortcut::clearAllModifiers);
    registerCarbonHotkeysForRegisteredActions();
    refreshGrabs();
}

void SystemHotkeys::registerCarbonHotkeysForRegisteredActions()
{
    for (const HotkeyActionID& id : BuiltInHotkeyActionID::registeredActions()) {
        const auto action = registry_.action(id);
        if (action && action->defaultCombo && action->carbonFallbackID)
            registerCarbonModeHotkey(
                action->defaultCombo->keyCode, *action->carbonFallbackID, action->defaultCombo->modifiers);
    }
}

void SystemHotkeys::registerCarbonModeHotkey(quint16 keyCode, quint32 id, HotkeyModifiers modifiers)
{
    const Hotkey hotkey { id, HotkeyKeyCombo(keyCode, modifiers) };
    const auto taken = [&](const Hotkey& other) { return other.combo == hotkey.combo || other.id == id; };
    if (std::any_of(modeHotkeyRefs_.cbegin(), modeHotkeyRefs_.cend(), taken)) {
        quorlinLog(QStringLiteral("Quorlin: Carbon mode hotkey register failed keyCode=%1 status=-9878").arg(keyCode));
        return;
    }
    modeHotkeyRefs_.append(hotkey);
}

void SystemHotkeys::registerModeContextHotkey(quint16 keyCode, quint32 id, HotkeyModifiers modifiers)
{
    const Hotkey hotkey { id, HotkeyKeyCombo(keyCode, modifiers) };
    const auto taken = [&](const Hotkey& other) { return other.combo == hotkey.combo; };
    if (std::any_of(modeContextHotkeyRefs_.cbegin(), modeContextHotkeyRefs_.cend(), taken))
        return;
    modeContextHotkeyRefs_.append(hotkey);
}

void SystemHotkeys::uninstallCarbonModeHotkeys()
{
    modeHotkeyRefs_.clear();
    uninstallModeContextHotkeys();
    if (modeHotkeyEventHandler_) {
        disconnect(modeHotkeyEventHandler_);
        modeHotkeyEventHandler_ = {};
    }
    refreshGrabs();
}

void SystemHotkeys::installModeContextHotkeys()
{
    if (modeContextHotkeysInstalled_)
        return;
    modeContextHotkeysInstalled_ = true;
    registerModeContextHotkey(1, passThroughHotkeyID, command);
    const auto& items = DrawingToolShortcuts::optionShortcutItems();
    for (int index = 0; index < items.size(); ++index)
        registerModeContextHotkey(quint16(items.at(index).keyCode), firstToolHotkeyID + quint32(index), option);
    registerModeContextHotkey(3, modeContextFillHotkeyID(), option);
    registerModeContextHotkey(13, modeContextWebcamHotkeyID(), command);
    registerModeContextHotkey(17, modeContextPresentationThemeHotkeyID(), command);
    registerModeContextHotkey(46, modeContextToolMinimizedHotkeyID(), command);
    refreshGrabs();
}

void SystemHotkeys::uninstallModeContextHotkeys()
{
    modeContextHotkeyRefs_.clear();
    modeContextHotkeysInstalled_ = false;
    refreshGrabs();
}

void SystemHotkeys::refreshGrabs()
{
    // A grabbed key cannot be handed on to the focused application, so a hot key is grabbed only
    // while its handler would act on it: clear all (4) only in draw.
    QList<HotkeyKeyCombo> combos;
    // A window of ours that asks something is active: the keys typed at it stay its own.
    const bool windowHeld = toolKeysHeldByWindow();
    for (const Hotkey& hotkey : std::as_const(modeHotkeyRefs_)) {
        if (hotkey.id == DrawingCanvasActionShortcut::clearAllCarbonFallbackID
            && (settings_.mode() != OverlayMode::draw || windowHeld))
            continue;
        combos << hotkey.combo;
    }
    if (windowHeld) {
        hotkeys_.setExtraGrabbedCombos(combos);
        return;
    }
    const bool presenting = settings_.mode() == OverlayMode::presentation;
    for (const Hotkey& hotkey : std::as_const(modeContextHotkeyRefs_)) {
        // The webcam and theme keys act only while presenting.
        if ((hotkey.id == modeContextWebcamHotkeyID() || hotkey.id == modeContextPresentationThemeHotkeyID())
            && !presenting)
            continue;
        combos << hotkey.combo;
    }
    hotkeys_.setExtraGrabbedCombos(combos);
}

void SystemHotkeys::onKeyDown(const HotkeyKeyCombo& combo, bool isRepeat, bool, bool sentAsHotkey)
{
    if (isRepeat || sentAsHotkey || keyboardHeldByDialog() || hotkeys_.isKeyOwnedByWindow(combo))
        return;
    const bool windowHeld = toolKeysHeldByWindow();
    for (const QList<Hotkey>* list : { &modeHotkeyRefs_, &modeContextHotkeyRefs_ }) {
        if (windowHeld && list == &modeContextHotkeyRefs_)
            continue;
        for (const Hotkey& hotkey : *list) {
            if (hotkey.combo == combo) {
                if (windowHeld && hotkey.id == DrawingCanvasActionShortcut::clearAllCarbonFallbackID)
                    return;
                handleSystemHotkey(hotkey.id);
                return;
            }
        }
    }
}

int SystemHotkeys::handleSystemHotkey(quint32 id)
{
    const bool lecture = dispatcher_.supports(QuorlinFeatureFamily::lecture);
    // The lecture family's gate and the repeat filter around one action.
    auto runLecture = [&](const QString& identifier, const std::function<void()>& action) {
        if (lecture)
            dispatcher_.runDeduplicated(identifier, action);
    };
    auto run = [&](const HotkeyCommand& command) {
        runLecture(command.dispatchIdentifier(), [&] { commands_.handleHotkey(command); });
    };

    if (id >= firstToolHotkeyID && id < modeContextFillHotkeyID()) {
        const auto tool = DrawingToolShortcuts::optionShortcutToolAt(int(id - firstToolHotkeyID));
        if (!tool)
            return eventNotHandledStatus;
        runLecture(HotkeyCommand::drawTool(*tool).dispatchIdentifier(), [&] { settings_.setDrawTool(*tool); });
        return handledStatus;
    }
    if (id == passThroughHotkeyID) {
        run(K::togglePassthrough);
        return handledStatus;
    }
    if (id == modeContextFillHotkeyID()) {
        runLecture(QStringLiteral("toggleFill"), [&] { settings_.setDrawFilled(!settings_.drawFilled()); });
        return handledStatus;
    }
    if (id == modeContextWebcamHotkeyID()) {
        run(K::toggleWebcamPIP);
        return handledStatus;
    }
    if (id == modeContextPresentationThemeHotkeyID()) {
        run(K::togglePresentationTheme);
        return handledStatus;
    }
    if (id == modeContextToolMinimizedHotkeyID()) {
        runLecture(QStringLiteral("toggleToolMinimized"), [&] { presentation_.toggleLectureToolsMinimized(); });
        return handledStatus;
    }
    if (const auto shortcut = globalModeShortcutForCarbonFallbackID(id)) {
        dispatcher_.dispatch(HotkeyCommand::forModeShortcut(*shortcut));
        return handledStatus;
    }
    switch (id) {
    case DrawingCanvasActionShortcut::clearAllCarbonFallbackID:
        if (settings_.mode() != OverlayMode::draw)
            return eventNotHandledStatus;
        runLecture(QStringLiteral("clearDrawing"), [&] { commands_.clearCurrentDrawingPageFromShortcut(); });
        return handledStatus;
    case 10:
        dispatcher_.dispatchRegisteredHotkey(HotkeyActionID(QStringLiteral("capture.full")));
        return handledStatus;
    case 11:
        dispatcher_.dispatchRegisteredHotkey(HotkeyActionID(QStringLiteral("capture.area")));
        return handledStatus;
    case 12:
        dispatcher_.dispatchRegisteredHotkey(HotkeyActionID(QStringLiteral("capture.scroll")));
        return handledStatus;
    case 13:
        dispatcher_.dispatchRegisteredHotkey(HotkeyActionID(QStringLiteral("recording.toggle")));
        return handledStatus;
    case 14:
        dispatcher_.dispatchRegisteredHotkey(HotkeyActionID(QStringLiteral("recording.pause")));
        return handledStatus;
    case 15:
        dispatcher_.dispatchRegisteredHotkey(HotkeyActionID(QStringLiteral("capture.window")));
        return handledStatus;
    default:
        return eventNotHandledStatus;
    }
}

void SystemHotkeys::installModeHotkeyFallbackMonitors()
{
    removeMonitors();
    globalModeHotkeyFallbackMonitor_
        = connect(&hotkeys_, &HotkeyManager::keyDown, this, &SystemHotkeys::handleGlobalKeyDown);
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->installEventFilter(this);
        localModeHotkeyFallbackMonitor_ = true;
    }
    // The keyboard follows the focus: a dialog or text field of ours takes it from every key path.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        keyboardOwnerWatch_ << connect(app, &QApplication::focusChanged, this, &SystemHotkeys::updateKeyboardOwner);
        keyboardOwnerWatch_
            << connect(app, &QGuiApplication::focusWindowChanged, this, &SystemHotkeys::updateKeyboardOwner);
    }
    keyboardOwnerWatch_ << connect(&WindowRoles::KeyboardOwnerNotifier::shared(),
        &WindowRoles::KeyboardOwnerNotifier::changed, this, &SystemHotkeys::updateKeyboardOwner);
    updateKeyboardOwner();
}

void SystemHotkeys::updateKeyboardOwner()
{
    const bool held = WindowRoles::keyboardHeldByDialog();
    if (held != hotkeys_.modeFlags().keyboardOwnedByDialog)
        quorlinLog(QStringLiteral("Quorlin: keyboard %1").arg(held ? QStringLiteral("held by a dialog or text field")
                                                                    : QStringLiteral("back with the tools")));
    hotkeys_.setKeyboardOwnedByDialog(held);
    const bool windowHeld = !held && WindowRoles::toolKeysHeldByWindow();
    // The keys the active window binds itself are its own until it loses the keyboard.
    const QList<HotkeyKeyCombo> owned = held ? QList<HotkeyKeyCombo>() : WindowRoles::ownKeysOfActiveWindow();
    if (owned != hotkeys_.keysOwnedByWindow())
        quorlinLog(QStringLiteral("Quorlin: keys owned by the active window=%1").arg(owned.size()));
    hotkeys_.setKeysOwnedByWindow(owned);
    if (windowHeld != hotkeys_.modeFlags().toolKeysOwnedByWindow) {
        hotkeys_.setToolKeysOwnedByWindow(windowHeld);
        refreshGrabs();
    }
}

bool SystemHotkeys::toolKeysHeldByWindow() const
{
    return hotkeys_.modeFlags().toolKeysOwnedByWindow;
}

bool SystemHotkeys::keyboardHeldByDialog() const
{
    return hotkeys_.modeFlags().keyboardOwnedByDialog;
}

void SystemHotkeys::removeMonitors()
{
    for (const QMetaObject::Connection& connection : std::as_const(keyboardOwnerWatch_))
        disconnect(connection);
    keyboardOwnerWatch_.clear();
    if (globalModeHotkeyFallbackMonitor_) {
        disconnect(globalModeHotkeyFallbackMonitor_);
        globalModeHotkeyFallbackMonitor_ = {};
    }
    if (localModeHotkeyFallbackMonitor_) {
        if (QCoreApplication* app = QCoreApplication::instance())
            app->removeEventFilter(this);
        localModeHotkeyFallbackMonitor_ = false;
    }
}

bool SystemHotkeys::eventFilter(QObject* watched, QEvent* event)
{
    // A dialog of ours takes the keyboard as it shows (before it is mapped and focused) and gives it
    // back once it is gone.
    if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && qobject_cast<QDialog*>(watched)
        && static_cast<QWidget*>(watched)->isWindow()) {
        if (event->type() == QEvent::Show)
            updateKeyboardOwner();
        else
            QMetaObject::invokeMethod(this, &SystemHotkeys::updateKeyboardOwner, Qt::QueuedConnection);
    }
    if (event->type() == QEvent::KeyPress && watched->isWindowType()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // On X11 the native scan code is the X keycode.
        const quint32 xKeycode = key->nativeScanCode();
        const auto keyCode
            = xKeycode <= 0xff ? KeyPositionTable::virtualKeyCodeForXKeycode(quint8(xKeycode)) : std::nullopt;
        if (keyCode
            && handleLocalKeyDown(HotkeyKeyCombo(*keyCode, modifiersOf(key->modifiers())), key->isAutoRepeat(),
                static_cast<quint32>(key->timestamp())))
            return true;
    }
    return QObject::eventFilter(watched, event);
}

std::optional<HotkeyCommand> SystemHotkeys::monitorCommand(const HotkeyKeyCombo& combo, bool isRepeat) const
{
    if (!isRepeat && combo.modifiers == (command | shift)) {
        if (const auto shortcut = globalModeShortcutForKeyCode(combo.keyCode)) {
            switch (*shortcut) {
            case GlobalModeShortcut::spotlight:
            case GlobalModeShortcut::zoom:
            case GlobalModeShortcut::draw:
            case GlobalModeShortcut::lecturePresentation:
                return HotkeyCommand::forModeShortcut(*shortcut);
            default:
                break;
            }
        }
    }
    return drawingModeHotkey(combo, isRepeat);
}

void SystemHotkeys::handleGlobalKeyDown(
    const HotkeyKeyCombo& combo, bool isRepeat, bool keptFromOthers, bool sentAsHotkey)
{
    if (keptFromOthers || sentAsHotkey || keyboardHeldByDialog() || hotkeys_.isKeyOwnedByWindow(combo))
        return;
    const auto found = monitorCommand(combo, isRepeat);
    if (!found)
        return;
    const HotkeyCommand hotkeyCommand = *found;
    // Known by its time: a window of ours may have run the same press already.
    const quint32 keyTime = hotkeys_.deliveringKeyTime();
    QPointer<SystemHotkeys> self(this);
    auto later = [self, hotkeyCommand, keyTime] {
        if (self)
            self->dispatcher_.dispatch(hotkeyCommand, keyTime);
    };
    if (hooks.defer)
        hooks.defer(later);
    else
        QMetaObject::invokeMethod(this, later, Qt::QueuedConnection);
}

bool SystemHotkeys::handleLocalKeyDown(const HotkeyKeyCombo& combo, bool isRepeat, quint32 keyTime)
{
    // Typed into a dialog or text field of ours, or a key the active window binds itself: the key
    // is its own.
    if (keyboardHeldByDialog() || hotkeys_.isKeyOwnedByWindow(combo))
        return false;
    if (settings_.mode() == OverlayMode::presentation && !settings_.drawTextEditingActive() && !isRepeat
        && !toolKeysHeldByWindow() && combo.modifiers == command) {
        if (const auto key = presentationKey(combo.keyCode)) {
            switch (*key) {
            case PresentationKey::backdropTheme:
                settings_.advanceLectureTheme(0.12);
                break;
            case PresentationKey::recording:
                recording_.toggleRecording(false);
                break;
            case PresentationKey::webcamPIP:
                settings_.setWebcamPIPEnabled(!settings_.webcamPIPEnabled());
                break;
            case PresentationKey::chromeTheme:
                settings_.setLectureChromeTheme(settings_.lectureChromeTheme() == LectureChromeTheme::light
                        ? LectureChromeTheme::dark
                        : LectureChromeTheme::light);
                break;
            case PresentationKey::toolMinimized:
                presentation_.toggleLectureToolsMinimized();
                break;
            }
            return true;
        }
    }
    const auto found = monitorCommand(combo, isRepeat);
    if (!found)
        return false;
    dispatcher_.dispatch(*found, keyTime);
    return true;
}

std::optional<HotkeyCommand> SystemHotkeys::drawingModeHotkey(const HotkeyKeyCombo& combo, bool isRepeat) const
{
    const OverlayMode mode = settings_.mode();
    if ((mode != OverlayMode::draw && mode != OverlayMode::presentation) || settings_.drawTextEditingActive()
        || isRepeat || toolKeysHeldByWindow())
        return std::nullopt;
    const HotkeyModifiers mods = combo.modifiers;
    const int key = combo.keyCode;
    const bool cmd = mods.contains(command);
    const bool others = mods.contains(shift) || mods.contains(control) || mods.contains(option);

    if (cmd && !others && key == 1)
        return HotkeyCommand(K::togglePassthrough);
    if (!cmd && (mods - command) == option) {
        if (const auto tool = DrawingToolShortcuts::optionShortcutTool(key))
            return HotkeyCommand::drawTool(*tool);
        if (key == 3)
            return HotkeyCommand(K::toggleFill);
    }
    if (modes_.isToolHotkeyPassthroughActive())
        return std::nullopt;
    if (!drawingShortcutsAllowedForCurrentMouse())
        return std::nullopt;

    if (cmd) {
        if (mods.contains(shift)) {
            if (!mods.contains(control) && !mods.contains(option) && key == 7)
                return HotkeyCommand(K::clearDrawing);
            return std::nullopt;
        }
        if (mods.contains(control) || mods.contains(option))
            return std::nullopt;
        switch (key) {
        case 3:
            return HotkeyCommand(K::toggleAutoFade);
        case 6:
            return HotkeyCommand(K::drawUndo);
        case 11:
            return HotkeyCommand(K::addSessionBookmark);
        case 15:
            return HotkeyCommand(K::toggleShapeRecognition);
        case 16:
            return HotkeyCommand(K::drawRedo);
        default:
            return std::nullopt;
        }
    }
    if (mods.contains(shift)) {
        if (!mods.contains(control) && !mods.contains(option) && key == 15)
            return HotkeyCommand(K::resetNumberStamp);
        return std::nullopt;
    }
    if (mods.contains(control) || mods.contains(option))
        return std::nullopt;
    static const int colorKeys[] = { 18, 19, 20, 21, 23, 22 };
    for (int index = 0; index < 6; ++index) {
        if (colorKeys[index] == key)
            return HotkeyCommand::drawColor(index);
    }
    switch (key) {
    case 3:
        return HotkeyCommand(K::toggleFill);
    case 11:
        return HotkeyCommand(K::toggleLectureTheme);
    case 27:
        return HotkeyCommand(K::toggleDrawingToolbarChrome);
    case 123:
        return HotkeyCommand(K::prevPage);
    case 124:
        return HotkeyCommand(K::nextPage);
    default:
        break;
    }
    if (const auto effect = HotkeyCommand::presentationPointerEffectHotkey(key))
        return effect;
    if (const auto tool = DrawingToolShortcuts::standardShortcutTool(key))
        return HotkeyCommand::drawTool(*tool);
    return std::nullopt;
}

bool SystemHotkeys::drawingShortcutsAllowedForCurrentMouse() const
{
    if (settings_.mode() == OverlayMode::presentation)
        return true;
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.size() < 2)
        return true;
    // A mirrored display shows the same part of the desktop as another one.
    for (int i = 0; i < screens.size(); ++i) {
        for (int j = i + 1; j < screens.size(); ++j) {
            if (screens.at(i)->geometry() == screens.at(j)->geometry())
                return true;
        }
    }
    // Drawing keys act on the display of the tool windows where they show.
    const auto shownScreen
        = [](QWidget* window) -> QScreen* { return window && window->isVisible() ? window->screen() : nullptr; };
    QScreen* reference = shownScreen(drawingChrome_.toolbarWindow());
    if (!reference)
        reference = shownScreen(drawingChrome_.utilityBarWindow());
    if (!reference)
        reference
            = hooks.selectedDrawingToolScreen ? hooks.selectedDrawingToolScreen() : tools_.selectedDrawingToolScreen();
    if (!reference)
        return true;
    const QPointF location = hooks.pointerLocation ? hooks.pointerLocation() : pointer_.currentPointerLocation();
    const QPointF qtPoint = ScreenCoordinates::toQt(location);
    return QRectF(reference->geometry()).contains(qtPoint);
}
