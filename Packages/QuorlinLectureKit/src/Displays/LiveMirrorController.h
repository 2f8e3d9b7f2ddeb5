#pragma once

#include <QtGlobal>

#include <memory>

// Whatever makes one display repeat another. The desktop has no display arrangement that lasts
// only while an application runs, so the application's backend is a window on the presenter
// display that repeats the source display (LiveMirrorWindow); tests use a recording fake.
class LiveMirrorBackend {
public:
    virtual ~LiveMirrorBackend() = default;
    // Makes `presenter` show `source`; false when that could not be set up.
    virtual bool startMirror(quint32 presenter, quint32 source) = 0;
    // Ends what startMirror set up for `presenter`; false when that failed.
    virtual bool stopMirror(quint32 presenter) = 0;
};

// Keeps the presenter display repeating the source display while it is active. start() does
// nothing for equal identifiers or when already active; a failed start logs and stays inactive
// (start again retries); stop() and invalidate() end an active mirror and do nothing otherwise.
// Nothing survives the process: the mirror is a window of this application.
class LiveMirrorController {
public:
    LiveMirrorController(quint32 presenterID, quint32 sourceID, std::shared_ptr<LiveMirrorBackend> backend);
    ~LiveMirrorController();
    LiveMirrorController(const LiveMirrorController&) = delete;
    LiveMirrorController& operator=(const LiveMirrorController&) = delete;

    quint32 presenterDisplayID() const { return presenterDisplayID_; }
    quint32 sourceDisplayID() const { return sourceDisplayID_; }
    bool isActive() const { return isActive_; }

    void start();
    void stop();
    void invalidate();

private:
    const quint32 presenterDisplayID_;
    const quint32 sourceDisplayID_;
    std::shared_ptr<LiveMirrorBackend> backend_;
    bool isActive_ = false;
};
