#include <QuorlinRecordingKit/AudioTrim/AudioTrimmer.h>

#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinCore/Storage/FileMoves.h>
#include <QuorlinPlatform/Media/AudioFileReader.h>
#include <QuorlinPlatform/Media/AudioFileWriter.h>
#include <QuorlinPlatform/Media/AudioSpliceWriter.h>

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
    // The technical cause is for the log; the user reads the case in plain words.
    quorlinLog(QStringLiteral("Quorlin AudioTrim: failed kind=%1 reason=%2").arg(int(kind)).arg(reason));
    AudioTrimmer::Result result;
    result.error = AudioTrimmer::TrimError { kind, reason };
    return result;
}

} // namespace

QString AudioTrimmer::TrimError::localizedDescription() const
{
    switch (kind) {
    case Kind::noAudioTrack:
        return L::t(QStringLiteral("이 파일에는 자를 소리가 없습니다."), QStringLiteral("The file has no sound to trim."),
            QStringLiteral("ឯកសារនេះគ្មានសំឡេងសម្រាប់កាត់ទេ។"));
    case Kind::sessionFailed:
        return L::t(QStringLiteral("자를 소리를 열 수 없습니다."), QStringLiteral("The sound could not be opened for trimming."),
            QStringLiteral("មិនអាចបើកសំឡេងដើម្បីកាត់បានទេ។"));
    case Kind::exportFailed:
        break;
    }
    return L::t(QStringLiteral("자른 소리를 저장하지 못했습니다."), QStringLiteral("The trimmed sound could not be saved."),
        QStringLiteral("មិនអាចរក្សាទុកសំឡេងដែលបានកាត់បានទេ។"));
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
    AudioSpliceWriter copier(*writer, info.sampleRate);
    for (const MediaTimeRange& range : keepRanges) {
        if (range.durationTicks() <= shortestRangeTicks)
            continue;
        const qint64 a = std::max<qint64>(0, MediaTimeRange::sampleAt(range.start, info.sampleRate));
        const qint64 b = MediaTimeRange::sampleAt(range.end, info.sampleRate);
        if (b <= a)
            continue;
        if (!copier.copy(reader, a, b))
            return failure(
                TrimError::Kind::exportFailed, writer->errorDescription().value_or(QStringLiteral("read error")));
    }
    if (copier.written() == 0)
        return failure(TrimError::Kind::exportFailed, QStringLiteral("no audio in the kept ranges"));
    if (!writer->finish())
        return failure(TrimError::Kind::exportFailed, writer->errorDescription().value_or(QStringLiteral("unknown")));
    writer.reset();
    // The temporary file was made private to its owner; the result is an ordinary file.
    FileMoves::applyNewFileMode(temporaryPath);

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
