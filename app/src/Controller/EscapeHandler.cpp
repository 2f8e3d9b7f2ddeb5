#include "Controller/EscapeHandler.h"

#include "Controller/PendingCaptureTracker.h"
#include "Controller/PointerOverlaySuppression.h"
#include "Settings/AppSettings.h"

#include <QuorlinCaptureKit/Selector/RegionSelectorWindow.h>
#include <QuorlinCore/Hotkeys/HotkeyManager.h>
#include <QuorlinCore/Windows/WindowRoles.h>

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWindow>

#include <utility>

EscapeHandler::EscapeHandler(
    AppSettings& settings, PointerOverlaySuppression& suppression, PendingCaptureTracker& pending, QObject* parent)
    : QObject(parent)
    , settings_(settings)
    , suppression_(suppression)
    , pending_(pending)
{
    pollTimer_.setInterval(qRound(pollInterval * 1000));
    connect(&pollTimer_, &QTimer::timeout, this, &EscapeHandler::escapeKeyPollTick);
}

EscapeHandler::~EscapeHandler()
{
    removeMonitors();
}

void EscapeHandler::setupEscapeKeyMonitors(HotkeyManager& hotkeys)
{
    removeMonitors();
    HotkeyManager* manager = &hotkeys;
    globalMonitor_ = connect(manager, &HotkeyManager::keyDown, this,
        [this, manager](const HotkeyKeyCombo& combo, bool isRepeat) {
            // A held key repeating is the same press: an Escape already down when a pointer mode
            // starts does not end it.
            if (combo.keyCode != escapeKeyCode || isRepeat)
                return;
            // A press the hotkey manager kept for itself (exitMode) never reached another application.
            if (manager->swallowedCombos().contains(combo))
                return;
            // Escape typed into a dialog or text field of ours closes that, nothing more.
            if (manager->modeFlags().keyboardOwnedByDialog || manager->modeFlags().toolKeysOwnedByWindow)
                return;
            const quint32 pressTime = manager->deliveringKeyTime();
            QMetaObject::invokeMethod(
                this, [this, pressTime] { exitPointerOverlayFromEscapeFallback(pressTime); }, Qt::QueuedConnection);
        });
    keySource_ = manager;
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->installEventFilter(this);
        localMonitorInstalled_ = true;
    }
    applyEscapeKeyPolling();
}

void EscapeHandler::removeMonitors()
{
    if (globalMonitor_)
        disconnect(globalMonitor_);
    globalMonitor_ = {};
    keySource_ = nullptr;
    if (localMonitorInstalled_) {
        if (QCoreApplication* app = QCoreApplication::instance())
            app->removeEventFilter(this);
        localMonitorInstalled_ = false;
    }
    applyEscapeKeyPolling();
}

bool EscapeHandler::eventFilter(QObject* watched, QEvent* event)
{
    // One look per key press: at the window that receives it, before any widget does.
    if (event->type() == QEvent::KeyPress && watched->isWindowType()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && !key->isAutoRepeat() && !WindowRoles::keyboardHeldByDialog()
            && !WindowRoles::toolKeysHeldByWindow())
            return handleLocalEscape(key->modifiers(), isSelectorWindow(watched), quint32(key->timestamp()));
    }
    return QObject::eventFilter(watched, event);
}

bool EscapeHandler::isSelectorWindow(const QObject* window)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->windowHandle() == window)
            return qobject_cast<RegionSelectorWindow*>(widget) != nullptr;
    }
    return false;
}

bool EscapeHandler::handleLocalEscape(Qt::KeyboardModifiers modifiers, bool toSelector, quint32 pressTime)
{
    const Qt::KeyboardModifiers held
        = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (held != Qt::NoModifier)
        return false;
    // A menu or popover of ours that is open closes on Escape, and that is all the key does.
    if (QApplication::activePopupWidget()) {
        markEscapeUsed(pressTime);
        return false;
    }
    // An area selection owns Escape: it ends the selection and nothing else, not the
    // presentation or pointer effect under it. The selector's own window cancels itself; a press
    // that reached another window of ours (before the selector took the keyboard) drops it here.
    // The same press also comes through the desktop-wide watch (the exit-mode key): whichever
    // path sees it second finds it used.
    if (toSelector) {
        markEscapeUsed(pressTime);
        return false;
    }
    if (pending_.hasOpenSelector()) {
        pending_.cancelPendingCapturePreparation();
        markEscapeUsed(pressTime);
        return true;
    }
    if (isUsedPress(pressTime))
        return true;
    if (exitPointerOverlayFromEscapeFallback(pressTime))
        return true;
    if (settings_.mode() == OverlayMode::presentation || settings_.lecturePresentationActive()) {
        leavePresentation();
        return true;
    }
    return false;
}

void EscapeHandler::leavePresentation()
{
    settings_.setLecturePresentationActive(false);
    settings_.setMode(OverlayMode::none);
    if (cleanupPresentationModeSurfaces)
        cleanupPresentationModeSurfaces();
    if (applyDrawingWindowState)
        applyDrawingWindowState(OverlayMode::none);
}

void EscapeHandler::clearPointerOverlays()
{
    suppression_.clearPointerOverlays();
}

void EscapeHandler::markEscapeUsed(quint32 pressTime)
{
    if (pressTime != 0)
        usedEscapeTime_ = pressTime;
    usedPressHeld_ = pollTimer_.isActive();
}

bool EscapeHandler::isUsedPress(quint32 pressTime) const
{
    return pressTime != 0 && usedEscapeTime_ == pressTime;
}

bool EscapeHandler::exitPointerOverlayFromEscapeFallback(quint32 pressTime)
{
    // The Escape of an area selection is the selection's (see handleLocalEscape).
    if (pending_.hasOpenSelector() || isUsedPress(pressTime) || QApplication::activePopupWidget())
        return false;
    const OverlayMode mode = settings_.mode();
    if (mode == OverlayMode::presentation && settings_.presentationPointerEffect() != PresentationPointerEffect::none) {
        settings_.setPresentationPointerEffect(PresentationPointerEffect::none);
        clearPointerOverlays();
        return true;
    }
    if (mode == OverlayMode::spotlight || mode == OverlayMode::zoom) {
        exitCurrentModeFromEscape(pressTime);
        return true;
    }
    return false;
}

bool EscapeHandler::exitCurrentModeFromEscape(quint32 pressTime)
{
    if (pressTime == 0 && keySource_)
        pressTime = keySource_->deliveringKeyTime();
    if (pending_.cancelPendingCapturePreparation()) {
        markEscapeUsed(pressTime);
        return true;
    }
    // The press already ended a selection, or an open menu of ours takes it (see
    // handleLocalEscape): nothing is left here.
    if (isUsedPress(pressTime) || QApplication::activePopupWidget())
        return false;
    if (settings_.mode() == OverlayMode::presentation
        && settings_.presentationPointerEffect() != PresentationPointerEffect::none) {
        settings_.setPresentationPointerEffect(PresentationPointerEffect::none);
        clearPointerOverlays();
        return true;
    }
    const bool wasPointerMode = settings_.mode() == OverlayMode::spotlight || settings_.mode() == OverlayMode::zoom;
    if (settings_.blackboardOverlayOpen()) {
        settings_.setBlackboardOverlayOpen(false);
        if (orderOutThumbnailOverlay)
            orderOutThumbnailOverlay();
        return true;
    }
    if (settings_.mode() == OverlayMode::presentation || settings_.lecturePresentationActive()) {
        leavePresentation();
        return true;
    }
    if (settings_.mode() == OverlayMode::none)
        return false;
    settings_.setMode(OverlayMode::none);
    if (wasPointerMode)
        clearPointerOverlays();
    return true;
}

void EscapeHandler::updateEscapeKeyPolling(OverlayMode mode)
{
    const bool wanted = mode == OverlayMode::spotlight || mode == OverlayMode::zoom
        || (mode == OverlayMode::presentation
            && settings_.presentationPointerEffect() != PresentationPointerEffect::none);
    escapeWatchWanted_ = wanted;
    applyEscapeKeyPolling();
}

bool EscapeHandler::keyPressesReported() const
{
    return globalMonitor_ && keySource_ && keySource_->reportsEveryKeyPress();
}

void EscapeHandler::applyEscapeKeyPolling()
{
    if (escapeWatchWanted_ && !keyPressesReported())
        startEscapeKeyPolling();
    else
        stopEscapeKeyPolling();
}

bool EscapeHandler::keyboardHeldByOurWindow() const
{
    if (WindowRoles::keyboardHeldByDialog() || WindowRoles::toolKeysHeldByWindow())
        return true;
    if (!keySource_)
        return false;
    const HotkeyModeFlags flags = keySource_->modeFlags();
    return flags.keyboardOwnedByDialog || flags.toolKeysOwnedByWindow;
}

void EscapeHandler::startEscapeKeyPolling()
{
    if (pollTimer_.isActive())
        return;
    // A key already held when polling starts does not count.
    wasEscapeKeyDownForPointerMode_ = escapeKeyDown && escapeKeyDown();
    pollTimer_.start();
}

void EscapeHandler::stopEscapeKeyPolling()
{
    pollTimer_.stop();
    wasEscapeKeyDownForPointerMode_ = false;
    usedPressHeld_ = false;
}

void EscapeHandler::escapeKeyPollTick()
{
    const bool down = escapeKeyDown && escapeKeyDown();
    if (!down)
        usedPressHeld_ = false;
    if (down && !wasEscapeKeyDownForPointerMode_) {
        wasEscapeKeyDownForPointerMode_ = true;
        // The press that ended a selection or closed a menu, seen down only now.
        if (std::exchange(usedPressHeld_, false))
            return;
        // Escape typed into a dialog or text field of ours closes that, nothing more.
        if (!keyboardHeldByOurWindow())
            exitPointerOverlayFromEscapeFallback();
        return;
    }
    wasEscapeKeyDownForPointerMode_ = down;
}
