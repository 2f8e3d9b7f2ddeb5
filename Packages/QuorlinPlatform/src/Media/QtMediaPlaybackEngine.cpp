#include "Media/QtMediaPlaybackEngine.h"

#include "Media/FakeMediaPlaybackEngine.h"
#include "Media/VideoPictureView.h"
#include "Platform/PlatformMode.h"

#include <QAudioOutput>
#include <QImage>
#include <QMediaPlayer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>
#include <QWidget>

#include <algorithm>
#include <cmath>

QtMediaPlaybackEngine::QtMediaPlaybackEngine(QObject* parent)
    : MediaPlaybackEngine(parent)
    , player_(new QMediaPlayer(this))
    , output_(new QAudioOutput(this))
{
    player_->setAudioOutput(output_);
    connect(player_, &QMediaPlayer::durationChanged, this,
        [this](qint64 ms) { emit durationChanged(std::max<qint64>(0, ms) / 1000.0); });
}

QtMediaPlaybackEngine::~QtMediaPlaybackEngine()
{
    // No stop first: the player's own teardown ends playback, and a stop would make the pipeline
    // settle once more on the GUI thread.
    player_->setVideoSink(nullptr);
}

void QtMediaPlaybackEngine::load(const QString& path)
{
    player_->setSource(QUrl::fromLocalFile(path));
}

double QtMediaPlaybackEngine::duration() const
{
    return std::max<qint64>(0, player_->duration()) / 1000.0;
}

double QtMediaPlaybackEngine::position() const
{
    return std::max<qint64>(0, player_->position()) / 1000.0;
}

void QtMediaPlaybackEngine::seek(double seconds)
{
    if (!std::isfinite(seconds))
        seconds = 0;
    player_->setPosition(qint64(std::llround(std::max(0.0, seconds) * 1000.0)));
}

void QtMediaPlaybackEngine::play()
{
    player_->play();
}

void QtMediaPlaybackEngine::pause()
{
    player_->pause();
}

bool QtMediaPlaybackEngine::isPlaying() const
{
    return player_->playbackState() == QMediaPlayer::PlayingState;
}

// The player's frames reach the output through a sink and are drawn by the output itself. Qt's
// video widget renders through a native OpenGL child window: creating and destroying its context
// blocks the interface for seconds on a software renderer (global keys wait behind it), and
// without a compositor the child window can stay unpainted.
QWidget* QtMediaPlaybackEngine::createVideoOutput(QWidget* parent)
{
    auto* output = static_cast<VideoPictureView*>(MediaPlaybackEngine::createVideoOutput(parent));
    auto* sink = new QVideoSink(output);
    // The player hands over an empty frame when it stops; the last picture stays. The frame is
    // held until the next one, as the player expects of a sink.
    connect(sink, &QVideoSink::videoFrameChanged, output, [output](const QVideoFrame& frame) {
        if (frame.isValid())
            output->setPicture([frame] { return frame.toImage(); });
    });
    player_->setVideoSink(sink);
    return output;
}

QWidget* MediaPlaybackEngine::createVideoOutput(QWidget* parent)
{
    videoOutput_ = new VideoPictureView(parent);
    return videoOutput_;
}

void MediaPlaybackEngine::showStill(const QImage& picture)
{
    if (videoOutput_)
        videoOutput_->setPicture(picture);
}

std::unique_ptr<MediaPlaybackEngine> MediaPlaybackEngine::create(QObject* parent)
{
    if (Platform::useFakes())
        return std::make_unique<FakeMediaPlaybackEngine>(parent);
    return std::make_unique<QtMediaPlaybackEngine>(parent);
}
