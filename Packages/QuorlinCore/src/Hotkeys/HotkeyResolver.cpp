#include "Hotkeys/HotkeyResolver.h"

#include "Hotkeys/CaptureShortcut.h"
#include "Hotkeys/HotkeyRegistry.h"
#include "Hotkeys/RecordingPauseShortcut.h"
#include "Hotkeys/RecordingToggleShortcut.h"

namespace {
using K = HotkeyCommand::Kind;

constexpr int keyB = 11;
constexpr int keyF = 3;
constexpr int keyZ = 6;
constexpr int keyR = 15;
constexpr int keyY = 16;
constexpr int keyS = 1;
constexpr int keyX = 7;
constexpr int keyMinus = 27;
constexpr int keyEscape = 53;
constexpr int keyLeftArrow = 123;
constexpr int keyRightArrow = 124;

const HotkeyModifiers command = HotkeyModifiers::command();
const HotkeyModifiers shift = HotkeyModifiers::shift();
const HotkeyModifiers option = HotkeyModifiers::option();

std::optional<HotkeyCommand> captureCommand(CaptureShortcut shortcut)
{
    switch (shortcut) {
    case CaptureShortcut::fullScreen:
        return K::captureScreenshotFull;
    case CaptureShortcut::region:
        return K::captureScreenshotArea;
    case CaptureShortcut::scroll:
        return K::captureScrollArea;
    case CaptureShortcut::window:
        return K::captureScreenshotWindow;
    }
    return std::nullopt;
}

std::optional<HotkeyCommand> colorCommand(int keyCode)
{
    // Keys 1 to 6 by virtual key code.
    static const int colorKeys[] = { 18, 19, 20, 21, 23, 22 };
    for (int index = 0; index < 6; ++index) {
        if (colorKeys[index] == keyCode)
            return HotkeyCommand::drawColor(index);
    }
    return std::nullopt;
}
} // namespace

HotkeyResolver::HotkeyResolver(const HotkeyRegistry& registry)
    : m_registry(&registry)
{
}

HotkeyResolution HotkeyResolver::resolve(
    int keyCode, HotkeyModifiers modifiers, const HotkeyModeFlags& flags, const QString& layoutText) const
{
    HotkeyResolution result = resolveCommand(keyCode, modifiers, flags);
    result.caption = HotkeyKeyPress::make(keyCode, modifiers, layoutText);
    return result;
}

HotkeyResolution HotkeyResolver::resolveCommand(
    int keyCode, HotkeyModifiers modifiers, const HotkeyModeFlags& flags) const
{
    HotkeyResolution result;
    // A dialog or text field of ours has the keyboard: no key is a command, none is swallowed.
    if (flags.keyboardOwnedByDialog)
        return result;
    // A window of ours that asks something is active: the keys resolve as with no mode on.
    if (flags.toolKeysOwnedByWindow)
        return resolveCommand(keyCode, modifiers, HotkeyModeFlags {});
    const bool canvas = flags.canvasActive();

    // 1-5: the canvas keys that even a registered action does not override.
    if (canvas && modifiers.isEmpty() && keyCode == keyB)
        result.command = HotkeyCommand(K::toggleLectureTheme);
    else if (canvas && modifiers == command && keyCode == keyF)
        result.command = HotkeyCommand(K::toggleAutoFade);
    else if (canvas && modifiers == command && keyCode == keyZ)
        result.command = HotkeyCommand(K::drawUndo);
    else if (canvas && modifiers == command && keyCode == keyR)
        result.command = HotkeyCommand(K::toggleShapeRecognition);
    else if (canvas && modifiers == command && keyCode == keyY)
        result.command = HotkeyCommand(K::drawRedo);
    if (result.command) {
        result.consumesEvent = true;
        return result;
    }

    // 6: the registry.
    if (keyCode >= 0 && keyCode <= 0xffff) {
        if (const auto action = m_registry->action(HotkeyKeyCombo(static_cast<quint16>(keyCode), modifiers))) {
            result.command = HotkeyCommand::registeredAction(action->id);
            result.consumesEvent = action->consumesEvent;
            return result;
        }
    }

    result.command = builtInCommand(keyCode, modifiers, flags);
    result.consumesEvent = result.command.has_value();
    return result;
}

std::optional<HotkeyCommand> HotkeyResolver::builtInCommand(
    int keyCode, HotkeyModifiers modifiers, const HotkeyModeFlags& flags) const
{
    const bool canvas = flags.canvasActive();
    const bool drawOrPresentation = flags.drawOrPresentation();

    // 7-9: captures and recording.
    if (modifiers == (option | shift)) {
        if (const auto capture = captureShortcutForKeyCode(keyCode))
            return captureCommand(*capture);
        if (keyCode == RecordingPauseShortcut::keyCode)
            return HotkeyCommand(K::pauseRecording);
        if (keyCode == RecordingToggleShortcut::keyCode)
            return HotkeyCommand(K::toggleRecording);
    }
    // 10-11: modes; clear drawing.
    if (modifiers == (command | shift)) {
        if (const auto mode = globalModeShortcutForKeyCode(keyCode))
            return HotkeyCommand::forModeShortcut(*mode);
        if (canvas && keyCode == keyX)
            return HotkeyCommand(K::clearDrawing);
    }
    // 12-13: pages.
    if (modifiers.isEmpty() && canvas) {
        if (keyCode == keyRightArrow)
            return HotkeyCommand(K::nextPage);
        if (keyCode == keyLeftArrow)
            return HotkeyCommand(K::prevPage);
    }
    // 14-17: draw or presentation.
    if (drawOrPresentation && modifiers == command) {
        if (keyCode == keyS)
            return HotkeyCommand(K::togglePassthrough);
        if (keyCode == keyB && !flags.textEditingActive)
            return HotkeyCommand(K::addSessionBookmark);
    }
    if (drawOrPresentation && modifiers == option) {
        if (const auto tool = DrawingToolShortcuts::optionShortcutTool(keyCode))
            return HotkeyCommand::drawTool(*tool);
        if (keyCode == keyF)
            return HotkeyCommand(K::toggleFill);
    }
    // 18: Escape, only while there is something to end; an open text field takes it first.
    if (modifiers.isEmpty() && keyCode == keyEscape && flags.exitModeAvailable && !flags.textEditingActive)
        return HotkeyCommand(K::exitMode);
    // 19: plain canvas keys.
    if (canvas && modifiers.isEmpty()) {
        if (keyCode == keyF)
            return HotkeyCommand(K::toggleFill);
        if (keyCode == keyB)
            return HotkeyCommand(K::toggleLectureTheme);
        if (const auto color = colorCommand(keyCode))
            return color;
        if (keyCode == keyMinus)
            return HotkeyCommand(K::toggleDrawingToolbarChrome);
        if (const auto effect = HotkeyCommand::presentationPointerEffectHotkey(keyCode))
            return effect;
        if (const auto tool = DrawingToolShortcuts::standardShortcutTool(keyCode))
            return HotkeyCommand::drawTool(*tool);
    }
    // 20: number stamp reset.
    if (canvas && modifiers == shift && keyCode == keyR)
        return HotkeyCommand(K::resetNumberStamp);
    return std::nullopt;
}

QList<HotkeyKeyCombo> HotkeyResolver::swallowedCombos(const HotkeyModeFlags& flags) const
{
    QList<HotkeyKeyCombo> combos;
    for (quint16 keyCode = 0; keyCode < 128; ++keyCode) {
        for (quint32 bits = 0; bits < 16; ++bits) {
            const HotkeyModifiers modifiers(bits);
            const HotkeyResolution resolution = resolveCommand(keyCode, modifiers, flags);
            if (resolution.command && resolution.consumesEvent)
                combos << HotkeyKeyCombo(keyCode, modifiers);
        }
    }
    return combos;
}
