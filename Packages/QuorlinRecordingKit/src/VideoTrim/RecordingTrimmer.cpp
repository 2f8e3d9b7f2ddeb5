#include <QuorlinRecordingKit/VideoTrim/RecordingTrimmer.h>

#include <QuorlinCore/Storage/CaptureStorage.h>
#include <QuorlinCore/Storage/FileMoves.h>
#include <QuorlinPlatform/Media/VideoEditRenderer.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

double RecordingComposition::duration() const
{
    double total = 0;
    for (const MediaTimeRange& range : ranges)
        total += range.durationSeconds();
    return total;
}

double RecordingComposition::sourceTime(double outputSeconds) const
{
    double offset = 0;
    for (const MediaTimeRange& range : ranges) {
        const double length = range.durationSeconds();
        if (outputSeconds < offset + length)
            return range.startSeconds() + std::max(0.0, outputSeconds - offset);
        offset += length;
    }
    return ranges.isEmpty() ? 0 : ranges.last().endSeconds();
}

QString RecordingTrimmer::TrimError::localizedDescription() const
{
    switch (kind) {
    case Kind::exportFailed:
        return QStringLiteral("The export failed (%1).").arg(reason.isEmpty() ? QStringLiteral("unknown") : reason);
    case Kind::sessionFailed:
        return QStringLiteral("The recording could not be opened for export (%1).").arg(reason);
    case Kind::compositionFailed:
        return QStringLiteral("Nothing of the recording is kept.");
    }
    return {};
}

QString RecordingTrimmer::defaultTrimOutputURL(const QString& sourcePath)
{
    const QFileInfo source(sourcePath);
    const QString name = source.completeBaseName() + QStringLiteral(" (trimmed).") + source.suffix();
    return QDir(CaptureStorage::defaultCaptureDirectory()).filePath(name);
}

std::optional<RecordingComposition> RecordingTrimmer::makeComposition(
    const QString& videoPath, const QList<MediaTimeRange>& keepRanges, std::optional<TrimError>* error)
{
    RecordingComposition composition;
    composition.sourcePath = videoPath;
    for (const MediaTimeRange& range : keepRanges) {
        if (range.durationTicks() > 0)
            composition.ranges.append(range);
    }
    if (composition.ranges.isEmpty()) {
        if (error)
            *error = TrimError { TrimError::Kind::compositionFailed, {} };
        return std::nullopt;
    }
    return composition;
}

std::optional<QString> RecordingTrimmer::makeTemporaryBeside(const QString& outputPath, QString* error)
{
    const QFileInfo output(outputPath);
    QTemporaryFile temporary(
        output.dir().filePath(QStringLiteral(".") + output.completeBaseName() + QStringLiteral(".XXXXXX.part")));
    temporary.setAutoRemove(false);
    if (!temporary.open()) {
        if (error)
            *error = temporary.errorString();
        return std::nullopt;
    }
    return temporary.fileName();
}

std::optional<RecordingTrimmer::TrimError> RecordingTrimmer::publish(
    const QString& temporaryPath, const QString& outputPath, const QString& sourcePath)
{
    const QFileInfo target(outputPath);
    const auto refuse = [&](const QString& reason) {
        QFile::remove(temporaryPath);
        return TrimError { TrimError::Kind::exportFailed, reason };
    };
    if (target.isDir())
        return refuse(QStringLiteral("a folder has the output's name"));
    const QString canonicalSource = QFileInfo(sourcePath).canonicalFilePath();
    if (target.exists() && !canonicalSource.isEmpty() && target.canonicalFilePath() == canonicalSource)
        return refuse(QStringLiteral("the output is the recording itself"));
    // The temporary file was made private to its owner; the export is an ordinary file.
    FileMoves::applyNewFileMode(temporaryPath);
    // rename(2) puts the new file in place at once, replacing an earlier export of that name.
    if (std::rename(QFile::encodeName(temporaryPath).constData(), QFile::encodeName(outputPath).constData()) != 0)
        return refuse(QString::fromLocal8Bit(std::strerror(errno)));
    return std::nullopt;
}

RecordingTrimmer::Result RecordingTrimmer::saveKeepRanges(const QString& videoPath, const QString& outputPath,
    const QList<MediaTimeRange>& keepRanges, std::atomic<double>* progress, const std::atomic<bool>* cancelled)
{
    Result result;
    std::optional<TrimError> error;
    const std::optional<RecordingComposition> composition = makeComposition(videoPath, keepRanges, &error);
    if (!composition) {
        result.error = error;
        return result;
    }
    QString reason;
    const std::optional<QString> temporary = makeTemporaryBeside(outputPath, &reason);
    if (!temporary) {
        result.error = TrimError { TrimError::Kind::exportFailed, reason };
        return result;
    }
    std::vector<VideoEditRenderer::Range> ranges;
    for (const MediaTimeRange& range : composition->ranges)
        ranges.push_back({ range.startSeconds(), range.endSeconds() });
    VideoEditRenderer::Options options;
    options.progress = progress;
    options.cancelled = cancelled;
    const VideoEditRenderer::Result rendered = VideoEditRenderer::render(videoPath, *temporary, ranges, options);
    if (!rendered.ok) {
        QFile::remove(*temporary);
        if (rendered.emptyEdit)
            result.error = TrimError { TrimError::Kind::compositionFailed, {} };
        else
            result.error = TrimError { TrimError::Kind::exportFailed, rendered.error };
        return result;
    }
    if (const auto failed = publish(*temporary, outputPath, videoPath)) {
        result.error = failed;
        return result;
    }
    result.path = outputPath;
    return result;
}
