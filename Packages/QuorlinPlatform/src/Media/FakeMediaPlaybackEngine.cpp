#include "Media/FakeMediaPlaybackEngine.h"

#include "Media/AudioFileReader.h"

#include <algorithm>
#include <utility>

void FakeMediaPlaybackEngine::load(const QString& path)
{
    loadedPath = path;
    position_ = 0;
    seekToLand_.reset();
    playing_ = false;
    if (scriptedDuration >= 0) {
        duration_ = scriptedDuration;
    } else {
        const auto opened = AudioFileReader::open(path);
        duration_ = opened.reader ? opened.reader->info().duration : 0;
    }
    emit durationChanged(duration_);
}

void FakeMediaPlaybackEngine::seek(double seconds)
{
    calls << QStringLiteral("seek %1").arg(seconds);
    const double to = std::clamp(seconds, 0.0, std::max(0.0, duration_));
    if (seeksLandLate)
        seekToLand_ = to;
    else
        position_ = to;
}

void FakeMediaPlaybackEngine::landSeek()
{
    if (seekToLand_)
        position_ = *std::exchange(seekToLand_, std::nullopt);
}

void FakeMediaPlaybackEngine::play()
{
    calls << QStringLiteral("play");
    playing_ = true;
}

void FakeMediaPlaybackEngine::pause()
{
    calls << QStringLiteral("pause");
    playing_ = false;
}

void FakeMediaPlaybackEngine::advance(double seconds)
{
    if (!playing_)
        return;
    position_ = std::min(position_ + seconds, duration_);
    if (position_ >= duration_)
        playing_ = false;
}
