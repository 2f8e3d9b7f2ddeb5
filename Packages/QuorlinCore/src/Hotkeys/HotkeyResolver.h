#pragma once

#include <QuorlinCore/Hotkeys/HotkeyCommand.h>
#include <QuorlinCore/Hotkeys/HotkeyKeyCombo.h>
#include <QuorlinCore/Hotkeys/HotkeyKeyPress.h>
#include <QuorlinCore/Hotkeys/HotkeyModeFlags.h>

#include <QList>

#include <optional>

class HotkeyRegistry;

// What one key-down resolves to: a command (with the press's caption when it has one) that is
// swallowed unless it is a registered action that lets the key through; a caption alone, which
// always passes; or nothing.
struct HotkeyResolution {
    std::optional<HotkeyCommand> command;
    std::optional<HotkeyKeyPress> caption;
    bool consumesEvent = false;

    bool isEmpty() const { return !command && !caption; }
};

// The key map of the global key hook: a pure function of the key, the held modifiers, the mode
// flags and the registry (tool letters come from DrawingToolShortcuts). The first rule that applies wins:
//   1-5  canvas, no modifier: B lecture theme; Ctrl+F auto fade, Ctrl+Z undo, Ctrl+R shape
//        recognition, Ctrl+Y redo
//   6    any combination registered in the registry (swallowed only if the action consumes)
//   7-9  Alt+Shift+3/4/5/W captures, Alt+Shift+Space pause, Alt+Shift+R recording
//   10   Ctrl+Shift+S/Z/D/L/P/K/H mode toggles;  11 canvas: Ctrl+Shift+X clear drawing
//   12-13 canvas, no modifier: right/left arrow next/previous page
//   14-17 draw or presentation: Ctrl+S pass-through, Ctrl+B bookmark (not while editing text),
//        Alt+tool letter, Alt+F fill
//   18   Escape without modifiers: exitMode, while there is something for it to end
//   19   canvas, no modifier: F fill, B lecture theme, 1-6 colours, minus tool-bar chrome, W
//        spotlight, Z zoom, tool letters
//   20   canvas: Shift+R resets the number stamp
//   21   anything else: the caption alone (when the key has one)
class HotkeyResolver {
public:
    explicit HotkeyResolver(const HotkeyRegistry& registry);

    // `layoutText` is the key's text in the current keyboard layout (for the caption of a plain key).
    HotkeyResolution resolve(int keyCode, HotkeyModifiers modifiers, const HotkeyModeFlags& flags,
        const QString& layoutText = QString()) const;

    // Every combination (virtual key codes 0 to 127, every set of modifiers) that resolves to a
    // swallowed command under these flags: exactly the keys the global hook must keep from the
    // focused application.
    QList<HotkeyKeyCombo> swallowedCombos(const HotkeyModeFlags& flags) const;

private:
    // resolve() without the caption.
    HotkeyResolution resolveCommand(int keyCode, HotkeyModifiers modifiers, const HotkeyModeFlags& flags) const;
    std::optional<HotkeyCommand> builtInCommand(
        int keyCode, HotkeyModifiers modifiers, const HotkeyModeFlags& flags) const;

    const HotkeyRegistry* m_registry;
};
