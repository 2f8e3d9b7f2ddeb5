#pragma once

#include <QObject>

#include <memory>

// Announces that the desktop's system tray came or went (on the GUI thread).
class TrayHostChanges : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void changed();
};

// Watches for the desktop's system tray host (the program that shows tray icons) starting or
// ending, so that the application's status handle can move into a tray that appears, or out of
// one that went, without looking from time to time.
class TrayHostStatus {
public:
    virtual ~TrayHostStatus() = default;

    // Whether comings and goings of the tray host are announced on `changes()`. False where
    // nothing watches (off X, no XFixes): a caller that must follow the tray then looks for
    // itself from time to time.
    virtual bool announcesChanges() = 0;

    // The announcements; the watch starts with the first call.
    static TrayHostChanges& changes();
    // Emits `changed` (what the watch does when the owner of the tray selection changes).
    static void announceChange();

    // The implementation in use: the Linux one, or the fake when the platform runs on fakes.
    static TrayHostStatus& shared();
    // Tests: replace the shared instance (nullptr restores the factory's choice).
    static void setShared(std::unique_ptr<TrayHostStatus> status);

protected:
    // Starts watching the display for a tray host that comes or goes; called once.
    virtual void startWatching() { }
};
