#pragma once

#include <optional>

#include <QuorlinPlatform/Media/MediaPlaybackEngine.h>

class QAudioOutput;
class QMediaPlayer;

// Qt Multimedia's player with an audio output (the GStreamer backend: the FFmpeg one crashes
// without a sound server). A video output can be attached to player() by a video editor.
class QtMediaPlaybackEngine : public MediaPlaybackEngine {
    Q_OBJECT
public:
    explicit QtMediaPlaybackEngine(QObject* parent = nullptr);
    ~QtMediaPlaybackEngine() override;

    void load(const QString& path) override;
    double duration() const override;
    double position() const override;
    void seek(double seconds) override;
    void play() override;
    void pause() override;
    bool isPlaying() const override;
    QWidget* createVideoOutput(QWidget* parent) override;

    QMediaPlayer* player() const { return player_; }

private:
    bool isMediaReady() const;

    QMediaPlayer* player_;
    QAudioOutput* output_;
    // A move asked for before the file was open: the player drops it, so it waits for the file.
    std::optional<qint64> pendingSeekMs_;
};
