#pragma once

#include <QObject>

#include <memory>

// Tells when the machine wakes from sleep. On Linux: logind's PrepareForSleep signal on the
// system bus (false = resumed); where no logind answers, it simply never fires.
class SleepWatcher : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~SleepWatcher() override = default;

    // Whether a wake can ever be reported here.
    virtual bool isAvailable() const = 0;

    // A new watcher: the Linux one, or the fake when the platform runs on fakes.
    static std::unique_ptr<SleepWatcher> create(QObject* parent = nullptr);

signals:
    void willSleep();
    void didWake();
};

// Scriptable stand-in: tests call simulateWake().
class FakeSleepWatcher : public SleepWatcher {
    Q_OBJECT
public:
    using SleepWatcher::SleepWatcher;
    bool isAvailable() const override { return true; }
    void simulateSleep() { emit willSleep(); }
    void simulateWake() { emit didWake(); }
};
