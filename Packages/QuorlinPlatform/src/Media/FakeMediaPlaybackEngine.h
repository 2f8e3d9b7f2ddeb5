#pragma once

#include <QuorlinPlatform/Media/MediaPlaybackEngine.h>

#include <QStringList>

#include <optional>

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

    // Set: a seek shows in position() only at landSeek(), as a media framework's does some time
    // after it was asked (a newer seek replaces one still to land).
    bool seeksLandLate = false;
    void landSeek();

    // Set before load(); negative means "read it from the file".
    double scriptedDuration = -1;
    QString loadedPath;
    // "seek 1.5", "play", "pause", in order.
    QStringList calls;

private:
    double duration_ = 0;
    double position_ = 0;
    std::optional<double> seekToLand_;
    bool playing_ = false;
};
