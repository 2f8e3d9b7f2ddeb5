#pragma once

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPoint>
#include <QString>

#include <memory>
#include <optional>

// Modifier bits of the global input monitor, the same as the hotkey model's: Ctrl 1, Shift 2,
// Alt 4, Super 8. Caps Lock and Num Lock never count.
namespace GlobalInputModifier {
constexpr quint32 ctrl = 1;
constexpr quint32 shift = 2;
constexpr quint32 alt = 4;
constexpr quint32 super = 8;
} // namespace GlobalInputModifier

// One key-down seen anywhere on the desktop.
struct GlobalKeyEvent {
    // Virtual key code: the key's position on an ANSI keyboard (see KeyPositionTable).
    quint16 keyCode = 0;
    // GlobalInputModifier bits held when the key went down.
    quint32 modifiers = 0;
    // The key's text in the current keyboard layout with only Shift and Caps Lock applied (raw: may
    // be empty or a control character).
    QString layoutText;
    // An automatic repeat of a key that is held down.
    bool isRepeat = false;
    // The X server's time of the press (the time a window of ours that received the same press
    // sees in its key event); 0 when unknown.
    quint32 time = 0;

    bool operator==(const GlobalKeyEvent&) const = default;
};

// A key combination to keep from the other applications.
struct GlobalKeyGrab {
    quint16 keyCode = 0; // virtual key code
    quint32 modifiers = 0; // GlobalInputModifier bits, exactly

    bool operator==(const GlobalKeyGrab&) const = default;
};

Q_DECLARE_METATYPE(GlobalKeyEvent)

// Watches the keyboard and the pointer of the whole desktop without taking them from anyone, and
// keeps a given set of key combinations from the other applications (the keys the hotkeys
// consume). Keys that are not grabbed reach the focused application unchanged.
//
// The Linux monitor runs its own X connection on a thread of its own: its signals are emitted on
// that thread, so connect to them with an automatic or queued connection from a GUI-thread object.
// The fake emits on the caller's thread.
class PointerFollower;

class GlobalInputMonitor : public QObject {
    Q_OBJECT
public:
    enum class StartResult {
        started,
        alreadyRunning,
        noDisplay, // no X server to talk to
        noRawInput, // the X server offers no XInput 2.2 raw events
    };

    ~GlobalInputMonitor() override = default;

    // Starts watching. Does nothing while running.
    virtual StartResult start() = 0;
    // Stops watching and releases every grab. Safe to call when stopped.
    virtual void stop() = 0;
    // True while the monitor watches the desktop.
    virtual bool isRunning() const = 0;

    // Replaces the set of grabbed combinations. Applied by the monitor soon after (grabsApplied
    // follows); kept across stop() and start().
    virtual void setGrabbedKeys(const QList<GlobalKeyGrab>& grabs) = 0;

    // Whether the key at this virtual key code is held down now, on any keyboard, as far as the
    // running monitor has seen (false while stopped). Any thread.
    virtual bool isKeyDown(quint16 virtualKeyCode) const = 0;
    // Whether every key that isKeyDown() reports held was first reported by keyPressed (the key
    // state is kept from the same events). Then a watcher reacts to keyPressed and never needs to
    // read the key state over and over; otherwise only a poll of isKeyDown() sees every press.
    virtual bool reportsEveryKeyPress() const = 0;

    // Whether a pointer that moves without motion events is followed: a pointer warped by a
    // program (a remote desktop, a tablet driver, xdotool) reaches the raw input stream without a
    // move. While on, the pointer is read now and then while no motion comes, and pointerMoved
    // reports where it went; off (the default), nothing wakes while the pointer rests. Kept across
    // stop() and start(). GUI thread.
    virtual void setFollowsStillPointer(bool follows) = 0;
    // Whether a window of ours receives the pointer's moves itself for now (a drag on it: the
    // server sends every move to that window alone, and the application takes its moves from
    // there). Meanwhile the monitor neither reads the pointer for its moves nor reports them, so
    // that a move wakes the application once; a window moved with the pointer (PointerFollower)
    // still follows. When it ends, the pointer is read at once and reported if it moved. Clicks,
    // scrolls and keys are reported as ever. Kept across stop() and start(). GUI thread.
    virtual void setPointerMovesReportedElsewhere(bool elsewhere) = 0;
    // Moves a window of ours with the pointer on the monitor's own thread (see PointerFollower);
    // none where the monitor cannot.
    virtual PointerFollower* pointerFollower() { return nullptr; }
    // Where the pointer is now, in root-window pixels, read on the calling thread through a
    // connection kept for such reads alone (so that the answer wakes the caller and no other
    // thread); none where the monitor cannot read it so, or the read failed. GUI thread.
    virtual std::optional<QPoint> readPointerNow() { return std::nullopt; }
    // Whether readPointerNow() may answer (false once it cannot).
    virtual bool canReadPointerNow() const { return false; }

    // The Linux monitor normally, the fake when the platform runs on fakes.
    static std::unique_ptr<GlobalInputMonitor> create();

signals:
    void keyPressed(const GlobalKeyEvent& event);
    // The pointer moved; its position in root-window pixels.
    void pointerMoved(const QPoint& nativePosition);
    // A mouse button went down (1 left, 2 middle, 3 right, 4 to 7 wheel); the pointer position
    // in root-window pixels.
    void buttonPressed(int button, const QPoint& nativePosition);
    // The wheel turned (or a touchpad scrolled) anywhere: the distances in points, a wheel notch
    // counting 40, positive down and right; the pointer position in root-window pixels. Smooth
    // scrolling (touchpads, high-resolution wheels) counts through the device's scroll axes, one
    // increment a notch.
    void scrolled(double vertical, double horizontal, const QPoint& nativePosition);
    // The grabbed set now in effect has this many combinations.
    void grabsApplied(int count);
    // A combination could not be grabbed (another application holds it, or the key has no
    // position on this keyboard).
    void grabFailed(const GlobalKeyGrab& grab);
    // The monitor stopped on its own (the X connection broke).
    void connectionLost();
};

Q_DECLARE_METATYPE(GlobalKeyGrab)
