#pragma once

#include <QuorlinPlatform/Media/MediaPlaybackEngine.h>

#include <QStringList>

// A player on a test clock: time moves only through advance() while playing. load() takes the
// duration from the real file (or from `scriptedDuration` when set) and reports it at once.
class FakeMediaPlaybackEngine : public MediaPlaybackEngine {
    Q_OBJECT
public:
    using MediaPlaybackEngine::MediaPlaybackEngine;

    void load(const QString& path) override;
    double duration() const override { return duration_; }
    double position() const override { return position_; }
    void seek(double seconds) override;
    void play() override;
    void pause() override;
    bool isPlaying() const override { return playing_; }

    // Moves the clock; the position runs with it while playing and stops at the end.
    void advance(double seconds);

    // Set before load(); negative means "read it from the file".
    double scriptedDuration = -1;
    QString loadedPath;
    // "seek 1.5", "play", "pause", in order.
    QStringList calls;

private:
    double duration_ = 0;
    double position_ = 0;
    bool playing_ = false;
};
