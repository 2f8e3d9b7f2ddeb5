#include "Media/QtMediaPlaybackEngine.h"

#include "Media/FakeMediaPlaybackEngine.h"
#include "Platform/PlatformMode.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>
#include <QVideoWidget>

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
    player_->stop();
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

QWidget* QtMediaPlaybackEngine::createVideoOutput(QWidget* parent)
{
    auto* output = new QVideoWidget(parent);
    output->setAspectRatioMode(Qt::KeepAspectRatio);
    QPalette palette = output->palette();
    palette.setColor(QPalette::Window, Qt::black);
    output->setPalette(palette);
    output->setAutoFillBackground(true);
    player_->setVideoOutput(output);
    return output;
}

QWidget* MediaPlaybackEngine::createVideoOutput(QWidget* parent)
{
    auto* output = new QWidget(parent);
    QPalette palette = output->palette();
    palette.setColor(QPalette::Window, Qt::black);
    output->setPalette(palette);
    output->setAutoFillBackground(true);
    return output;
}

std::unique_ptr<MediaPlaybackEngine> MediaPlaybackEngine::create(QObject* parent)
{
    if (Platform::useFakes())
        return std::make_unique<FakeMediaPlaybackEngine>(parent);
    return std::make_unique<QtMediaPlaybackEngine>(parent);
}
