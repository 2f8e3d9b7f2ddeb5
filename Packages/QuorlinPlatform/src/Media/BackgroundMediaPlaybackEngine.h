#pragma once

#include <QuorlinPlatform/Media/MediaPlaybackEngine.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class QThread;

// Another engine run on the media thread: opening a file, starting the sound server connection
// and the first use of the media framework (which scans its plug-ins, seconds on a cold start)
// never hold the GUI thread. Commands are posted in order; duration, position and the playing
// state are mirrored, so every read answers at once. A seek or play shows in the mirror at once
// (the engine confirms or corrects it on its next report). GUI thread only, like any engine.
class BackgroundMediaPlaybackEngine : public MediaPlaybackEngine {
    Q_OBJECT
public:
    using Factory = std::function<std::unique_ptr<MediaPlaybackEngine>()>;

    // `factory` runs on the media thread.
    explicit BackgroundMediaPlaybackEngine(Factory factory, QObject* parent = nullptr);
    ~BackgroundMediaPlaybackEngine() override;

    void load(const QString& path) override;
    double duration() const override { return state_->duration.load(); }
    double position() const override { return state_->position.load(); }
    void seek(double seconds) override;
    void play() override;
    void pause() override;
    bool isPlaying() const override { return state_->playing.load(); }

    // The platform's engine (Qt Multimedia) run in the background, or the fake, as it is, when the
    // platform runs on fakes.
    static std::unique_ptr<MediaPlaybackEngine> create(QObject* parent = nullptr);

    // The one thread every background engine runs on (started on first use, ended at exit).
    static QThread* mediaThread();

    struct Mirror {
        std::atomic<double> duration { 0.0 };
        std::atomic<double> position { 0.0 };
        std::atomic<bool> playing { false };
        // Commands posted and not yet run: the mirror keeps the asked-for state meanwhile.
        std::atomic<int> pendingCommands { 0 };
        // Held while a command is counted with its asked-for state, and while a report is
        // checked against the count and stored: a report read from the engine just before a
        // command was posted never overwrites what that command asked for.
        std::mutex reportLock;
    };

private:
    // Counts the command and runs `ask` (the state it asks for) on the mirror as one step, then
    // posts it to the media thread.
    void post(std::function<void(MediaPlaybackEngine&)> command, const std::function<void(Mirror&)>& ask = {});

    std::shared_ptr<Mirror> state_;
    // Lives on the media thread and owns the engine there.
    QObject* worker_ = nullptr;
};
