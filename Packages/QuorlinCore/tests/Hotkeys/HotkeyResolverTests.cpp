#include <QuorlinCore/Hotkeys/HotkeyRegistry.h>
#include <QuorlinCore/Hotkeys/HotkeyResolver.h>

#include <gtest/gtest.h>

namespace {
constexpr quint32 C = HotkeyModifiers::commandBit; // Ctrl
constexpr quint32 S = HotkeyModifiers::shiftBit;
constexpr quint32 O = HotkeyModifiers::optionBit; // Alt
constexpr quint32 K = HotkeyModifiers::controlBit; // Super

enum Flags { none, esc, draw, drawText, drawPass, drawOutside, pres };

HotkeyModeFlags flagsFor(Flags f)
{
    HotkeyModeFlags flags;
    flags.exitModeAvailable = f != none;
    flags.drawModeActive = f == draw || f == drawText || f == drawPass || f == drawOutside;
    flags.textEditingActive = f == drawText;
    flags.pointerPassthroughActive = f == drawPass;
    flags.mouseOutsideCanvas = f == drawOutside;
    flags.presentationModeActive = f == pres;
    return flags;
}

struct Case {
    int keyCode;
    quint32 modifiers;
    Flags flags;
    const char* command; // dispatch identifier; "" for no command
    bool swallowed;
    QStringList caption; // empty for no caption
    const char* layoutText = "";
};

void registerActions(HotkeyRegistry& registry)
{
    registry.registerAction({ HotkeyActionID("capture.area"), HotkeyKeyCombo(21, HotkeyModifiers(O | S)), true, 11 });
    registry.registerAction(
        { HotkeyActionID("custom.ctrlz"), HotkeyKeyCombo(6, HotkeyModifiers(C)), true, std::nullopt });
    registry.registerAction(
        { HotkeyActionID("passing"), HotkeyKeyCombo(0, HotkeyModifiers(C | O)), false, std::nullopt });
}
} // namespace

TEST(HotkeyResolver, KeyMapTable)
{
    HotkeyRegistry registry;
    registerActions(registry);
    const HotkeyResolver resolver(registry);

    const Case cases[] = {
        // Captures and recording; a registered action wins over the built-in capture.
        { 21, O | S, none, "registered:capture.area", true, { "Alt", "Shift", "4" } },
        { 20, O | S, none, "captureScreenshotFull", true, { "Alt", "Shift", "3" } },
        { 23, O | S, draw, "captureScrollArea", true, { "Alt", "Shift", "5" } },
        { 13, O | S, none, "captureScreenshotWindow", true, { "Alt", "Shift", "W" } },
        { 49, O | S, none, "pauseRecording", true, { "Alt", "Shift", "Space" } },
        { 15, O | S, none, "toggleRecording", true, { "Alt", "Shift", "R" } },
        { 21, O | S | K, none, "", false, { "Alt", "Shift", "Super", "4" } },
        // Modes.
        { 1, C | S, none, "toggleSpotlight", true, { "Ctrl", "Shift", "S" } },
        { 6, C | S, draw, "toggleZoom", true, { "Ctrl", "Shift", "Z" } },
        { 35, C | S, none, "toggleLecturePresentation", true, { "Ctrl", "Shift", "P" } },
        { 4, C | S, pres, "toggleCursorHalo", true, { "Ctrl", "Shift", "H" } },
        // Clear drawing only on the active canvas.
        { 7, C | S, none, "", false, { "Ctrl", "Shift", "X" } },
        { 7, C | S, draw, "clearDrawing", true, { "Ctrl", "Shift", "X" } },
        { 7, O | S, draw, "", false, { "Alt", "Shift", "X" } },
        // Escape: only while there is something to end; never with a modifier.
        { 53, 0, none, "", false, { "⎋" } },
        { 53, 0, esc, "exitMode", true, { "⎋" } },
        { 53, S, esc, "", false, { "Shift", "⎋" } },
        // An open text field takes Escape (it closes the field); the next one leaves the mode.
        { 53, 0, drawText, "", false, { "⎋" } },
        { 53, 0, draw, "exitMode", true, { "⎋" } },
        // Canvas keys that beat the registry; outside the canvas the registry answers.
        { 6, C, draw, "drawUndo", true, { "Ctrl", "Z" } },
        { 6, C, drawOutside, "registered:custom.ctrlz", true, { "Ctrl", "Z" } },
        { 6, C, none, "registered:custom.ctrlz", true, { "Ctrl", "Z" } },
        { 16, C, draw, "drawRedo", true, { "Ctrl", "Y" } },
        { 3, C, draw, "toggleAutoFade", true, { "Ctrl", "F" } },
        { 15, C, draw, "toggleShapeRecognition", true, { "Ctrl", "R" } },
        { 16, C, drawOutside, "", false, { "Ctrl", "Y" } },
        // B: lecture theme on the canvas; letters reach a text being edited.
        { 11, 0, draw, "toggleLectureTheme", true, { "B" }, "b" },
        { 11, 0, drawText, "", false, { "B" }, "b" },
        // Ctrl+B bookmark, Ctrl+S pass-through in draw or presentation.
        { 11, C, draw, "addSessionBookmark", true, { "Ctrl", "B" } },
        { 11, C, drawText, "", false, { "Ctrl", "B" } },
        { 11, C, pres, "addSessionBookmark", true, { "Ctrl", "B" } },
        { 1, C, draw, "togglePassthrough", true, { "Ctrl", "S" } },
        { 1, C, drawOutside, "togglePassthrough", true, { "Ctrl", "S" } },
        { 1, C, drawPass, "togglePassthrough", true, { "Ctrl", "S" } },
        { 1, C, pres, "togglePassthrough", true, { "Ctrl", "S" } },
        { 1, C, none, "", false, { "Ctrl", "S" } },
        // Alt+tool letter and Alt+F in draw or presentation mode.
        { 9, O, drawOutside, "drawTool:select", true, { "Alt", "V" } },
        { 9, O, drawText, "drawTool:select", true, { "Alt", "V" } },
        { 9, O, pres, "drawTool:select", true, { "Alt", "V" } },
        { 9, O, none, "", false, { "Alt", "V" } },
        { 7, O, draw, "drawTool:eraser", true, { "Alt", "X" } },
        { 4, O, draw, "", false, { "Alt", "H" } },
        { 3, O, pres, "toggleFill", true, { "Alt", "F" } },
        // Plain canvas keys.
        { 18, 0, draw, "drawColor:0", true, { "1" } },
        { 23, 0, draw, "drawColor:4", true, { "5" } },
        { 22, 0, draw, "drawColor:5", true, { "6" } },
        { 27, 0, draw, "toggleDrawingToolbarChrome", true, { "-" } },
        { 13, 0, draw, "toggleSpotlight", true, { "W" } },
        { 6, 0, draw, "toggleZoom", true, { "Z" } },
        { 3, 0, draw, "toggleFill", true, { "F" } },
        { 35, 0, draw, "drawTool:brush", true, { "P" } },
        { 4, 0, draw, "drawTool:highlighter", true, { "H" } },
        { 7, 0, draw, "drawTool:eraser", true, { "X" } },
        { 124, 0, draw, "nextPage", true, { "→" } },
        { 123, 0, draw, "prevPage", true, { "←" } },
        { 15, S, draw, "resetNumberStamp", true, { "Shift", "R" } },
        // Presentation without draw mode: plain letters, digits and arrows are captions only.
        { 35, 0, pres, "", false, { "P" } },
        { 18, 0, pres, "", false, { "1" } },
        { 124, 0, pres, "", false, { "→" } },
        { 35, 0, drawPass, "", false, { "P" } },
        // No mode: captions, with the layout's text for a plain key.
        { 0, 0, none, "", false, { "Ä" }, "ä" },
        { 0, 0, none, "", false, { "A" }, "" },
        { 15, S, none, "", false, { "Shift", "R" }, "R" },
        // A keypad key with Ctrl has no caption: nothing at all.
        { 82, C, none, "", false, {} },
        // A registered action that lets its key through.
        { 0, C | O, none, "registered:passing", false, { "Ctrl", "Alt", "A" } },
    };

    for (const Case& c : cases) {
        const HotkeyResolution r = resolver.resolve(
            c.keyCode, HotkeyModifiers(c.modifiers), flagsFor(c.flags), QString::fromUtf8(c.layoutText));
        const QString where
            = QStringLiteral("key %1 modifiers %2 flags %3").arg(c.keyCode).arg(c.modifiers).arg(c.flags);
        EXPECT_EQ(r.command ? r.command->dispatchIdentifier() : QString(), QString::fromUtf8(c.command))
            << qPrintable(where);
        EXPECT_EQ(r.command && r.consumesEvent, c.swallowed) << qPrintable(where);
        EXPECT_EQ(r.caption ? r.caption->keys : QStringList(), c.caption) << qPrintable(where);
        if (r.caption) {
            EXPECT_EQ(r.caption->hasModifier, c.modifiers != 0) << qPrintable(where);
        }
    }
}

TEST(HotkeyResolver, SwallowsExactlyTheConsumedCombinations)
{
    HotkeyRegistry registry;
    registerActions(registry);
    const HotkeyResolver resolver(registry);

    const QList<HotkeyKeyCombo> idle = resolver.swallowedCombos(flagsFor(none));
    EXPECT_TRUE(idle.contains(HotkeyKeyCombo(21, HotkeyModifiers(O | S))));
    EXPECT_TRUE(idle.contains(HotkeyKeyCombo(1, HotkeyModifiers(C | S))));
    EXPECT_FALSE(idle.contains(HotkeyKeyCombo(53, HotkeyModifiers()))); // Escape passes when idle
    EXPECT_FALSE(idle.contains(HotkeyKeyCombo(0, HotkeyModifiers(C | O)))); // the passing action
    EXPECT_FALSE(idle.contains(HotkeyKeyCombo(18, HotkeyModifiers())));
    // Idle: the registry, 4 captures, pause, recording and 7 modes.
    EXPECT_EQ(idle.size(), 2 + 3 + 2 + 7);

    const QList<HotkeyKeyCombo> escapable = resolver.swallowedCombos(flagsFor(esc));
    EXPECT_TRUE(escapable.contains(HotkeyKeyCombo(53, HotkeyModifiers())));
    EXPECT_FALSE(escapable.contains(HotkeyKeyCombo(53, HotkeyModifiers(S))));
    EXPECT_EQ(escapable.size(), idle.size() + 1);

    const QList<HotkeyKeyCombo> drawing = resolver.swallowedCombos(flagsFor(draw));
    for (const HotkeyKeyCombo& combo :
        { HotkeyKeyCombo(18, {}), HotkeyKeyCombo(6, HotkeyModifiers(C)), HotkeyKeyCombo(7, HotkeyModifiers(C | S)),
            HotkeyKeyCombo(35, {}), HotkeyKeyCombo(9, HotkeyModifiers(O)), HotkeyKeyCombo(124, {}) })
        EXPECT_TRUE(drawing.contains(combo)) << combo.keyCode << " " << combo.modifiers.rawValue();
    EXPECT_FALSE(drawing.contains(HotkeyKeyCombo(4, HotkeyModifiers(O)))); // Alt+H picks no tool

    const QList<HotkeyKeyCombo> editing = resolver.swallowedCombos(flagsFor(drawText));
    EXPECT_FALSE(editing.contains(HotkeyKeyCombo(35, {}))); // letters reach the text field
    EXPECT_TRUE(editing.contains(HotkeyKeyCombo(9, HotkeyModifiers(O))));
}
