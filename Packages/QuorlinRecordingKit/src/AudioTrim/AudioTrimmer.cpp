#include <QuorlinRecordingKit/AudioTrim/AudioTrimmer.h>

#include <QuorlinCore/Storage/FileMoves.h>
#include <QuorlinPlatform/Media/AudioFileReader.h>
#include <QuorlinPlatform/Media/AudioFileWriter.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

bool taken(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

constexpr int maximumNameTries = 100000;

AudioTrimmer::Result failure(AudioTrimmer::TrimError::Kind kind, const QString& reason = {})
{
    AudioTrimmer::Result result;
    result.error = AudioTrimmer::TrimError { kind, reason };
    return result;
}

// Hands runs of the source to the writer as interleaved stereo (or mono) at their place on the
// output's time line.
class RangeCopier {
public:
    RangeCopier(AudioFileReader& reader, AudioFileWriter& writer, int outputChannels)
        : reader_(reader)
        , writer_(writer)
        , channels_(reader.info().channels)
        , outputChannels_(outputChannels)
        , rate_(reader.info().sampleRate)
    {
    }

    // Copies source frames [a, b); false on a read or write error.
    bool copy(qint64 a, qint64 b)
    {
        const qint64 blockEnd = blockFirst_ + blockFrames();
        const bool inBlock = a >= blockFirst_ && a < blockEnd;
        // Close ahead: read on; elsewhere: seek (a little early, so the decoder settles).
        if (!inBlock && !(a >= blockEnd && a - blockEnd < qint64(rate_) * 5)) {
            if (!reader_.seekBefore(std::max<qint64>(0, a - 4096)))
                return false;
            block_.clear();
            blockFirst_ = 0;
        }
        qint64 next = a;
        while (next < b) {
            const qint64 first = blockFirst_;
            const qint64 end = first + blockFrames();
            if (next >= first && next < end) {
                const qint64 take = std::min(b, end) - next;
                if (!put(block_.data() + (next - first) * channels_, take))
                    return false;
                next += take;
                continue;
            }
            const qsizetype frames = reader_.read(block_, &blockFirst_);
            if (frames < 0)
                return false;
            if (frames == 0) {
                block_.clear();
                return true; // the source ends before the range does
            }
            if (blockFirst_ > next) {
                // A hole in the source (or a seek that landed late): what is missing is silence.
                std::vector<float> silence(size_t(std::min(blockFirst_, b) - next) * size_t(channels_), 0.0f);
                if (!put(silence.data(), std::min(blockFirst_, b) - next))
                    return false;
                next = std::min(blockFirst_, b);
            }
        }
        return true;
    }

    qint64 written() const { return cursor_; }

private:
    qint64 blockFrames() const { return qint64(block_.size()) / channels_; }

    bool put(const float* source, qint64 frames)
    {
        stereo_.resize(size_t(frames) * 2);
        if (channels_ == 1) {
            for (qint64 i = 0; i < frames; ++i)
                stereo_[2 * i] = stereo_[2 * i + 1] = source[i];
        } else if (channels_ == 2) {
            std::copy(source, source + frames * 2, stereo_.begin());
        } else {
            // More than two channels: even ones to the left, odd ones to the right.
            const int leftCount = (channels_ + 1) / 2;
            const int rightCount = channels_ / 2;
            for (qint64 i = 0; i < frames; ++i) {
                float left = 0, right = 0;
                for (int c = 0; c < channels_; ++c)
                    (c % 2 ? right : left) += source[i * channels_ + c];
                stereo_[2 * i] = left / leftCount;
                stereo_[2 * i + 1] = right / rightCount;
            }
        }
        if (!writer_.append(stereo_.data(), frames, double(cursor_) / rate_))
            return false;
        cursor_ += frames;
        return true;
    }

    AudioFileReader& reader_;
    AudioFileWriter& writer_;
    int channels_;
    int outputChannels_;
    int rate_;
    std::vector<float> block_;
    qint64 blockFirst_ = 0;
    std::vector<float> stereo_;
    qint64 cursor_ = 0;
};

} // namespace

QString AudioTrimmer::TrimError::localizedDescription() const
{
    switch (kind) {
    case Kind::noAudioTrack:
        return QStringLiteral("The operation couldn't be completed. (AudioTrimmer.TrimError.noAudioTrack)");
    case Kind::sessionFailed:
        return QStringLiteral("The operation couldn't be completed. (AudioTrimmer.TrimError.sessionFailed)");
    case Kind::exportFailed:
        break;
    }
    return QStringLiteral("The operation couldn't be completed. (AudioTrimmer.TrimError.exportFailed: %1)")
        .arg(reason.isEmpty() ? QStringLiteral("unknown") : reason);
}

QString AudioTrimmer::defaultTrimOutputURL(const QString& sourcePath)
{
    const QFileInfo source(sourcePath);
    const QDir folder = source.dir();
    // The stem is the name without its last extension.
    const QString name = source.fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? name.left(dot) : name;
    QString candidate = folder.filePath(stem + QStringLiteral(" Trimmed.m4a"));
    for (int n = 2; taken(candidate) && n < maximumNameTries; ++n)
        candidate = folder.filePath(stem + QStringLiteral(" Trimmed %1.m4a").arg(n));
    return candidate;
}

QString AudioTrimmer::freeNameLike(const QString& path)
{
    const QFileInfo info(path);
    const QString stem = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QStringLiteral(".") + info.suffix();
    QString candidate = path;
    for (int n = 2; taken(candidate) && n < maximumNameTries; ++n)
        candidate = info.dir().filePath(QStringLiteral("%1 %2%3").arg(stem).arg(n).arg(suffix));
    return candidate;
}

AudioTrimmer::Result AudioTrimmer::saveKeepRanges(
    const QString& audioPath, const QString& outputPath, const QList<MediaTimeRange>& keepRanges)
{
    auto opened = AudioFileReader::open(audioPath);
    if (opened.status == AudioFileReader::OpenStatus::noAudio)
        return failure(TrimError::Kind::noAudioTrack);
    if (!opened.reader)
        return failure(TrimError::Kind::exportFailed, opened.error);
    AudioFileReader& reader = *opened.reader;
    const AudioStreamInfo info = reader.info();
    const int channels = std::min(info.channels, 2);
    const int bitRate
        = info.isAac && info.bitRate > 0 ? int(std::clamp<qint64>(info.bitRate, 16000, 512000)) : defaultBitRate;

    const QFileInfo output(outputPath);
    QTemporaryFile temporary(
        output.dir().filePath(QStringLiteral(".") + output.completeBaseName() + QStringLiteral(".XXXXXX.m4a")));
    temporary.setAutoRemove(true);
    if (!temporary.open())
        return failure(TrimError::Kind::exportFailed, temporary.errorString());
    const QString temporaryPath = temporary.fileName();
    temporary.close();

    auto writer
        = AudioFileWriter::create(temporaryPath, info.sampleRate, channels, bitRate, AudioFileWriter::Layout::plain);
    if (!writer)
        return failure(TrimError::Kind::sessionFailed);
    RangeCopier copier(reader, *writer, channels);
    for (const MediaTimeRange& range : keepRanges) {
        if (range.durationTicks() <= shortestRangeTicks)
            continue;
        const qint64 a = std::max<qint64>(0, MediaTimeRange::sampleAt(range.start, info.sampleRate));
        const qint64 b = MediaTimeRange::sampleAt(range.end, info.sampleRate);
        if (b <= a)
            continue;
        if (!copier.copy(a, b))
            return failure(
                TrimError::Kind::exportFailed, writer->errorDescription().value_or(QStringLiteral("read error")));
    }
    if (copier.written() == 0)
        return failure(TrimError::Kind::exportFailed, QStringLiteral("no audio in the kept ranges"));
    if (!writer->finish())
        return failure(TrimError::Kind::exportFailed, writer->errorDescription().value_or(QStringLiteral("unknown")));
    writer.reset();

    QString target = outputPath;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        if (FileMoves::moveWithoutReplacing(temporaryPath, target)) {
            Result result;
            result.path = target;
            return result;
        }
        if (errno != EEXIST)
            return failure(TrimError::Kind::exportFailed, QString::fromLocal8Bit(std::strerror(errno)));
        target = freeNameLike(outputPath);
    }
    return failure(TrimError::Kind::exportFailed, QStringLiteral("no free name"));
}
