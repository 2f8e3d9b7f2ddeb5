#include "Media/QtMediaPlaybackEngine.h"

#include "Media/BackgroundMediaPlaybackEngine.h"

#include "Media/FakeMediaPlaybackEngine.h"
#include "Platform/PlatformMode.h"

#include <QAudioOutput>
#include <QImage>
#include <QMediaPlayer>
#include <QPainter>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// The player's picture drawn by the widget itself, fitted on black. Qt's video widget renders
// through a native OpenGL child window: creating and destroying its context blocks the
// interface for seconds on a software renderer (global keys wait behind it), and without a
// compositor the child window can stay unpainted. A sink handing over each frame avoids both.
class VideoFrameView : public QWidget {
public:
    explicit VideoFrameView(QWidget* parent)
        : QWidget(parent)
        , sink_(new QVideoSink(this))
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        // The player hands over an empty frame when it stops; the last picture stays.
        connect(sink_, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
            if (!frame.isValid())
                return;
            frame_ = frame;
            update();
        });
    }

    QVideoSink* sink() const { return sink_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        if (!frame_.isValid())
            return;
        const QImage image = frame_.toImage();
        if (image.isNull())
            return;
        const QSize fitted = image.size().scaled(size(), Qt::KeepAspectRatio);
        QRect target(QPoint(), fitted);
        target.moveCenter(rect().center());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, image);
    }

private:
    QVideoSink* sink_;
    QVideoFrame frame_;
};

} // namespace

QtMediaPlaybackEngine::QtMediaPlaybackEngine(QObject* parent)
    : MediaPlaybackEngine(parent)
    , player_(new QMediaPlayer(this))
    , output_(new QAudioOutput(this))
{
    player_->setAudioOutput(output_);
    connect(player_, &QMediaPlayer::durationChanged, this,
        [this](qint64 ms) { emit durationChanged(std::max<qint64>(0, ms) / 1000.0); });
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
    // No stop first: the player's own teardown ends playback, and a stop would make the pipeline
    // settle once more on the GUI thread.
    player_->setVideoSink(nullptr);
}

void QtMediaPlaybackEngine::load(const QString& path)
{
    pendingSeekMs_.reset();
    player_->setSource(QUrl::fromLocalFile(path));
}

double QtMediaPlaybackEngine::duration() const
{
    return std::max<qint64>(0, player_->duration()) / 1000.0;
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

QWidget* QtMediaPlaybackEngine::createVideoOutput(QWidget* parent)
{
    auto* output = new VideoFrameView(parent);
    player_->setVideoSink(output->sink());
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

std::unique_ptr<MediaPlaybackEngine> BackgroundMediaPlaybackEngine::create(QObject* parent)
{
    if (Platform::useFakes())
        return std::make_unique<FakeMediaPlaybackEngine>(parent);
    return std::make_unique<BackgroundMediaPlaybackEngine>(
        [] { return std::make_unique<QtMediaPlaybackEngine>(); }, parent);
}
