#pragma once

#include <QuorlinPlatform/Media/MediaPlaybackEngine.h>

#include <memory>

class QtMediaPlaybackEngine;

// Plays a movie with two engines in step: Qt Multimedia shows the picture (its own sound off) and
// a DecodedAudioPlaybackEngine plays the sound, decoded here and written to the sound server by a
// thread of its own, as the lecture replay plays its audio. The media framework's player could
// stay silent on its first play of a file while its clock ran on; our sound starts within the
// sound server's latency. Every command goes to both; the clock, the length and the playing state
// are the picture's (a file without sound plays its picture alone). GUI thread only.
class PictureAndSoundPlaybackEngine : public MediaPlaybackEngine {
    Q_OBJECT
public:
    // The containers the sound is read from (FFmpeg's demuxer names).
    static constexpr const char* soundFormats = "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm";

    explicit PictureAndSoundPlaybackEngine(QObject* parent = nullptr);
    PictureAndSoundPlaybackEngine(std::unique_ptr<QtMediaPlaybackEngine> picture,
        std::unique_ptr<MediaPlaybackEngine> sound, QObject* parent = nullptr);
    ~PictureAndSoundPlaybackEngine() override;

    void load(const QString& path) override;
    double duration() const override;
    double position() const override;
    void seek(double seconds) override;
    void play() override;
    void pause() override;
    bool isPlaying() const override;
    QWidget* createVideoOutput(QWidget* parent) override;
    void showStill(const QImage& picture) override;

private:
    std::unique_ptr<QtMediaPlaybackEngine> picture_;
    std::unique_ptr<MediaPlaybackEngine> sound_;
};
