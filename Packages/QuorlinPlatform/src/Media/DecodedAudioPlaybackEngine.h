#pragma once

#include <QuorlinPlatform/Media/AudioPlaybackSink.h>
#include <QuorlinPlatform/Media/MediaPlaybackEngine.h>

#include <QByteArray>

#include <functional>
#include <memory>
#include <thread>

// Plays the sound of a file by decoding it ourselves (FFmpeg) and writing the samples to an
// `AudioPlaybackSink` on a thread of its own. The position is the frame being heard: what was
// written, less what the sink still holds, counted from the last seek; without a sink (no sound
// server) the thread paces itself by the wall clock, so the position still runs. Commands take
// effect in order on the thread; a seek or play shows in position() and isPlaying() at once.
// Sound only: no picture. GUI thread only, like any engine. No call waits for the sound server,
// the destructor neither: the thread finishes its current call and ends on its own.
class DecodedAudioPlaybackEngine : public MediaPlaybackEngine {
    Q_OBJECT
public:
    using SinkFactory = std::function<std::unique_ptr<AudioPlaybackSink>()>;

    // `sinkFactory` runs on the engine's thread; unset means the platform's sink. `formats`: the
    // containers opened (FFmpeg's demuxer names, comma-separated); empty means session audio's.
    explicit DecodedAudioPlaybackEngine(
        SinkFactory sinkFactory = {}, QObject* parent = nullptr, const QByteArray& formats = {});
    ~DecodedAudioPlaybackEngine() override;

    void load(const QString& path) override;
    double duration() const override;
    double position() const override;
    void seek(double seconds) override;
    void play() override;
    void pause() override;
    bool isPlaying() const override;

    // This engine, or the fake on a test clock when the platform runs on fakes.
    static std::unique_ptr<MediaPlaybackEngine> create(QObject* parent = nullptr, const QByteArray& formats = {});

    // Shared with the engine's thread (DecodedAudioPlaybackEngine.cpp).
    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};
