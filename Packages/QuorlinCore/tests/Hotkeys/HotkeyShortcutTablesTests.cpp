#include <QuorlinCore/Hotkeys/CaptureShortcut.h>
#include <QuorlinCore/Hotkeys/ExitModeShortcut.h>
#include <QuorlinCore/Hotkeys/GlobalModeShortcut.h>
#include <QuorlinCore/Hotkeys/HotkeyKeyCombo.h>
#include <QuorlinCore/Hotkeys/RecordingPauseShortcut.h>
#include <QuorlinCore/Hotkeys/RecordingToggleShortcut.h>
#include <QuorlinCore/Hotkeys/ScreenControlShortcut.h>
#include <QuorlinCore/Hotkeys/SessionBookmarkShortcut.h>
#include <QuorlinCore/Overlay/DrawingCanvasActionShortcut.h>

#include <gtest/gtest.h>

#include <QSet>

TEST(HotkeyModifiers, SetAlgebraOverTheSpecifiedBits)
{
    const HotkeyModifiers commandShift = HotkeyModifiers::command() | HotkeyModifiers::shift();
    EXPECT_EQ(commandShift.rawValue(), 3u);
    EXPECT_EQ((HotkeyModifiers::option() | HotkeyModifiers::shift()).rawValue(), 6u);
    EXPECT_EQ(HotkeyModifiers::control().rawValue(), 8u);
    EXPECT_TRUE(HotkeyModifiers::command().isSubset(commandShift));
    EXPECT_TRUE(commandShift.isSuperset(HotkeyModifiers::shift()));
    EXPECT_TRUE(commandShift.isDisjoint(HotkeyModifiers::option()));
    EXPECT_EQ(commandShift - HotkeyModifiers::command(), HotkeyModifiers::shift());
    EXPECT_EQ((commandShift ^ HotkeyModifiers(5)).rawValue(), 6u);
    HotkeyModifiers set;
    EXPECT_TRUE(set.isEmpty());
    set.insert(HotkeyModifiers::control());
    set.remove(HotkeyModifiers::control());
    EXPECT_TRUE(set.isEmpty());
    // Captions name the keys Super, Alt, Shift, Ctrl; labels Ctrl, Alt, Shift, Super.
    EXPECT_EQ(HotkeyModifiers(15).captionKeys(), (QStringList { "Ctrl", "Alt", "Shift", "Super" }));
    EXPECT_EQ(HotkeyModifiers(15).labelKeys(), (QStringList { "Ctrl", "Alt", "Shift", "Super" }));
}

TEST(HotkeyKeyCombo, ExtraOrMissingModifierIsAnotherCombination)
{
    const HotkeyKeyCombo combo(21, HotkeyModifiers(6));
    QSet<HotkeyKeyCombo> set { combo };
    EXPECT_TRUE(set.contains(HotkeyKeyCombo(21, HotkeyModifiers(6))));
    EXPECT_FALSE(set.contains(HotkeyKeyCombo(21, HotkeyModifiers(14))));
    EXPECT_FALSE(set.contains(HotkeyKeyCombo(21, HotkeyModifiers(4))));
}

TEST(GlobalModeShortcut, TableAndLookups)
{
    struct Row {
        GlobalModeShortcut shortcut;
        int keyCode;
        const char* label;
        std::optional<quint32> carbon;
    } rows[] = {
        { GlobalModeShortcut::spotlight, 1, "Ctrl+Shift+S", 1 },
        { GlobalModeShortcut::zoom, 6, "Ctrl+Shift+Z", 2 },
        { GlobalModeShortcut::draw, 2, "Ctrl+Shift+D", 3 },
        { GlobalModeShortcut::lectureHero, 37, "Ctrl+Shift+L", std::nullopt },
        { GlobalModeShortcut::lecturePresentation, 35, "Ctrl+Shift+P", 5 },
        { GlobalModeShortcut::keyClickBundle, 40, "Ctrl+Shift+K", std::nullopt },
        { GlobalModeShortcut::cursorHalo, 4, "Ctrl+Shift+H", std::nullopt },
    };
    QList<GlobalModeShortcut> order;
    for (const Row& row : rows) {
        order << row.shortcut;
        EXPECT_EQ(keyCode(row.shortcut), row.keyCode);
        EXPECT_EQ(keyCombo(row.shortcut), HotkeyKeyCombo(row.keyCode, HotkeyModifiers(3)));
        EXPECT_EQ(keyLabel(row.shortcut), QString::fromLatin1(row.label));
        EXPECT_EQ(keyLabels(row.shortcut), QString::fromLatin1(row.label).split('+'));
        EXPECT_EQ(carbonFallbackID(row.shortcut), row.carbon);
    }
    EXPECT_EQ(allCases<GlobalModeShortcut>(), order);
    EXPECT_EQ(globalModeCarbonFallbackShortcuts(),
        (QList<GlobalModeShortcut> { GlobalModeShortcut::spotlight, GlobalModeShortcut::zoom, GlobalModeShortcut::draw,
            GlobalModeShortcut::lecturePresentation }));
    EXPECT_EQ(globalModeShortcutForKeyCode(6), GlobalModeShortcut::zoom);
    EXPECT_FALSE(globalModeShortcutForKeyCode(7));
    EXPECT_EQ(globalModeShortcutForCarbonFallbackID(5), GlobalModeShortcut::lecturePresentation);
    EXPECT_FALSE(globalModeShortcutForCarbonFallbackID(4));
    EXPECT_FALSE(globalModeShortcutForCarbonFallbackID(10));
}

TEST(CaptureShortcut, TableAndLookups)
{
    EXPECT_EQ(allCases<CaptureShortcut>(),
        (QList<CaptureShortcut> {
            CaptureShortcut::fullScreen, CaptureShortcut::region, CaptureShortcut::scroll, CaptureShortcut::window }));
    EXPECT_EQ(keyCombo(CaptureShortcut::region), HotkeyKeyCombo(21, HotkeyModifiers(6)));
    EXPECT_EQ(keyLabel(CaptureShortcut::fullScreen), QStringLiteral("Alt+Shift+3"));
    EXPECT_EQ(keyLabels(CaptureShortcut::window), (QStringList { "Alt", "Shift", "W" }));
    EXPECT_EQ(keyCode(CaptureShortcut::scroll), 23);
    EXPECT_EQ(captureShortcutForKeyCode(13), CaptureShortcut::window);
    EXPECT_FALSE(captureShortcutForKeyCode(22));
}

TEST(FixedShortcuts, LabelsAndKeys)
{
    EXPECT_EQ(RecordingPauseShortcut::keyCode, 49);
    EXPECT_EQ(RecordingPauseShortcut::modifiers.rawValue(), 6u);
    EXPECT_EQ(RecordingPauseShortcut::keyLabel(), QStringLiteral("Alt+Shift+Space"));
    EXPECT_EQ(RecordingPauseShortcut::keyLabels(), (QStringList { "Alt", "Shift", "Space" }));
    EXPECT_EQ(RecordingToggleShortcut::keyCode, 15);
    EXPECT_EQ(RecordingToggleShortcut::keyLabel(), QStringLiteral("Alt+Shift+R"));
    EXPECT_EQ(SessionBookmarkShortcut::keyCode, 11);
    EXPECT_EQ(SessionBookmarkShortcut::keyLabels(), (QStringList { "Ctrl", "B" }));
    EXPECT_EQ(ScreenControlShortcut::toggleKeyCode, 1);
    EXPECT_EQ(ScreenControlShortcut::toggleKeyLabel(), QStringLiteral("Ctrl+S"));
    EXPECT_EQ(ExitModeShortcut::keyCode, 53);
    EXPECT_EQ(ExitModeShortcut::keyLabel(), QStringLiteral("ESC"));
    EXPECT_EQ(ExitModeShortcut::symbolKeyLabel(), QStringLiteral("⎋"));
    EXPECT_EQ(ExitModeShortcut::keyLabels(), QStringList { "ESC" });
    EXPECT_EQ(DrawingCanvasActionShortcut::clearAllKeyCode, 7);
    EXPECT_EQ(DrawingCanvasActionShortcut::clearAllModifiers.rawValue(), 3u);
    EXPECT_EQ(DrawingCanvasActionShortcut::clearAllCarbonFallbackID, 4u);
    EXPECT_EQ(DrawingCanvasActionShortcut::clearAllKeyLabel(), QStringLiteral("Ctrl+Shift+X"));
    EXPECT_EQ(DrawingCanvasActionShortcut::clearAllKeyLabels(), (QStringList { "Ctrl", "Shift", "X" }));
    EXPECT_EQ(DrawingCanvasActionShortcut::undoKeyCode, 6);
    EXPECT_EQ(DrawingCanvasActionShortcut::redoKeyCode, 16);
    EXPECT_EQ(DrawingCanvasActionShortcut::undoRedoKeyLabels(), (QStringList { "Ctrl+Z", "/", "Ctrl+Y" }));
}
