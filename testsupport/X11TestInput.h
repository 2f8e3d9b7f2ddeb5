#pragma once

#include "TestEnvironment.h"

#include <QColor>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

class QWindow;

#include <chrono>
#include <optional>

// Input for X11 tests, each on an X connection of its own (not Qt's): synthetic key and pointer
// events through XTest, and a probe window of another client that records the keys it receives
// while it has the focus. Keys are X keycodes (evdev code + 8): Escape 9, A 38, S 39, Control_L
// 37, Shift_L 50, Alt_L 64.
namespace X11Test {

// Presses the modifiers in order, taps the key, releases the modifiers in reverse order; then
// makes a round trip so that the server has the events before the connection closes.
bool sendKeyCombination(const QList<int>& modifierKeycodes, int keycode);
// As a person types it: each modifier goes down a moment apart, the key is held for `hold`, then
// the key and the modifiers come up in reverse order. Every event reaches the server at its own
// time, so the receiver sees the same timing as from a keyboard.
bool typeKeyCombination(
    const QList<int>& modifierKeycodes, int keycode, std::chrono::milliseconds hold = std::chrono::milliseconds(80));
// A single key held down or let go (a key held across other keys).
bool pressKey(int keycode);
bool releaseKey(int keycode);
// Moves the pointer by (dx, dy) (relative moves: they produce raw motion events).
bool movePointerBy(int dx, int dy);
// Moves the pointer to a root-window position (no raw motion event).
bool movePointerTo(int x, int y);
// Presses and releases a mouse button (1 left, 3 right).
bool clickButton(int button);
// Presses or releases a mouse button alone (a drag is a press, pointer moves and a release).
bool pressButton(int button);
bool releaseButton(int button);

// Lets go of the mouse buttons and keys that are down on the X server now: a case that stopped
// between a press and its release leaves them down for every case after it on the same server.
// Names what it let go of ("button 1", "key 37"); nothing when nothing was down.
QStringList releaseHeldInput();

// Whether the window holding the keyboard focus (or one of its ancestors) has a title that
// contains `text`: keys typed now reach that window.
bool focusedWindowTitleContains(const QString& text);

// The colour of one pixel of the screen as the X server shows it (global coordinates; alpha
// dropped); 0 when it cannot be read.
QRgb screenPixel(const QPoint& global);
// Whether each channel of `pixel` lies within `tolerance` of `colour`.
bool colourNear(QRgb pixel, const QColor& colour, int tolerance = 24);

// One pixel of a window as the X server has it now (window coordinates, 0xRRGGBB), asked on a
// connection of the test's own; 0xdeadbeef when it cannot be read.
quint32 windowPixel(quint32 window, const QPoint& point);
// Where the X server has a window's origin on the root window now, asked on a connection of the
// test's own; (-1, -1) when it cannot say.
QPoint windowOrigin(quint32 window);

// A top-level window of this process that the X server shows (viewable), as the server has it.
struct ShownWindow {
    quint32 id = 0;
    QRect geometry; // on the root window
    QString title;
};
// This process's windows that the server shows over some part of `area` (root coordinates) now,
// asked of the server itself, not of Qt. A window the window manager framed counts by its frame.
QList<ShownWindow> shownWindowsOfThisProcess(const QRect& area);

// Makes a window of ours a small click-through one at `geometry` that the window manager leaves
// alone and that never takes the focus (the kind a pointer halo is).
void makeClickThrough(QWindow& window, const QRect& geometry);

// A small mapped, focused window of a separate client.
class ProbeWindow {
public:
    ProbeWindow();
    ~ProbeWindow();
    ProbeWindow(const ProbeWindow&) = delete;
    ProbeWindow& operator=(const ProbeWindow&) = delete;

    // True once the window is mapped and has the input focus.
    bool isReady() const { return m_ready; }
    // The keycode of the next key press the window receives, none when none arrives in time (a short
    // timeout checks that none comes).
    std::optional<int> nextKeyPress(
        std::chrono::milliseconds timeout = std::chrono::milliseconds(QuorlinTest::loadedMachineCeilingMs));
    // The button of the next button press on the window.
    std::optional<int> nextButtonPress(
        std::chrono::milliseconds timeout = std::chrono::milliseconds(QuorlinTest::loadedMachineCeilingMs));
    // Whether the window has the input focus now.
    bool hasFocus() const;
    // A point inside the window, in root coordinates (the window manager places the window).
    QPoint centreOnRoot() const;

private:
    struct Connection;
    std::optional<int> nextEvent(int responseType, std::chrono::milliseconds timeout);
    Connection* m_connection = nullptr;
    bool m_ready = false;
};

// Another client holding a key combination: a passive grab on the root window of its own
// connection (X keycode and core modifier mask: Shift 1, Control 4, Mod1/Alt 8), released when
// the object goes.
class KeyGrabHolder {
public:
    KeyGrabHolder(int keycode, int modifierMask);
    ~KeyGrabHolder();
    KeyGrabHolder(const KeyGrabHolder&) = delete;
    KeyGrabHolder& operator=(const KeyGrabHolder&) = delete;

    // True when the server gave this client the grab.
    bool isHeld() const { return m_held; }

private:
    void* m_connection = nullptr;
    bool m_held = false;
};

} // namespace X11Test
