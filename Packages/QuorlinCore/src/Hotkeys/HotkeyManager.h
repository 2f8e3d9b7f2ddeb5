#pragma once

#include <QuorlinCore/Hotkeys/HotkeyCommand.h>
#include <QuorlinCore/Hotkeys/HotkeyKeyCombo.h>
#include <QuorlinCore/Hotkeys/HotkeyKeyPress.h>
#include <QuorlinCore/Hotkeys/HotkeyModeFlags.h>
#include <QuorlinCore/Hotkeys/HotkeyResolver.h>

#include <QElapsedTimer>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointF>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class GlobalInputMonitor;
class PointerFollower;
class HotkeyRegistry;
struct GlobalKeyEvent;
struct GlobalKeyGrab;

// The system-wide keyboard and pointer hook of the application. It watches every key press,
// pointer move and click of the desktop through the platform's global input monitor, resolves
// each key-down against the hotkey registry and the key map (HotkeyResolver) under the live mode
// flags, and hands the resulting command and the key's caption to the application. The keys that
// resolve to a consumed command are kept from the focused application: the manager has the monitor
// grab exactly those combinations, and recomputes them whenever a mode flag or the registry
// changes. Every other key reaches the focused application unchanged.
//
// Every key-down is also handed on as it came (`keyDown`), so that the application's own key
// paths (system hot keys, key monitors) read the same stream and can have further combinations
// kept from the other applications (`setExtraGrabbedCombos`): one grab layer serves them all.
//
// Use from the application (GUI thread):
//
//     auto* hotkeys = new HotkeyManager(this);            // the platform's monitor, shared registry
//     connect(hotkeys, &HotkeyManager::hotkey, this, &Controller::handleHotkey);
//     connect(hotkeys, &HotkeyManager::keyPress, this, &Controller::displayKeyPress);
//     connect(hotkeys, &HotkeyManager::mouseMove, this, &Controller::broadcastCursor);
//     connect(hotkeys, &HotkeyManager::mouseClick, this, &Controller::broadcastClick);
//     hotkeys->start();
//     ...
//     hotkeys->setDrawModeActive(mode == OverlayMode::draw);
//     hotkeys->setExitModeAvailable(mode != OverlayMode::none || captureFlowRunning);
//
// The four signals are emitted on the GUI thread (the thread the manager lives in), in the order
// the events happened; for one key-down `hotkey` comes before `keyPress`. Automatic key repeats are
// neither resolved nor delivered. The Boolean mode-flag setters may be called from any thread;
// everything else belongs to the GUI thread.
//
// An Escape press that a window of ours received itself (it was not kept from the focused window:
// an open text field closing, a dialog cancelling) is that window's; the manager does not also
// resolve it into a command, whichever of the two deliveries comes first.
//
// Log lines: "HotkeyManager: hid event tap 생성 실패" and "HotkeyManager: 이벤트 탭 생성 실패 (…)"
// when the desktop cannot be watched, "HotkeyManager: key grab 실패 key=… modifiers=…" when a
// combination cannot be kept from the other applications (another application holds it).
class HotkeyManager : public QObject {
    Q_OBJECT
public:
    using Hotkey = HotkeyCommand;
    using KeyPress = HotkeyKeyPress;

    // A stopped manager over the platform's global input monitor and the shared registry.
    explicit HotkeyManager(QObject* parent = nullptr);
    // A stopped manager over a given monitor and registry (tests).
    HotkeyManager(std::unique_ptr<GlobalInputMonitor> monitor, HotkeyRegistry& registry, QObject* parent = nullptr);
    // Stops the monitor (releasing every grab).
    ~HotkeyManager() override;

    // Starts watching the desktop; does nothing while running. Failures are logged and leave the
    // manager without input (isTapHealthy() false).
    void start();
    // Stops watching and releases the grabs. The mode flags are kept.
    void stop();
    void restart();
    // True while the desktop is being watched.
    bool isTapHealthy() const;

    void setDrawModeActive(bool active);
    void setTextEditingActive(bool active);
    void setPointerPassthroughActive(bool active);
    void setPresentationModeActive(bool active);
    // Whether there is something for Escape (exitMode) to end: a mode, a selection, a capture or
    // a recording flow. Escape is taken from the focused application only while this is set.
    void setExitModeAvailable(bool available);
    // Whether a dialog or text field of ours has the keyboard: while it has, no key resolves to a
    // command and nothing is grabbed (the extra combinations neither), so every key reaches it.
    void setKeyboardOwnedByDialog(bool owned);
    // Whether a window of ours that asks something without being a dialog is active: only the
    // capture, recording and mode shortcuts resolve and are grabbed.
    void setToolKeysOwnedByWindow(bool owned);
    // The combinations the active window of ours binds itself (an editor's Ctrl+Shift+Z): while
    // set, none of them resolves to a command here or on the application's key paths, and none is
    // kept from the window (an extra combination neither), so each reaches it. Empty when no such
    // window has the keyboard. GUI thread.
    void setKeysOwnedByWindow(const QList<HotkeyKeyCombo>& combos);
    QList<HotkeyKeyCombo> keysOwnedByWindow() const;
    bool isKeyOwnedByWindow(const HotkeyKeyCombo& combo) const;
    // The display that holds the input-taking drawing canvas; 0 means any display. With a
    // non-zero id the canvas keys apply only while the pointer is on that display, as the display
    // locator tells.
    void setCanvasDisplayID(quint32 displayID);
    // The display under a global point (y-up, see mouseMove); 0 when unknown. None set: never
    // outside the canvas.
    void setDisplayLocator(std::function<quint32(const QPointF& globalPoint)> locator);
    // Combinations to keep from the other applications besides those of the key map: the
    // application's system hot keys, which arrive through `keyDown`. GUI thread.
    void setExtraGrabbedCombos(const QList<HotkeyKeyCombo>& combos);
    // Which commands the application runs (an edition without a command's family drops it, a
    // command not built yet only logs): the keys of the others, extra combinations included, are
    // not kept from the other applications. None set: every command runs. Setting it recomputes
    // the grabs. GUI thread.
    void setCommandAvailability(std::function<bool(const HotkeyCommand&)> available);
    // Whether the key at this virtual key code is held down now (false while stopped).
    bool isKeyDown(quint16 keyCode) const;
    // Whether keyDown reports every press that isKeyDown() can see (the monitor keeps its key
    // state from the same events): then nothing needs to read the key state over and over.
    bool reportsEveryKeyPress() const;
    // Whether mouseMove also reports a pointer that moved without motion events (a warp): while
    // on, the monitor reads the pointer now and then while no motion comes; off, nothing reads a
    // resting pointer. It is on as well while a drawing canvas takes input on one display, whose
    // keys follow the pointer's display. Off by default. GUI thread.
    void setFollowsStillPointer(bool follows);
    bool followsStillPointer() const { return m_followsStillPointer; }
    // A move of the pointer that a window of ours received itself (a drag on a drawing canvas:
    // the server sends the moves to that window alone), y-up global coordinates. mouseMove reports
    // it as it reports the monitor's moves, and the monitor stops reading and reporting the moves
    // itself, so that a move wakes the application once instead of twice. Each report keeps the
    // monitor quiet for `ownWindowMovesHold` at most: a drag that ends unseen (the window hidden
    // under it) hands the moves back by itself. GUI thread.
    void reportOwnWindowPointerMove(const QPointF& globalPoint);
    // The drag on the window of ours ended: the monitor reports the moves again, the pointer at
    // once if it moved. Nothing when no window reports. GUI thread.
    void endOwnWindowPointerMoves();
    bool ownWindowReportsPointerMoves() const { return m_ownWindowMoves; }
    static constexpr int ownWindowMovesHold = 500; // ms
    // Whether each move of the pointer makes a new picture in the application (the spotlight, the
    // magnifier). While on and the pointer moves, it is read here once a display frame
    // (GlobalInputMonitor::readPointerNow) and mouseMove reports where it went; the monitor neither
    // reads nor reports the moves meanwhile. A frame then wakes the application for its timer and
    // the answer alone, where the monitor's reports woke the monitor's thread twice (its frame's
    // end and the answer) and this thread once more. After `frameReadsUntilRest` reads find the
    // pointer where it was, the monitor reports the moves again, and its next report starts the
    // reads again. A window of ours that reports the moves (reportOwnWindowPointerMove) has them to
    // itself meanwhile. Nothing changes where the monitor cannot read the pointer so. Off by
    // default. GUI thread.
    void setReadsMovesEachFrame(bool reads);
    bool readsMovesEachFrame() const { return m_readsMovesEachFrame; }
    // Whether the pointer is being read once a frame now.
    bool isReadingMovesEachFrame() const { return m_frameReads.isActive(); }
    static constexpr int frameReadInterval = 16; // ms
    static constexpr int frameReadsUntilRest = 6;
    // The monitor's pointer follower, if it has one (see PointerFollower): a window moved by it
    // moves without mouseMove, which reports the pointer again before any click or key.
    PointerFollower* pointerFollower() const;

    HotkeyModeFlags modeFlags() const;
    // The combinations currently kept from the other applications.
    QList<HotkeyKeyCombo> swallowedCombos() const;
    // The X server's time of the key press whose signals are being emitted (hotkey, keyPress,
    // keyDown), the time a window of ours that received the same press sees in its key event; 0
    // outside those signals or when the monitor does not know it. A path that also sees presses in
    // our windows tells by it that both are one press, however long apart they arrive.
    quint32 deliveringKeyTime() const { return m_deliveringKeyTime; }
    // The combinations of swallowedCombos() that another X client had grabbed first, as of the
    // last grabsChanged: they reach that program too (the command still runs here, from the raw
    // key events).
    QList<HotkeyKeyCombo> failedGrabs() const;

signals:
    void hotkey(const HotkeyCommand& command);
    void keyPress(const HotkeyKeyPress& caption);
    // Pointer moves and drags, in global coordinates that grow upward from the bottom-left corner
    // of the primary display (ScreenCoordinates).
    void mouseMove(const QPointF& globalPoint);
    // Left (isLeft true) and right mouse-downs, same coordinates. Other buttons are not reported.
    void mouseClick(bool isLeft, const QPointF& globalPoint);
    // Every key-down of the desktop, automatic repeats included, after `hotkey` and `keyPress` of
    // the same press: the raw stream that the application's system hot keys and key monitors read.
    // `keptFromOthers`: the combination was grabbed when the key went down (no other application
    // received it). `sentAsHotkey`: `hotkey` was emitted for this very press, so the press has its
    // command; a path that reads this stream runs none for it. (A repeat filter by time cannot
    // tell: what runs between the two signals, a command or the key caption, may take longer than
    // any window on a busy machine, and then one press ran twice.)
    void keyDown(const HotkeyKeyCombo& combo, bool isRepeat, bool keptFromOthers, bool sentAsHotkey);
    // The keys kept from the other applications now match swallowedCombos(), and failedGrabs()
    // names those another program holds (after a mode flag or the registry changed, and after
    // start()).
    void grabsChanged();

protected:
    // Notes the Escape presses that a window of ours received itself (see handleKey).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The reads once a frame: started by a move the monitor reported to `native`, one read, the end.
    void startFrameReads(const QPoint& native);
    void readFrame();
    void stopFrameReads();
    // Tells the monitor whether the moves are reported elsewhere now.
    void applyMovesElsewhere();
    void handleKey(const GlobalKeyEvent& event);
    void handlePointer(const QPoint& nativePosition);
    void pointerMovedTo(const QPointF& globalPoint);
    void handleButton(int button, const QPoint& nativePosition);
    void handleGrabFailed(const GlobalKeyGrab& grab);
    void handleGrabsApplied();
    void updateMouseOutsideCanvas();
    void setFlag(bool HotkeyModeFlags::*flag, bool value);
    void applyStillPointerFollowing();
    void updateGrabs();

    std::unique_ptr<GlobalInputMonitor> m_monitor;
    HotkeyRegistry& m_registry;
    HotkeyResolver m_resolver;

    mutable QMutex m_stateMutex;
    HotkeyModeFlags m_flags;
    quint32 m_canvasDisplayID = 0;
    QList<HotkeyKeyCombo> m_swallowed;
    QList<HotkeyKeyCombo> m_extraGrabs;
    QList<HotkeyKeyCombo> m_keysOwnedByWindow;
    // Failures reported for the grab set being applied, and those of the last applied set.
    QList<HotkeyKeyCombo> m_pendingFailedGrabs;
    QList<HotkeyKeyCombo> m_failedGrabs;
    bool m_grabsKnown = false;

    std::function<quint32(const QPointF&)> m_displayLocator;
    std::function<bool(const HotkeyCommand&)> m_commandAvailable;
    QPointF m_lastPointer;
    bool m_followsStillPointer = false;
    // A window of ours reports the moves (reportOwnWindowPointerMove), until the timer ends it.
    bool m_ownWindowMoves = false;
    QTimer m_ownWindowMovesEnd;
    QElapsedTimer m_lastOwnWindowMove;
    // Reads of the pointer once a frame (setReadsMovesEachFrame): wanted, under way, the place
    // read last (root-window pixels) and how many reads in a row found it there.
    bool m_readsMovesEachFrame = false;
    QTimer m_frameReads;
    std::optional<QPoint> m_lastFrameRead;
    int m_stillFrameReads = 0;
    // Whether the monitor was told that the moves are reported elsewhere (a window of ours, or
    // the reads once a frame).
    bool m_movesElsewhere = false;
    // The server time of the last Escape press a window of ours received; none before the first.
    std::optional<quint32> m_escapeTakenLocallyAt;
    // The server times of the last key presses a window of ours received while a dialog or text
    // field of ours held the keyboard. The input monitor reports the same presses on its own
    // connection, possibly after the dialog has closed; they stay the dialog's.
    QList<quint32> m_keysTakenByDialog;
    quint32 m_deliveringKeyTime = 0;
};
