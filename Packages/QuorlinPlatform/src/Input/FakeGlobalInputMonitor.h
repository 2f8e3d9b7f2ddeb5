#pragma once

#include <QuorlinPlatform/Input/GlobalInputMonitor.h>
#include <QuorlinPlatform/Input/PointerFollower.h>

#include <optional>
#include <utility>

// A monitor a test drives: it records what it was asked and emits what the test injects, on the
// test's thread. As a follower it moves nothing: it records the window it was given, and every
// pointer move the test injects is reported all the same.
class FakeGlobalInputMonitor : public GlobalInputMonitor, public PointerFollower {
    Q_OBJECT
public:
    StartResult start() override;
    void stop() override;
    bool isRunning() const override { return running; }
    void setGrabbedKeys(const QList<GlobalKeyGrab>& grabs) override;
    bool isKeyDown(quint16 virtualKeyCode) const override { return keysDown.contains(virtualKeyCode); }
    bool reportsEveryKeyPress() const override { return keyPressesReported; }
    void setFollowsStillPointer(bool follows) override { followsStillPointer = follows; }
    // While set, movePointer() reports nothing (the place is kept); when it ends, the last place
    // kept is reported if it differs from the last one reported, as the monitor's read would.
    void setPointerMovesReportedElsewhere(bool elsewhere) override;
    PointerFollower* pointerFollower() override { return this; }
    bool follow(const FollowedWindow& window) override
    {
        followed = window;
        return true;
    }
    std::optional<QPoint> stopFollowing() override
    {
        followed.reset();
        return std::exchange(heldPointer, std::nullopt);
    }
    // The pointer as last moved (movePointer), while `pointerReadable`; counted in pointerReads.
    std::optional<QPoint> readPointerNow() override;
    bool canReadPointerNow() const override { return pointerReadable; }

    // Emits a key-down, a pointer move, a button press.
    void pressKey(quint16 keyCode, quint32 modifiers = 0, const QString& layoutText = QString(), bool isRepeat = false,
        quint32 time = 0);
    void movePointer(const QPoint& nativePosition);
    void pressButton(int button, const QPoint& nativePosition);
    void scroll(double vertical, double horizontal, const QPoint& nativePosition);

    // What start() answers when stopped.
    StartResult nextStartResult = StartResult::started;
    bool running = false;
    int startCount = 0;
    int stopCount = 0;
    QList<GlobalKeyGrab> grabbedKeys;
    // Combinations another client holds: asking for them reports grabFailed.
    QList<GlobalKeyGrab> heldElsewhere;
    // The keys isKeyDown() reports as held.
    QList<quint16> keysDown;
    // What reportsEveryKeyPress() answers: false stands for a monitor whose key state holds keys
    // it never reported (a test then sets keysDown without pressKey).
    bool keyPressesReported = true;
    // As last set: whether a pointer warped without motion would be read (movePointer stands in
    // for such a read).
    bool followsStillPointer = false;
    // As last set, and how often it changed.
    bool pointerMovesReportedElsewhere = false;
    int pointerMovesReportedElsewhereChanges = 0;
    // The window followed now, and the pointer stopFollowing() answers (once).
    std::optional<FollowedWindow> followed;
    std::optional<QPoint> heldPointer;
    // Whether readPointerNow() answers (a monitor that can read the pointer on the caller's
    // thread), and how often it was asked.
    bool pointerReadable = false;
    int pointerReads = 0;

private:
    std::optional<QPoint> m_lastReported;
    std::optional<QPoint> m_keptPointer;
    // Where movePointer() last put the pointer.
    std::optional<QPoint> m_pointer;
};
