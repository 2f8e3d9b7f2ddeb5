// The live tools as the launched delegate runs them: hotkeys through every path, mode switching,
// the settings bindings, pointer broadcasting and Escape.
#include "LiveToolsHarness.h"
#include "TestEnvironment.h"

#include <QuorlinApp/Controller/EscapeHandler.h>
#include <QuorlinApp/Controller/PendingCaptureTracker.h>
#include <QuorlinApp/Controller/PerDisplayWindowSet.h>
#include <QuorlinApp/Controller/PointerOverlaySuppression.h>
#include <QuorlinApp/Controller/SettingsBindings.h>
#include <QuorlinApp/Controller/SystemHotkeys.h>
#include <QuorlinApp/Drawing/DrawingView.h>
#include <QuorlinApp/Drawing/DrawingWindow.h>

#include <QuorlinCore/Design/QuorlinPalette.h>
#include <QuorlinCore/Geometry/ScreenCoordinates.h>
#include <QuorlinCore/Magnifier/ZoomView.h>
#include <QuorlinCore/Magnifier/ZoomWindow.h>
#include <QuorlinCore/Overlay/HaloWindow.h>
#include <QuorlinCore/Overlay/OverlayView.h>
#include <QuorlinCore/Overlay/OverlayWindow.h>
#include <QuorlinLectureKit/Slides/SlideDeckLoader.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTest>

namespace {
using H = LiveToolsHarness;
constexpr quint16 keyS = 1, keyD = 2, keyZ = 6, key4 = 21, keyEscape = 53;

bool overlaysShown(AppDelegate& delegate)
{
    const auto overlays = delegate.windowSet().overlayWindows();
    return !overlays.isEmpty()
        && std::all_of(overlays.begin(), overlays.end(), [](QWidget* w) { return w->isVisible(); });
}
} // namespace

TEST(LiveTools, OnePressArrivingThroughEveryPathRunsOnce)
{
    H h;
    // Ctrl+Shift+D reaches the key map, system hot key 3 and the desktop key monitor.
    h.press(keyD, H::C | H::S);
    EXPECT_EQ(h.settings().mode(), OverlayMode::draw);
    h.now += 0.1;
    h.press(keyD, H::C | H::S);
    EXPECT_EQ(h.settings().mode(), OverlayMode::draw) << "a repeat within 0.16 s";
    h.now += 0.2;
    h.press(keyD, H::C | H::S);
    EXPECT_EQ(h.settings().mode(), OverlayMode::none) << "pressed again 0.2 s later";

    // A, B, A within the window: all three run.
    h.now += 1;
    h.press(keyS, H::C | H::S);
    EXPECT_EQ(h.settings().mode(), OverlayMode::spotlight);
    h.now += 0.05;
    h.press(keyD, H::C | H::S);
    EXPECT_EQ(h.settings().mode(), OverlayMode::draw);
    h.now += 0.05;
    h.press(keyS, H::C | H::S);
    EXPECT_EQ(h.settings().mode(), OverlayMode::spotlight);
}

// One press reaches the key map and a system hot key in the same event, and the key caption shows
// between the two: on a busy machine that took longer than the repeat filter's window, and a mode
// or a pause went on and straight off again. Here every caption takes a whole second.
TEST(LiveTools, OnePressRunsOnceHoweverLongTheWorkBetweenItsPathsTakes)
{
    const quint16 keyF = 3;
    struct Case {
        const char* name;
        OverlayMode mode; // set before the press
        quint16 key;
        quint32 modifiers;
        std::function<bool(LiveToolsHarness&)> toggled; // the press's effect shows
    };
    const Case cases[] = {
        { "Ctrl+Shift+D turns drawing on", OverlayMode::none, keyD, H::C | H::S,
            [](H& h) { return h.settings().mode() == OverlayMode::draw; } },
        { "Ctrl+Shift+D turns drawing off", OverlayMode::draw, keyD, H::C | H::S,
            [](H& h) { return h.settings().mode() == OverlayMode::none; } },
        { "Ctrl+Shift+S turns the spotlight on", OverlayMode::none, keyS, H::C | H::S,
            [](H& h) { return h.settings().mode() == OverlayMode::spotlight; } },
        { "Alt+F in drawing fills", OverlayMode::draw, keyF, H::A, [](H& h) { return h.settings().drawFilled(); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        H h;
        h.settings().setMode(c.mode);
        h.settings().setDrawFilled(false);
        h.now += 5;
        QObject::connect(&h.delegate->hotkeyManager(), &HotkeyManager::keyPress, [&h] { h.now += 1; });
        // Three presses a few seconds apart: each one toggles once.
        for (int press = 0; press < 3; ++press) {
            const bool expectToggled = press % 2 == 0;
            h.press(c.key, c.modifiers);
            EXPECT_EQ(c.toggled(h), expectToggled) << "after press " << press + 1;
            h.now += 3;
        }
    }
}

TEST(LiveTools, SystemHotKeysCarryTheirNumbers)
{
    H h;
    QList<quint32> ids;
    for (const auto& hotkey : h.delegate->systemHotkeys().modeHotkeys())
        ids << hotkey.id;
    EXPECT_EQ(ids, (QList<quint32> { 1, 2, 3, 5, 4, 10, 11, 12, 15, 13, 14 }));
    EXPECT_EQ(SystemHotkeys::carbonModifierFlags(HotkeyModifiers::command() | HotkeyModifiers::shift()), 768u);
    EXPECT_EQ(SystemHotkeys::modeContextFillHotkeyID(), 115u);
    EXPECT_TRUE(h.delegate->systemHotkeys().modeContextHotkeys().isEmpty());

    // Clear all outside drawing: not handled, not grabbed.
    EXPECT_EQ(h.delegate->systemHotkeys().handleSystemHotkey(4), SystemHotkeys::eventNotHandledStatus);
    EXPECT_FALSE(h.grabbed(7, H::C | H::S));

    // Drawing installs the tool keys (Alt+V is 101, Ctrl+W 116) and grabs those that act in it
    // (the webcam key acts only while presenting).
    h.settings().setMode(OverlayMode::draw);
    QList<quint32> context;
    for (const auto& hotkey : h.delegate->systemHotkeys().modeContextHotkeys())
        context << hotkey.id;
    ASSERT_EQ(context.size(), 19);
    EXPECT_EQ(context.first(), 100u);
    EXPECT_EQ(context.last(), 118u);
    EXPECT_TRUE(h.grabbed(9, H::A));
    EXPECT_FALSE(h.grabbed(13, H::C));
    EXPECT_TRUE(h.grabbed(7, H::C | H::S));
    EXPECT_EQ(h.delegate->systemHotkeys().handleSystemHotkey(101 + 4), SystemHotkeys::handledStatus);
    EXPECT_EQ(h.settings().drawTool(), DrawingTool::arrow);

    h.settings().setMode(OverlayMode::none);
    EXPECT_TRUE(h.delegate->systemHotkeys().modeContextHotkeys().isEmpty());
    EXPECT_FALSE(h.grabbed(13, H::C));
}

TEST(LiveTools, TheRecordingEditionLeavesTheAreaCaptureKeyAlone)
{
    H h(QStringLiteral("recording"));
    EXPECT_EQ(h.delegate->productEdition(), QuorlinEdition::recording);
    EXPECT_FALSE(h.registry.action(HotkeyActionID("capture.area")));
    EXPECT_FALSE(h.grabbed(key4, H::A | H::S));
    for (const auto& hotkey : h.delegate->systemHotkeys().modeHotkeys())
        EXPECT_NE(hotkey.id, 11u);
    h.press(key4, H::A | H::S);
    EXPECT_FALSE(h.delegate->hotkeyDispatcher().lastDispatchedHotkeyID()) << "the command was dropped";
    EXPECT_TRUE(h.grabbed(15, H::A | H::S)) << "recording.toggle is registered and runs: grabbed";
}

TEST(LiveTools, EscapeEndsAModeInEveryEdition)
{
    for (const QString edition : { "combo", "capture", "recording", "lecture" }) {
        H h(edition);
        EXPECT_FALSE(h.grabbed(keyEscape, 0)) << qPrintable(edition) << ": nothing to end, Escape stays free";
        h.settings().setMode(OverlayMode::spotlight);
        EXPECT_TRUE(h.grabbed(keyEscape, 0)) << qPrintable(edition);
        h.press(keyEscape);
        EXPECT_EQ(h.settings().mode(), OverlayMode::none) << qPrintable(edition);
        EXPECT_FALSE(h.grabbed(keyEscape, 0)) << qPrintable(edition);
    }
}

TEST(LiveTools, ModeTransitions)
{
    H h;
    ModeController& modes = h.modes();
    modes.toggleMode(OverlayMode::draw);
    EXPECT_EQ(h.settings().mode(), OverlayMode::draw);
    EXPECT_TRUE(modes.drawingToolbarShown());
    EXPECT_TRUE(modes.drawingUtilityBarShown());
    EXPECT_TRUE(h.delegate->hotkeyManager().modeFlags().drawModeActive);
    const auto drawing = h.delegate->windowSet().drawingWindows();
    ASSERT_EQ(drawing.size(), 1);
    EXPECT_TRUE(drawing.first()->isActive() && drawing.first()->receivesInput());
    modes.toggleMode(OverlayMode::draw);
    EXPECT_EQ(h.settings().mode(), OverlayMode::none);
    EXPECT_FALSE(modes.drawingToolbarShown());
    EXPECT_FALSE(drawing.first()->isActive() || drawing.first()->receivesInput());

    // Spotlight while drawing switches straight over, with the tool bars gone.
    modes.toggleMode(OverlayMode::draw);
    modes.toggleMode(OverlayMode::spotlight);
    EXPECT_EQ(h.settings().mode(), OverlayMode::spotlight);
    EXPECT_EQ(modes.lastAppliedMode(), OverlayMode::spotlight);
    EXPECT_FALSE(modes.drawingToolbarShown());
    EXPECT_FALSE(modes.drawingUtilityBarShown());
    EXPECT_FALSE(h.delegate->hotkeyManager().modeFlags().drawModeActive);
    EXPECT_FALSE(h.delegate->escapeHandler().isEscapeKeyPolling()) << "Escape comes as key presses";
    EXPECT_FALSE(h.delegate->pointerBroadcaster().isZoomCursorPolling());

    // Minimized tools come back when drawing starts; other modes clear the flag.
    h.settings().setLectureToolsMinimized(true);
    modes.toggleMode(OverlayMode::draw);
    EXPECT_FALSE(h.settings().lectureToolsMinimized());
    EXPECT_TRUE(modes.drawingToolbarShown());
    h.settings().setMousePassThroughEnabled(true);
    h.runDeferred();
    EXPECT_FALSE(modes.drawingToolbarShown()) << "pass-through hides the tool bar";
    EXPECT_TRUE(h.delegate->hotkeyManager().modeFlags().pointerPassthroughActive);
}

TEST(LiveTools, ZoomWithoutScreenCaptureFallsBack)
{
    H h;
    h.screenCaptureAllowed = false;
    const int asked = h.permissionRequests;
    h.press(keyZ, H::C | H::S);
    EXPECT_EQ(h.settings().mode(), OverlayMode::none) << "the command ends at the permission";
    EXPECT_GT(h.permissionRequests, asked) << "the zoom command asks the delegate's access check";

    // Written by another path: refused and put back to the last applied mode.
    h.settings().setMode(OverlayMode::draw);
    h.settings().setMode(OverlayMode::zoom);
    EXPECT_EQ(h.settings().mode(), OverlayMode::draw);
    EXPECT_EQ(h.modes().lastAppliedMode(), OverlayMode::draw);

    // When the last applied mode was zoom itself, the fallback is none.
    h.screenCaptureAllowed = true;
    h.settings().setMode(OverlayMode::zoom);
    EXPECT_TRUE(h.delegate->pointerBroadcaster().isZoomCursorPolling());
    h.screenCaptureAllowed = false;
    h.settings().setMode(OverlayMode::zoom);
    EXPECT_EQ(h.settings().mode(), OverlayMode::none);
    EXPECT_FALSE(h.delegate->pointerBroadcaster().isZoomCursorPolling());
}

// Each move of the pointer reaches the magnifier once, at the pixel's centre: the loupe is drawn
// once a move, and comes to rest where the pointer is, not half a pixel beside it.
TEST(LiveTools, EachMoveReachesTheMagnifierOnceAtThePointer)
{
    H h;
    h.settings().setMode(OverlayMode::zoom);
    h.runDeferred();
    ASSERT_EQ(h.settings().mode(), OverlayMode::zoom);
    ZoomWindow* zoom = h.delegate->windowSet().zoomWindows().value(0);
    ASSERT_NE(zoom, nullptr);
    ZoomView* view = zoom->zoomView();
    std::vector<QPointF> drawnAt;
    QObject::connect(view, &ZoomView::aboutToRefresh, view, [&] { drawnAt.push_back(view->cursorGlobal()); });
    // Places on the test display (800 × 600), each at a pixel's centre.
    const QPointF places[] = { QPointF(640.5, 300.5), QPointF(220.5, 510.5), QPointF(760.5, 120.5),
        QPointF(640.5, 300.5) };
    for (int use = 0; use < 2; ++use) {
        for (const QPointF& place : places) {
            drawnAt.clear();
            h.pointer = place;
            h.monitor->movePointer(ScreenCoordinates::toQt(place).toPoint());
            h.runDeferred();
            EXPECT_EQ(view->cursorGlobal(), place);
            EXPECT_LE(drawnAt.size(), 1u) << "one move, one picture";
            for (const QPointF& at : drawnAt)
                EXPECT_EQ(at, place);
        }
        h.settings().setMode(OverlayMode::none);
        h.runDeferred();
        h.settings().setMode(OverlayMode::zoom);
        h.runDeferred();
    }
}

// The spotlight and the magnifier make a picture at each move: while the pointer moves, it is read
// once a frame and the desktop monitor hands its moves over; the tool follows every place read. The
// other modes leave the moves with the monitor, and leaving the tools hands them back, on every use.
TEST(LiveTools, TheSpotlightAndTheMagnifierReadThePointerOnceAFrameWhileItMoves)
{
    H h;
    h.monitor->pointerReadable = true;
    HotkeyManager& hotkeys = h.delegate->hotkeyManager();
    const struct {
        OverlayMode mode;
        bool readsEachFrame;
    } modes[] = { { OverlayMode::spotlight, true }, { OverlayMode::zoom, true }, { OverlayMode::draw, false },
        { OverlayMode::none, false } };
    // Where each tool shows the pointer now (the magnifier's view is y-up global, the overlay's
    // local to its display).
    const auto shownAt = [&](OverlayMode mode) -> std::optional<QPointF> {
        if (mode == OverlayMode::zoom) {
            ZoomWindow* zoom = h.delegate->windowSet().zoomWindows().value(0);
            return zoom ? std::optional(zoom->zoomView()->cursorGlobal()) : std::nullopt;
        }
        OverlayWindow* overlay = h.delegate->windowSet().overlayWindows().value(0);
        return overlay ? std::optional(overlay->overlayView()->cursorPosition() + overlay->targetFrame().topLeft())
                       : std::nullopt;
    };
    for (int use = 0; use < 2; ++use) {
        for (const auto& [mode, readsEachFrame] : modes) {
            SCOPED_TRACE(int(mode));
            h.settings().setMode(mode);
            h.runDeferred();
            ASSERT_EQ(h.settings().mode(), mode);
            EXPECT_EQ(hotkeys.readsMovesEachFrame(), readsEachFrame);
            // Places on the test display (800 × 600), each at a pixel's centre.
            const QPointF places[] = { QPointF(300.5, 200.5), QPointF(340.5, 230.5), QPointF(380.5, 260.5),
                QPointF(420.5, 290.5) };
            for (const QPointF& place : places) {
                h.pointer = place;
                h.monitor->movePointer(ScreenCoordinates::toQt(place).toPoint());
                EXPECT_EQ(hotkeys.isReadingMovesEachFrame(), readsEachFrame);
                EXPECT_EQ(h.monitor->pointerMovesReportedElsewhere, readsEachFrame);
                if (mode == OverlayMode::spotlight || mode == OverlayMode::zoom) {
                    EXPECT_TRUE(QuorlinTest::waitUntil([&] {
                        h.runDeferred();
                        return shownAt(mode) == place;
                    })) << "the tool follows the place read";
                }
            }
            if (readsEachFrame) {
                EXPECT_TRUE(QuorlinTest::waitUntil([&] { return !hotkeys.isReadingMovesEachFrame(); }))
                    << "the reads end once the pointer rests";
                EXPECT_FALSE(h.monitor->pointerMovesReportedElsewhere);
            }
        }
    }
    // Leaving the spotlight while the pointer is read hands the moves back at once.
    h.settings().setMode(OverlayMode::spotlight);
    h.runDeferred();
    h.monitor->movePointer(QPoint(100, 100));
    EXPECT_TRUE(hotkeys.isReadingMovesEachFrame());
    h.press(keyEscape);
    EXPECT_EQ(h.settings().mode(), OverlayMode::none);
    EXPECT_FALSE(hotkeys.isReadingMovesEachFrame());
    EXPECT_FALSE(h.monitor->pointerMovesReportedElsewhere);
}

TEST(LiveTools, HaloAndLaserExcludeEachOther)
{
    H h;
    EXPECT_EQ(h.delegate->settingsBindings().subscriptionCount(), 22);
    struct Case {
        bool haloBefore, laserBefore;
        bool setHalo; // else the laser
        bool value;
        bool haloAfter, laserAfter;
    } cases[] = {
        { false, true, true, true, true, false },
        { true, false, false, true, false, true },
        { false, true, true, false, false, true },
        { false, false, false, false, false, false },
    };
    for (const Case& c : cases) {
        h.settings().setCursorHaloEnabled(c.haloBefore);
        h.settings().setLaserPointerEnabled(c.laserBefore);
        if (c.setHalo)
            h.settings().setCursorHaloEnabled(c.value);
        else
            h.settings().setLaserPointerEnabled(c.value);
        EXPECT_EQ(h.settings().cursorHaloEnabled(), c.haloAfter);
        EXPECT_EQ(h.settings().laserPointerEnabled(), c.laserAfter);
    }
}

TEST(LiveTools, AssigningTheHeldValueRunsItsHandlerAgain)
{
    H h;
    int applied = 0;
    QObject observer;
    QObject::connect(&h.modes(), &ModeController::modeApplied, &observer, [&](OverlayMode) { ++applied; });
    const quint32 display = h.settings().drawingToolDisplayID();
    h.settings().setDrawingToolDisplayID(display);
    h.settings().setDrawingToolDisplayID(display);
    EXPECT_EQ(applied, 2) << "each assignment re-applies the mode";
    h.settings().setMode(h.settings().mode());
    EXPECT_EQ(applied, 3);
}

TEST(LiveTools, ClicksCloserThanTheDebounceShowOneRipple)
{
    struct Case {
        double gap;
        int ripples;
    } cases[] = { { 0.05, 1 }, { 0.06, 2 }, { 0.01, 1 } };
    for (const Case& c : cases) {
        H h;
        h.settings().setClickEffectsEnabled(true);
        int logged = 0;
        h.delegate->pointerBroadcaster().logClickIfRecording = [&](bool, const QPointF&) { ++logged; };
        const QPoint native(100, 100);
        h.pointer = ScreenCoordinates::fromQt(QPointF(native));
        // Each click arrives through the hotkey manager and the click monitor.
        h.monitor->pressButton(1, native);
        h.now += c.gap;
        h.monitor->pressButton(1, native);
        OverlayWindow* overlay = h.delegate->windowSet().overlayWindows().value(0);
        ASSERT_TRUE(overlay);
        EXPECT_EQ(overlay->overlayView()->clicks().size(), c.ripples) << c.gap;
        EXPECT_EQ(logged, c.ripples) << c.gap;
    }
}

TEST(LiveTools, SuppressedOverlaysGetNoRipplesButClicksAreLogged)
{
    H h;
    h.settings().setClickEffectsEnabled(true);
    int logged = 0;
    h.delegate->pointerBroadcaster().logClickIfRecording = [&](bool, const QPointF&) { ++logged; };
    auto lease = h.delegate->pointerOverlaySuppression().beginPointerOverlaySuppression();
    EXPECT_FALSE(overlaysShown(*h.delegate));
    h.settings().setMode(OverlayMode::spotlight);
    EXPECT_FALSE(overlaysShown(*h.delegate)) << "applying a mode keeps them out while suppressed";
    h.delegate->pointerBroadcaster().broadcastClick(true, h.pointer);
    EXPECT_EQ(h.delegate->windowSet().overlayWindows().value(0)->overlayView()->clicks().size(), 0);
    EXPECT_EQ(logged, 1);
    lease.end();
    EXPECT_TRUE(overlaysShown(*h.delegate));
}

TEST(LiveTools, EscapeCancelAndASecondSelectorAlwaysBringTheOverlaysBack)
{
    for (bool secondSelector : { false, true }) {
        H h;
        h.settings().setMode(OverlayMode::spotlight);
        PendingCaptureTracker& pending = h.delegate->pendingCaptures();
        PointerOverlaySuppression& suppression = h.delegate->pointerOverlaySuppression();
        pending.selectorPresented({}, suppression.beginPointerOverlaySuppression());
        if (secondSelector)
            pending.selectorPresented({}, suppression.beginPointerOverlaySuppression());
        EXPECT_EQ(suppression.depth(), 1) << secondSelector;
        EXPECT_FALSE(overlaysShown(*h.delegate));
        h.press(keyEscape);
        EXPECT_EQ(suppression.depth(), 0) << secondSelector;
        EXPECT_TRUE(overlaysShown(*h.delegate)) << secondSelector;
        EXPECT_FALSE(pending.hasPendingPreparation());
    }
}

// Where the desktop monitor tells the key state but does not report every press, a poll of the
// Escape key watches the pointer modes instead.
TEST(LiveTools, EscapePollCountsOnlyANewPress)
{
    H h;
    EscapeHandler& escape = h.delegate->escapeHandler();
    h.monitor->keyPressesReported = false;
    h.monitor->keysDown = { keyEscape };
    h.settings().setMode(OverlayMode::zoom);
    ASSERT_TRUE(escape.isEscapeKeyPolling());
    escape.escapeKeyPollTick();
    EXPECT_EQ(h.settings().mode(), OverlayMode::zoom) << "held before polling started";
    h.monitor->keysDown.clear();
    escape.escapeKeyPollTick();
    h.monitor->keysDown = { keyEscape };
    escape.escapeKeyPollTick();
    EXPECT_EQ(h.settings().mode(), OverlayMode::none);
    EXPECT_FALSE(escape.isEscapeKeyPolling());
    EXPECT_FALSE(h.delegate->pointerBroadcaster().isZoomCursorPolling());
}

// A monitor that reports every press needs no poll: Escape pressed anywhere ends the spotlight and
// the magnifier on its key event, every time, while a held key repeating and an Escape typed into
// a dialog of ours end nothing.
TEST(LiveTools, EscapePressesEndThePointerModesWithoutAPoll)
{
    struct Case {
        const char* name;
        OverlayMode mode;
    };
    const Case cases[] = { { "spotlight", OverlayMode::spotlight }, { "magnifier", OverlayMode::zoom } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        H h;
        EscapeHandler& escape = h.delegate->escapeHandler();
        HotkeyManager& hotkeys = h.delegate->hotkeyManager();
        auto settle = [&h] {
            for (int turn = 0; turn < 3; ++turn) {
                QCoreApplication::sendPostedEvents();
                h.runDeferred();
            }
        };
        for (int use = 1; use <= 3; ++use) {
            SCOPED_TRACE(use);
            h.now += 5;
            h.settings().setMode(c.mode);
            settle();
            ASSERT_EQ(h.settings().mode(), c.mode);
            EXPECT_FALSE(escape.isEscapeKeyPolling());

            // A held Escape repeating (held before the mode began) is no new press.
            h.monitor->pressKey(keyEscape, 0, QString(), true);
            settle();
            EXPECT_EQ(h.settings().mode(), c.mode) << "a repeat";

            // Typed into a dialog of ours: the dialog's.
            hotkeys.setKeyboardOwnedByDialog(true);
            h.press(keyEscape);
            settle();
            EXPECT_EQ(h.settings().mode(), c.mode) << "while a dialog owns the keyboard";
            hotkeys.setKeyboardOwnedByDialog(false);

            h.now += 1;
            h.press(keyEscape);
            settle();
            EXPECT_EQ(h.settings().mode(), OverlayMode::none);
            EXPECT_FALSE(escape.isEscapeKeyPolling());
        }
    }
}

TEST(LiveTools, EscapeInOwnWindowsAndFromOtherApplications)
{
    H h;
    EscapeHandler& escape = h.delegate->escapeHandler();
    // Shift-Escape in our own window is passed on.
    h.settings().setMode(OverlayMode::spotlight);
    EXPECT_FALSE(escape.handleLocalEscape(Qt::ShiftModifier));
    EXPECT_TRUE(escape.handleLocalEscape(Qt::NoModifier));
    EXPECT_EQ(h.settings().mode(), OverlayMode::none);
    // In draw, Escape typed elsewhere does nothing; in our window it is passed on to the canvas.
    h.settings().setMode(OverlayMode::draw);
    EXPECT_FALSE(escape.exitPointerOverlayFromEscapeFallback());
    EXPECT_FALSE(escape.handleLocalEscape(Qt::NoModifier));
    EXPECT_EQ(h.settings().mode(), OverlayMode::draw);
    // The exit-mode command leaves draw.
    EXPECT_TRUE(escape.exitCurrentModeFromEscape());
    EXPECT_EQ(h.settings().mode(), OverlayMode::none);
    EXPECT_FALSE(escape.exitCurrentModeFromEscape()) << "nothing left to end";
}

TEST(LiveTools, AutomaticLectureSessionFollowsDrawing)
{
    H h;
    bool recording = false;
    int starts = 0;
    int stops = 0;
    ModeController::Hooks& hooks = h.modes().hooks;
    hooks.isSessionRecording = [&] { return recording; };
    hooks.startAutomaticSession = [&] { ++starts, recording = true; };
    hooks.stopAutomaticSession = [&] { ++stops, recording = false; };
    h.settings().setAutoRecordSession(true);
    h.modes().toggleMode(OverlayMode::draw);
    EXPECT_EQ(starts, 0) << "no deck pages, no session";
    h.settings().setMode(OverlayMode::none);
    h.settings().slideDeckLoader()->setPageCount(3);
    h.modes().toggleMode(OverlayMode::draw);
    h.modes().applyMode(OverlayMode::draw);
    EXPECT_EQ(starts, 1) << "applying draw again starts nothing";
    h.modes().toggleMode(OverlayMode::spotlight);
    EXPECT_EQ(stops, 1) << "switching to spotlight saves it";
}

TEST(LiveTools, KeyClickBundleTurnsAllOnOrAllOff)
{
    H h;
    h.settings().setCursorHaloEnabled(true);
    h.settings().setClickEffectsEnabled(false);
    h.settings().setKeyDisplayEnabled(false);
    h.modes().toggleKeyClickBundle();
    EXPECT_FALSE(
        h.settings().cursorHaloEnabled() || h.settings().clickEffectsEnabled() || h.settings().keyDisplayEnabled());
    h.modes().toggleKeyClickBundle();
    EXPECT_TRUE(
        h.settings().cursorHaloEnabled() && h.settings().clickEffectsEnabled() && h.settings().keyDisplayEnabled());
}

// Without the input extensions the halo, click and key bundle (Ctrl+Shift+K) cannot see a key or a
// click: each press explains what is missing instead and turns nothing on; once they are there the
// same press turns the bundle on.
TEST(LiveTools, KeyClickBundleWithoutInputAccessShowsTheGuideAndTurnsNothingOn)
{
    H h;
    auto& permissions = static_cast<FakePermissionService&>(PermissionService::shared());
    h.settings().setCursorHaloEnabled(false);
    h.settings().setClickEffectsEnabled(false);
    h.settings().setKeyDisplayEnabled(false);
    permissions.accessibility = false;
    for (int press = 1; press <= 2; ++press) {
        const int alerts = h.permissionAlerts;
        h.modes().toggleKeyClickBundle();
        EXPECT_EQ(h.permissionAlerts, alerts + 1) << "press " << press << " explains the missing access";
        EXPECT_FALSE(
            h.settings().cursorHaloEnabled() || h.settings().clickEffectsEnabled() || h.settings().keyDisplayEnabled());
    }
    permissions.accessibility = true;
    const int alerts = h.permissionAlerts;
    h.modes().toggleKeyClickBundle();
    EXPECT_EQ(h.permissionAlerts, alerts);
    EXPECT_TRUE(h.settings().cursorHaloEnabled() && h.settings().clickEffectsEnabled() && h.settings().keyDisplayEnabled());
}

TEST(LiveTools, DrawingWindowDecisionPerMode)
{
    using M = ModeController;
    struct Case {
        OverlayMode mode;
        std::optional<quint32> input, output;
        quint32 display;
        M::DrawingWindowState expected;
    } cases[] = {
        { OverlayMode::none, 1, {}, 1, { false, false, false, 1 } },
        { OverlayMode::draw, 1, {}, 2, { true, true, false, 1 } },
        { OverlayMode::presentation, 1, 2, 1, { true, true, false, 1 } },
        { OverlayMode::presentation, 1, 2, 2, { true, false, true, 1 } },
        { OverlayMode::presentation, 1, 2, 3, { false, false, false, 0 } },
        { OverlayMode::presentation, 1, 1, 1, { true, true, false, 1 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(M::drawingWindowState(c.mode, c.input, c.output, c.display), c.expected)
            << rawValue(c.mode).toStdString();
}

TEST(LiveTools, RebuildingWithOneDisplay)
{
    H h;
    h.settings().setLecturePresentationActive(true);
    const int before = h.delegate->rebuildCount();
    int nested = 0;
    QObject observer;
    QObject::connect(&h.modes(), &ModeController::modeApplied, &observer, [&](OverlayMode) {
        ++nested;
        h.delegate->rebuildWindows(); // from inside a rebuild: dropped
    });
    h.delegate->rebuildWindows();
    EXPECT_EQ(h.delegate->rebuildCount(), before + 1);
    EXPECT_GE(nested, 1);
    EXPECT_FALSE(h.settings().lecturePresentationActive()) << "no audience display with one display";
    EXPECT_EQ(h.delegate->windowSet().windowCount(), 4) << "overlay, drawing, magnifier and backdrop";
}

TEST(LiveTools, KeysThatReachOtherApplicationsGoThroughTheDesktopMonitor)
{
    H h;
    // Drawing: F is kept for the canvas and runs once, whatever path saw it.
    h.settings().setMode(OverlayMode::draw);
    const bool filled = h.settings().drawFilled();
    ASSERT_TRUE(h.grabbed(3, 0));
    h.press(3);
    EXPECT_EQ(h.settings().drawFilled(), !filled);

    // Presenting: the digit keys are not taken from the focused application, yet pick a colour.
    h.now += 1;
    h.settings().setMode(OverlayMode::presentation);
    ASSERT_FALSE(h.grabbed(19, 0));
    h.monitor->pressKey(19);
    EXPECT_NE(h.settings().drawColor(), QuorlinPalette::swatchRed()) << "the monitor acts one turn later";
    h.runDeferred();
    EXPECT_EQ(h.settings().drawColor(), QuorlinPalette::swatchRed());
}

// A stroke on the canvas: the halo follows the pointer through the drag, also when the desktop's
// pointer stream says nothing while our window holds the pointer.
TEST(LiveTools, TheHaloFollowsThePointerDuringAStroke)
{
    H h;
    h.settings().setCursorHaloEnabled(true);
    h.settings().setMode(OverlayMode::draw);
    h.runDeferred();
    DrawingWindow* window = h.modes().controlDrawingWindow();
    ASSERT_NE(window, nullptr);
    OverlayWindow* overlay = h.delegate->windowSet().overlayWindows().value(0);
    ASSERT_NE(overlay, nullptr);
    QWidget* canvas = window->drawingView();
    const auto drag = [&](const QPointF& point, QEvent::Type type = QEvent::MouseMove) {
        h.pointer = point; // global, y up
        const QPointF local = ScreenCoordinates::toQt(point) - QPointF(canvas->mapToGlobal(QPoint(0, 0)));
        const bool release = type == QEvent::MouseButtonRelease;
        QMouseEvent event(type, local, ScreenCoordinates::toQt(point), release ? Qt::LeftButton : Qt::NoButton,
            release ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(canvas, &event);
    };
    const auto monitorMove = [&](const QPointF& point) {
        h.pointer = point;
        h.monitor->movePointer(ScreenCoordinates::toQt(point).toPoint());
    };
    const auto halo = [&] { return overlay->overlayView()->cursorPosition() + overlay->targetFrame().topLeft(); };
    for (const QPointF& point : { QPointF(300, 400), QPointF(360, 420), QPointF(500, 480) }) {
        drag(point);
        EXPECT_EQ(halo(), point);
    }
    // The canvas has the moves: the monitor reads and reports none meanwhile, one wake per move.
    EXPECT_TRUE(h.monitor->pointerMovesReportedElsewhere);

    // The stroke ends with the release, or with the canvas gone from under it: the monitor's moves
    // lead the halo again.
    enum class End { release, hidden };
    for (const End end : { End::release, End::hidden }) {
        SCOPED_TRACE(end == End::release ? "release" : "hidden");
        window->show();
        drag(QPointF(420, 300));
        ASSERT_TRUE(h.monitor->pointerMovesReportedElsewhere);
        if (end == End::release)
            drag(QPointF(430, 310), QEvent::MouseButtonRelease);
        else
            window->hide();
        EXPECT_FALSE(h.monitor->pointerMovesReportedElsewhere);
        monitorMove(QPointF(620, 200));
        EXPECT_EQ(halo(), QPointF(620, 200));
    }
}

// A pointer moved by another program (a warp: no move reaches the input stream), or one the
// stream missed after a drag or a menu: while a live tool shows, one reader follows the resting
// pointer (the input monitor, or our own low-rate reads on a desktop without it), and the halo
// gets there; without a live tool nothing reads a resting pointer.
TEST(LiveTools, TheHaloFollowsAPointerThatMovesWithoutMotionEvents)
{
    H h;
    h.settings().setCursorHaloEnabled(true);
    h.settings().setMode(OverlayMode::draw);
    h.runDeferred();
    OverlayWindow* overlay = h.delegate->windowSet().overlayWindows().value(0);
    ASSERT_NE(overlay, nullptr);
    PointerBroadcaster& pointer = h.delegate->pointerBroadcaster();
    pointer.broadcastOverlayCursor(h.pointer);
    EXPECT_TRUE(pointer.isStillPointerPolling());
    EXPECT_TRUE(h.monitor->followsStillPointer) << "the input monitor reads the resting pointer";

    // Places on the test display (800 × 600): a pointer cannot be warped beyond it.
    const QPointF warps[] = { QPointF(640, 300), QPointF(220, 510), QPointF(760, 120) };
    for (const QPointF& warped : warps) {
        h.pointer = warped;
        // What the monitor's read of the resting pointer reports.
        h.monitor->movePointer(ScreenCoordinates::toQt(warped).toPoint());
        EXPECT_EQ(overlay->overlayView()->cursorPosition(), warped - overlay->targetFrame().topLeft());
    }

    // No live tool: nothing reads the resting pointer.
    h.settings().setCursorHaloEnabled(false);
    EXPECT_FALSE(pointer.isStillPointerPolling());
    EXPECT_FALSE(h.monitor->followsStillPointer);
    h.settings().setCursorHaloEnabled(true);
    EXPECT_TRUE(pointer.isStillPointerPolling());
    EXPECT_TRUE(h.monitor->followsStillPointer);

    // A capture holds the overlays back while the mode changes under it (a mode picked during the
    // countdown): once the capture ends, a warped pointer still reaches the halo, as nothing but a
    // real move of the mouse would look again.
    {
        auto lease = h.delegate->pointerOverlaySuppression().beginPointerOverlaySuppression();
        h.settings().setMode(OverlayMode::none);
        h.runDeferred();
        EXPECT_TRUE(h.monitor->followsStillPointer) << "held back by a capture";
        lease.end();
    }
    h.runDeferred();
    overlay = h.delegate->windowSet().overlayWindows().value(0);
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(h.monitor->followsStillPointer) << "after the capture";
    for (const QPointF& warped : warps) {
        h.pointer = warped + QPointF(10, -10);
        h.monitor->movePointer(ScreenCoordinates::toQt(h.pointer).toPoint());
        EXPECT_EQ(overlay->overlayView()->cursorPosition(), h.pointer - overlay->targetFrame().topLeft())
            << "after the capture";
    }

    // A desktop without the global monitors: our own reads follow, and the monitor reads nothing.
    pointer.removeMonitors();
    pointer.updateStillPointerPolling();
    EXPECT_TRUE(pointer.isStillPointerPolling());
    EXPECT_FALSE(h.monitor->followsStillPointer);
    for (const QPointF& warped : warps) {
        h.pointer = warped + QPointF(-20, 10);
        EXPECT_TRUE(QuorlinTest::waitUntil([&] {
            return overlay->overlayView()->cursorPosition() == h.pointer - overlay->targetFrame().topLeft();
        })) << "the halo stays where the last reported move left it";
    }
    h.settings().setCursorHaloEnabled(false);
    EXPECT_FALSE(pointer.isStillPointerPolling());
}

// While the halo is all that follows the pointer, the input monitor is handed the halo's window to
// move; a mode, the laser or the halo switched off hands the moves back to the application, and
// their end hands them to the monitor again, on every use.
TEST(LiveTools, TheMonitorMovesTheHaloOnlyWhileNothingElseFollowsThePointer)
{
    H h;
    h.settings().setCursorHaloEnabled(true);
    h.runDeferred();
    OverlayWindow* overlay = h.delegate->windowSet().overlayWindows().value(0);
    ASSERT_NE(overlay, nullptr);
    HaloWindow* halo = overlay->haloWindow();
    auto moveTo = [&](const QPointF& point) {
        h.pointer = point;
        h.monitor->movePointer(ScreenCoordinates::toQt(point).toPoint());
        h.runDeferred();
        halo->flushMove();
    };
    // The overlay hands the halo to its own window once nothing else shows (a laser trail fades
    // first).
    auto followedAfterMoving = [&](const QPointF& point) {
        return QuorlinTest::waitUntil([&] {
            moveTo(point);
            return h.monitor->followed.has_value();
        });
    };
    auto mode = [&](OverlayMode m) {
        return [&h, m] {
            h.settings().setMode(m);
            h.runDeferred();
        };
    };
    const struct Change {
        const char* name;
        std::function<void()> on;
        std::function<void()> off;
    } changes[] = {
        { "spotlight", mode(OverlayMode::spotlight), mode(OverlayMode::none) },
        { "magnifier", mode(OverlayMode::zoom), mode(OverlayMode::none) },
        { "drawing", mode(OverlayMode::draw), mode(OverlayMode::none) },
        { "presentation", mode(OverlayMode::presentation), mode(OverlayMode::none) },
        { "laser", [&] { h.settings().setLaserPointerEnabled(true); },
            [&] { h.settings().setCursorHaloEnabled(true); } },
        { "halo off", [&] { h.settings().setCursorHaloEnabled(false); },
            [&] { h.settings().setCursorHaloEnabled(true); } },
    };
    for (int round = 1; round <= 2; ++round) {
        for (const Change& change : changes) {
            SCOPED_TRACE(std::string(change.name) + ", round " + std::to_string(round));
            ASSERT_TRUE(followedAfterMoving(QPointF(400, 300)));
            EXPECT_EQ(h.monitor->followed->window, quint32(halo->winId()));
            EXPECT_TRUE(halo->isFollowed());
            // The follower moves the window by the pointer's travel: where the application would.
            EXPECT_EQ(h.monitor->followed->offset + ScreenCoordinates::toQt(QPointF(400, 300)).toPoint(),
                halo->placeOnDisplay().topLeft() + overlay->screen()->geometry().topLeft());

            change.on();
            moveTo(QPointF(420, 310));
            EXPECT_FALSE(h.monitor->followed.has_value());
            EXPECT_FALSE(halo->isFollowed());

            change.off();
            EXPECT_TRUE(followedAfterMoving(QPointF(380, 290)));
        }
    }
}
