// The key tables of the live tools, case by case: the drawing-mode key map of the key monitors and
// what each command does (its toast, its mode gate) once dispatched.
#include "LiveToolsHarness.h"

#include <QuorlinApp/Controller/HotkeyCommands.h>
#include <QuorlinApp/Controller/SystemHotkeys.h>

#include <QuorlinCore/Drawing/DrawingTool.h>
#include <QuorlinCore/Hotkeys/HotkeyKeyCombo.h>

#include <QuorlinLectureKit/Sessions/SessionRecorder.h>

#include <gtest/gtest.h>

namespace {

using K = HotkeyCommand::Kind;

const HotkeyModifiers none;
const HotkeyModifiers ctrl = HotkeyModifiers::command();
const HotkeyModifiers shift = HotkeyModifiers::shift();
const HotkeyModifiers alt = HotkeyModifiers::option();
const HotkeyModifiers super = HotkeyModifiers::control();

QString identifierOf(const std::optional<HotkeyCommand>& command)
{
    return command ? command->dispatchIdentifier() : QStringLiteral("-");
}

QString tool(DrawingTool tool)
{
    return HotkeyCommand::drawTool(tool).dispatchIdentifier();
}

} // namespace

// What the monitors make of a key in drawing mode (virtual key codes of the key positions).
TEST(HotkeyTables, DrawingModeKeyMap)
{
    LiveToolsHarness h;
    h.settings().setMode(OverlayMode::draw);
    const SystemHotkeys& keys = h.delegate->systemHotkeys();
    const struct Case {
        int key;
        HotkeyModifiers modifiers;
        QString expected;
    } cases[] = {
        { 1, ctrl, QStringLiteral("togglePassthrough") }, // Ctrl+S
        { 9, alt, tool(DrawingTool::select) }, // Alt+V
        { 3, alt, QStringLiteral("toggleFill") }, // Alt+F
        { 7, ctrl | shift, QStringLiteral("clearDrawing") }, // Ctrl+Shift+X
        { 8, ctrl | shift, QStringLiteral("-") }, { 7, ctrl | shift | alt, QStringLiteral("-") },
        { 6, ctrl | alt, QStringLiteral("-") }, { 3, ctrl, QStringLiteral("toggleAutoFade") }, // Ctrl+F
        { 6, ctrl, QStringLiteral("drawUndo") }, // Ctrl+Z
        { 11, ctrl, QStringLiteral("addSessionBookmark") }, // Ctrl+B
        { 15, ctrl, QStringLiteral("toggleShapeRecognition") }, // Ctrl+R
        { 16, ctrl, QStringLiteral("drawRedo") }, // Ctrl+Y
        { 0, ctrl, QStringLiteral("-") }, // Ctrl+A
        { 15, shift, QStringLiteral("resetNumberStamp") }, // Shift+R
        { 14, shift, QStringLiteral("-") }, { 35, super, QStringLiteral("-") },
        { 3, none, QStringLiteral("toggleFill") }, // F
        { 11, none, QStringLiteral("toggleLectureTheme") }, // B
        { 18, none, QStringLiteral("drawColor:0") }, // 1 … 6
        { 19, none, QStringLiteral("drawColor:1") }, { 20, none, QStringLiteral("drawColor:2") },
        { 21, none, QStringLiteral("drawColor:3") }, { 23, none, QStringLiteral("drawColor:4") },
        { 22, none, QStringLiteral("drawColor:5") }, { 26, none, QStringLiteral("-") }, // 7
        { 27, none, QStringLiteral("toggleDrawingToolbarChrome") }, // -
        { 123, none, QStringLiteral("prevPage") }, { 124, none, QStringLiteral("nextPage") },
        { 13, none, QStringLiteral("toggleSpotlight") }, // W
        { 6, none, QStringLiteral("toggleZoom") }, // Z
        { 35, none, tool(DrawingTool::brush) }, // P
        { 4, none, tool(DrawingTool::highlighter) }, // H (the older key)
        { 7, none, tool(DrawingTool::eraser) }, // X (the older key)
        { 9, none, tool(DrawingTool::select) }, // V
        { 12, none, QStringLiteral("-") }, // Q
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("key %1 modifiers %2").arg(c.key).arg(c.modifiers.rawValue()).toStdString());
        EXPECT_EQ(identifierOf(keys.drawingModeHotkey(HotkeyKeyCombo(quint16(c.key), c.modifiers), false)), c.expected);
        EXPECT_EQ(identifierOf(keys.drawingModeHotkey(HotkeyKeyCombo(quint16(c.key), c.modifiers), true)),
            QStringLiteral("-"))
            << "an automatic repeat is no command";
    }

    // Pass-through on: only Ctrl+S and the Alt letters still act.
    h.settings().setMousePassThroughEnabled(true);
    EXPECT_EQ(identifierOf(keys.drawingModeHotkey(HotkeyKeyCombo(1, ctrl), false)), "togglePassthrough");
    EXPECT_EQ(identifierOf(keys.drawingModeHotkey(HotkeyKeyCombo(9, alt), false)), tool(DrawingTool::select));
    EXPECT_EQ(identifierOf(keys.drawingModeHotkey(HotkeyKeyCombo(35, none), false)), "-");
    EXPECT_EQ(identifierOf(keys.drawingModeHotkey(HotkeyKeyCombo(6, ctrl), false)), "-");
    h.settings().setMousePassThroughEnabled(false);

    // Typing text, or outside drawing and presenting: nothing.
    h.settings().setDrawTextEditingActive(true);
    EXPECT_EQ(identifierOf(keys.drawingModeHotkey(HotkeyKeyCombo(35, none), false)), "-");
    h.settings().setDrawTextEditingActive(false);
    for (const OverlayMode mode : { OverlayMode::none, OverlayMode::spotlight, OverlayMode::zoom }) {
        h.settings().setMode(mode);
        EXPECT_EQ(identifierOf(keys.drawingModeHotkey(HotkeyKeyCombo(35, none), false)), "-");
        EXPECT_EQ(identifierOf(keys.drawingModeHotkey(HotkeyKeyCombo(6, ctrl), false)), "-");
    }
}

// What a dispatched command shows and whether the mode lets it act.
TEST(HotkeyTables, CommandsShowTheirToastsOnlyWhereTheyAct)
{
    LiveToolsHarness h;
    QStringList toasts;
    h.delegate->hotkeyCommands().hooks.showToast = [&](const QString& text) { toasts << text; };
    h.settings().setDrawAutoFadeDuration(2);
    h.settings().setDrawNumberStampStartValue(1);

    const struct Case {
        OverlayMode mode;
        HotkeyCommand command;
        QStringList toasts;
    } cases[] = {
        { OverlayMode::draw, K::toggleAutoFade, { "Auto-fade ON (2s)" } },
        { OverlayMode::draw, K::toggleAutoFade, { "Auto-fade OFF" } },
        { OverlayMode::draw, K::addSessionBookmark, { "Start session recording before adding bookmarks." } },
        { OverlayMode::none, K::addSessionBookmark, {} },
        { OverlayMode::draw, K::resetNumberStamp, { "Number stamp reset → 1" } },
        { OverlayMode::draw, K::toggleShapeRecognition, { "Shape recognition ON · auto-convert (Shift to bypass)" } },
        { OverlayMode::draw, K::toggleShapeRecognition, { "Shape recognition OFF" } },
        { OverlayMode::draw, K::togglePassthrough, { "Screen control ON · clicks pass through" } },
        { OverlayMode::draw, K::togglePassthrough, { "Screen control OFF · back to drawing" } },
        { OverlayMode::none, K::togglePassthrough, {} },
        { OverlayMode::spotlight, K::togglePassthrough, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command.dispatchIdentifier().toStdString());
        h.settings().setMode(c.mode);
        h.runDeferred();
        toasts.clear();
        h.delegate->hotkeyCommands().handleHotkey(c.command);
        EXPECT_EQ(toasts, c.toasts);
    }

    // With a session recording, the bookmark shortcut bookmarks a note.
    h.settings().setMode(OverlayMode::draw);
    SessionRecorder& recorder = *h.settings().sessionRecorder();
    recorder.start();
    toasts.clear();
    h.delegate->hotkeyCommands().handleHotkey(K::addSessionBookmark);
    EXPECT_EQ(toasts, QStringList { QStringLiteral("Note bookmark added") });
    ASSERT_EQ(recorder.currentEventCount(), 1);
    EXPECT_EQ(recorder.session()->events.last().event.category, SessionBookmarkCategory::note);
    recorder.stopAndSave();

    // Mode gates without toasts: the webcam only while presenting, clear all only on a canvas.
    h.settings().setMode(OverlayMode::draw);
    const bool webcam = h.settings().webcamPIPEnabled();
    h.delegate->hotkeyCommands().handleHotkey(K::toggleWebcamPIP);
    EXPECT_EQ(h.settings().webcamPIPEnabled(), webcam);
    const bool passThrough = h.settings().mousePassThroughEnabled();
    h.settings().setMode(OverlayMode::none);
    h.delegate->hotkeyCommands().handleHotkey(K::togglePassthrough);
    EXPECT_EQ(h.settings().mousePassThroughEnabled(), passThrough);
}

// Which commands this build runs: those whose subsystem is not there only log, and their keys
// are left to the other applications.
TEST(HotkeyTables, KeysOfCommandsNotBuiltStayWithOtherApplications)
{
    LiveToolsHarness h;
    const HotkeyCommands& commands = h.delegate->hotkeyCommands();
    const struct Case {
        HotkeyCommand command;
        bool runs;
    } cases[] = {
        { K::captureScreenshotArea, true },
        { K::captureScreenshotFull, true },
        { K::captureScreenshotWindow, true },
        { K::captureScrollArea, true },
        { K::toggleRecording, true },
        { K::pauseRecording, true },
        { K::toggleLecturePresentation, true },
        { K::toggleLectureHero, true },
        { K::toggleSpotlight, true },
        { K::toggleDraw, true },
        { K::exitMode, true },
        { HotkeyCommand::registeredAction(HotkeyActionID(QStringLiteral("capture.area"))), true },
        { HotkeyCommand::registeredAction(HotkeyActionID(QStringLiteral("capture.full"))), true },
        { HotkeyCommand::registeredAction(HotkeyActionID(QStringLiteral("capture.scroll"))), true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command.dispatchIdentifier().toStdString());
        EXPECT_EQ(commands.canRun(c.command), c.runs);
    }
    const auto grabbed = [&](quint16 key, quint32 modifiers) { return h.grabbed(key, modifiers); };
    const quint32 C = LiveToolsHarness::C;
    const quint32 S = LiveToolsHarness::S;
    const quint32 A = LiveToolsHarness::A;
    EXPECT_TRUE(grabbed(21, A | S)) << "Alt+Shift+4";
    EXPECT_TRUE(grabbed(20, A | S)) << "Alt+Shift+3";
    EXPECT_TRUE(grabbed(13, A | S)) << "Alt+Shift+W";
    EXPECT_TRUE(grabbed(15, A | S)) << "Alt+Shift+R";
    EXPECT_TRUE(grabbed(49, A | S)) << "Alt+Shift+Space";
    EXPECT_TRUE(grabbed(1, C | S)) << "Ctrl+Shift+S";
    EXPECT_TRUE(grabbed(2, C | S)) << "Ctrl+Shift+D";
    EXPECT_TRUE(grabbed(23, A | S)) << "Alt+Shift+5 (scrolling capture)";
    EXPECT_TRUE(grabbed(35, C | S)) << "Ctrl+Shift+P presents";
}

// The capture edition drops the drawing and live-overlay commands: their keys are not taken.
TEST(HotkeyTables, TheCaptureEditionTakesOnlyItsOwnKeys)
{
    LiveToolsHarness h(QStringLiteral("capture"));
    const quint32 C = LiveToolsHarness::C;
    const quint32 S = LiveToolsHarness::S;
    const quint32 A = LiveToolsHarness::A;
    EXPECT_TRUE(h.grabbed(21, A | S));
    EXPECT_FALSE(h.grabbed(1, C | S));
    EXPECT_FALSE(h.grabbed(2, C | S));
    EXPECT_FALSE(h.grabbed(35, C | S));
}
