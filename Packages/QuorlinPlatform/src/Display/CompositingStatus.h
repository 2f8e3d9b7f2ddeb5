#pragma once

#include <QObject>

#include <memory>

// Announces that a compositing manager started or stopped (on the GUI thread).
class CompositingStatusChanges : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void changed();
};

// Whether a compositing manager runs on the display, so that translucent windows blend with what
// is below them. Without one, a translucent window shows black where it should be clear.
class CompositingStatus {
public:
    virtual ~CompositingStatus() = default;

    // Asked afresh on every call (a compositing manager may start or stop at any time).
    virtual bool isCompositingManagerRunning() = 0;

    // Every see-through window listens here: when the compositing manager goes away, a window that
    // relied on it would show black where it should be clear, over the whole display. The watch
    // starts with the first call.
    static CompositingStatusChanges& changes();
    // Emits `changed` (what the watch does when the owner of the compositing selection changes).
    static void announceChange();

    // The implementation in use: the Linux one, or the fake when the platform runs on fakes.
    static CompositingStatus& shared();
    // Tests: replace the shared instance (nullptr restores the factory's choice).
    static void setShared(std::unique_ptr<CompositingStatus> status);

protected:
    // Starts watching the display for a compositing manager that comes or goes; called once.
    virtual void startWatching() { }
};
