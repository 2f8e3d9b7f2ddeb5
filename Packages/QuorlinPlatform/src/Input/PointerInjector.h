#pragma once

#include <QList>
#include <QPoint>

#include <memory>

// Posts synthetic pointer input to whatever window lies under the pointer: the auto mode of the
// scrolling capture scrolls another program's window with it. On X11 this is the XTEST
// extension; X11 cannot send a scroll to one process, so the events go to the window under the
// pointer. GUI thread.
class PointerInjector {
public:
    virtual ~PointerInjector() = default;

    // Whether synthetic input can be posted here (the X server offers XTEST).
    virtual bool isAvailable() = 0;
    // Moves the pointer to a position in root-window pixels.
    virtual void warpPointer(const QPoint& nativePosition) = 0;
    // Turns the wheel by `notches`: positive scrolls down (the content moves up, button 5),
    // negative up (button 4). Returns once the server has taken the events.
    virtual void scrollNotches(int notches) = 0;

    // The XTEST injector, or the fake when the platform runs on fakes.
    static std::unique_ptr<PointerInjector> create();
};

// A pointer injector a test drives: it records what it was asked.
class FakePointerInjector : public PointerInjector {
public:
    bool isAvailable() override { return available; }
    void warpPointer(const QPoint& nativePosition) override { warps.append(nativePosition); }
    void scrollNotches(int notches) override { scrolls.append(notches); }

    bool available = true;
    QList<QPoint> warps;
    QList<int> scrolls;
};
