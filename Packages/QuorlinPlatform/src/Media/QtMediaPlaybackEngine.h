#pragma once

#include <memory>
#include <optional>

#include <QuorlinPlatform/Media/MediaPlaybackEngine.h>
#include <QuorlinPlatform/Platform/RegularFileDescriptor.h>

class QAudioOutput;
class QMediaPlayer;

// Qt Multimedia's player with an audio output (the GStreamer backend: the FFmpeg one crashes
// without a sound server). A video output can be attached to player() by a video editor.
// The duration is the file's own length (MediaFileLength, read off the GUI thread after each
// load): the player's falls short for fragmented MP4s. The player's stands in only when the
// file's length cannot be read.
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
    void fileLengthRead(quint64 load, std::optional<double> seconds);

    // What a reading thread reports to; cleared when the engine goes.
    struct LengthReport;
    std::shared_ptr<LengthReport> lengthReport_;
    quint64 loads_ = 0;
    std::optional<double> fileLength_;
    bool fileLengthUnknown_ = false;
    // The file loaded, checked to be a regular one; the player opens it through this.
    RegularFileDescriptor source_;

    QMediaPlayer* player_;
    QAudioOutput* output_;
    // A move asked for before the file was open: the player drops it, so it waits for the file.
    std::optional<qint64> pendingSeekMs_;
};
