#pragma once

#include <QuorlinPlatform/Audio/CaptureDeviceCatalog.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

class QFileSystemWatcher;
struct pa_context;
struct pa_threaded_mainloop;

// The catalog on PulseAudio (or PipeWire's Pulse server) and V4L2: one connection that subscribes
// to source and server events and lists the sources again after each, and the video-capture nodes
// under /dev, listed again when a node comes or goes. A server that is missing or goes away leaves the last list (empty
// at first) until reconnectAudioIfLost() finds one again.
class LinuxCaptureDeviceCatalog : public CaptureDeviceCatalog {
    Q_OBJECT
public:
    LinuxCaptureDeviceCatalog();
    ~LinuxCaptureDeviceCatalog() override;

    QList<AudioCaptureSource::Device> audioSources() const override;
    QList<VideoInput> videoInputs() const override;
    void reconnectAudioIfLost() override;

private:
    static void onContextState(pa_context* context, void* self);
    static void onSubscription(pa_context* context, int type, uint32_t index, void* self);
    void listSources();
    void finishFirstListing();
    static QList<VideoInput> videoInputsNow();
    void startWatching();
    void stopWatching();
    // Waits up to 2 s for the first listing of the connection under way.
    void waitForFirstListing();
    void markLost();

    mutable std::mutex mutex_;
    QList<AudioCaptureSource::Device> audio_;
    // Sources arriving for the listing under way (watcher thread only).
    QList<AudioCaptureSource::Device> listing_;
    bool listingPending_ = false;
    bool relist_ = false;
    // The first listing ended (or the server cannot be reached).
    bool firstListingDone_ = false;
    std::condition_variable firstListing_;
    // The connection to the sound server: being made, ready, or failed (or dropped).
    enum class AudioLink { connecting, ready, lost };
    std::atomic<AudioLink> audioLink_ { AudioLink::connecting };
    pa_threaded_mainloop* mainloop_ = nullptr;
    pa_context* context_ = nullptr;
    QList<VideoInput> cameras_;
    QFileSystemWatcher* devWatch_ = nullptr;
};
