#include "Media/QtMediaPlaybackEngine.h"

#include "Platform/RegularFileDescriptor.h"

#include "Media/BackgroundMediaPlaybackEngine.h"

#include "Media/FakeMediaPlaybackEngine.h"
#include "Media/MediaFileLength.h"
#include "Media/PictureAndSoundPlaybackEngine.h"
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
#include <mutex>
#include <thread>

struct QtMediaPlaybackEngine::LengthReport {
    std::mutex mutex;
    QtMediaPlaybackEngine* engine = nullptr;
};

QtMediaPlaybackEngine::QtMediaPlaybackEngine(QObject* parent)
    : MediaPlaybackEngine(parent)
    , lengthReport_(std::make_shared<LengthReport>())
    , player_(new QMediaPlayer(this))
    , output_(new QAudioOutput(this))
{
    lengthReport_->engine = this;
    player_->setAudioOutput(output_);
    connect(player_, &QMediaPlayer::durationChanged, this, [this](qint64 ms) {
        if (fileLengthUnknown_)
            emit durationChanged(std::max<qint64>(0, ms) / 1000.0);
    });
    connect(player_, &QMediaPlayer::mediaStatusChanged, this, [this] {
        if (pendingSeekMs_ && isMediaReady()) {
            player_->setPosition(*pendingSeekMs_);
            pendingSeekMs_.reset();
        }
    });
}

bool QtMediaPlaybackEngine::isMediaReady() const
{
    switch (player_->mediaStatus()) {
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferingMedia:
    case QMediaPlayer::BufferedMedia:
    case QMediaPlayer::EndOfMedia:
        return true;
    default:
        return false;
    }
}

QtMediaPlaybackEngine::~QtMediaPlaybackEngine()
{
    {
        std::lock_guard lock(lengthReport_->mutex);
        lengthReport_->engine = nullptr;
    }
    // No stop first: the player's own teardown ends playback, and a stop would make the pipeline
    // settle once more on the GUI thread.
    player_->setVideoSink(nullptr);
}

void QtMediaPlaybackEngine::load(const QString& path)
{
    pendingSeekMs_.reset();
    fileLength_.reset();
    fileLengthUnknown_ = false;
    const quint64 load = ++loads_;
    // Only a regular file, and the one that was looked at: the player opens the checked
    // descriptor by its name (a FIFO there would hold the player's open for ever). The descriptor
    // stays open while the file is the player's.
    source_ = RegularFileDescriptor::open(path);
    player_->setSource(source_.isOpen() ? QUrl::fromLocalFile(QString::fromLatin1(source_.procPath())) : QUrl());
    // The report is queued to the engine's thread; a report for an earlier file is dropped there.
    std::thread([report = lengthReport_, path, load] {
        const std::optional<double> seconds = MediaFileLength::read(path);
        std::lock_guard lock(report->mutex);
        if (QtMediaPlaybackEngine* engine = report->engine)
            QMetaObject::invokeMethod(
                engine, [engine, load, seconds] { engine->fileLengthRead(load, seconds); }, Qt::QueuedConnection);
    }).detach();
}

void QtMediaPlaybackEngine::fileLengthRead(quint64 load, std::optional<double> seconds)
{
    if (load != loads_)
        return;
    if (seconds) {
        fileLength_ = seconds;
        emit durationChanged(*seconds);
        return;
    }
    fileLengthUnknown_ = true;
    if (player_->duration() > 0)
        emit durationChanged(player_->duration() / 1000.0);
}

double QtMediaPlaybackEngine::duration() const
{
    if (fileLength_)
        return *fileLength_;
    return fileLengthUnknown_ ? std::max<qint64>(0, player_->duration()) / 1000.0 : 0.0;
}

double QtMediaPlaybackEngine::position() const
{
    return std::max<qint64>(0, pendingSeekMs_.value_or(player_->position())) / 1000.0;
}

void QtMediaPlaybackEngine::seek(double seconds)
{
    if (!std::isfinite(seconds))
        seconds = 0;
    const qint64 ms = qint64(std::llround(std::min(std::max(0.0, seconds), 1e12) * 1000.0));
    if (isMediaReady())
        player_->setPosition(ms);
    else
        pendingSeekMs_ = ms;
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
    return std::make_unique<PictureAndSoundPlaybackEngine>(parent);
}

std::unique_ptr<MediaPlaybackEngine> BackgroundMediaPlaybackEngine::create(QObject* parent)
{
    if (Platform::useFakes())
        return std::make_unique<FakeMediaPlaybackEngine>(parent);
    return std::make_unique<BackgroundMediaPlaybackEngine>(
        [] { return std::make_unique<QtMediaPlaybackEngine>(); }, parent);
}
