#include "Media/PictureAndSoundPlaybackEngine.h"

#include "Media/DecodedAudioPlaybackEngine.h"
#include "Media/QtMediaPlaybackEngine.h"

#include <QMediaPlayer>

PictureAndSoundPlaybackEngine::PictureAndSoundPlaybackEngine(QObject* parent)
    : PictureAndSoundPlaybackEngine(std::make_unique<QtMediaPlaybackEngine>(),
        std::make_unique<DecodedAudioPlaybackEngine>(DecodedAudioPlaybackEngine::SinkFactory {}, nullptr,
            QByteArray(soundFormats)),
        parent)
{
}

PictureAndSoundPlaybackEngine::PictureAndSoundPlaybackEngine(
    std::unique_ptr<QtMediaPlaybackEngine> picture, std::unique_ptr<MediaPlaybackEngine> sound, QObject* parent)
    : MediaPlaybackEngine(parent)
    , picture_(std::move(picture))
    , sound_(std::move(sound))
{
    // The picture's player plays no sound of its own.
    picture_->player()->setAudioOutput(nullptr);
    connect(picture_.get(), &MediaPlaybackEngine::durationChanged, this, &MediaPlaybackEngine::durationChanged);
}

PictureAndSoundPlaybackEngine::~PictureAndSoundPlaybackEngine() = default;

void PictureAndSoundPlaybackEngine::load(const QString& path)
{
    picture_->load(path);
    sound_->load(path);
}

double PictureAndSoundPlaybackEngine::duration() const
{
    return picture_->duration();
}

double PictureAndSoundPlaybackEngine::position() const
{
    return picture_->position();
}

void PictureAndSoundPlaybackEngine::seek(double seconds)
{
    picture_->seek(seconds);
    sound_->seek(seconds);
}

void PictureAndSoundPlaybackEngine::play()
{
    // Both took every seek: each starts where it was put.
    picture_->play();
    sound_->play();
}

void PictureAndSoundPlaybackEngine::pause()
{
    picture_->pause();
    sound_->pause();
}

bool PictureAndSoundPlaybackEngine::isPlaying() const
{
    return picture_->isPlaying();
}

QWidget* PictureAndSoundPlaybackEngine::createVideoOutput(QWidget* parent)
{
    return picture_->createVideoOutput(parent);
}

void PictureAndSoundPlaybackEngine::showStill(const QImage& picture)
{
    picture_->showStill(picture);
}
