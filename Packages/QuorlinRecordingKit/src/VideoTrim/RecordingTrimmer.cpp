#include <QuorlinRecordingKit/VideoTrim/RecordingTrimmer.h>

#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Localization/PlainReasons.h>
#include <QuorlinCore/Logging/QuorlinLog.h>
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
        return L::t(QStringLiteral("내보내지 못했습니다: %1"), QStringLiteral("The export failed: %1"),
            QStringLiteral("ការនាំចេញបានបរាជ័យ: %1"))
            .arg(reason.isEmpty() ? PlainReasons::of(SystemFailure::other) : reason);
    case Kind::sessionFailed:
        return L::t(QStringLiteral("내보낼 녹화를 열 수 없습니다: %1"),
            QStringLiteral("The recording could not be opened for export: %1"),
            QStringLiteral("មិនអាចបើកការថតដើម្បីនាំចេញបានទេ: %1"))
            .arg(reason.isEmpty() ? PlainReasons::of(SystemFailure::other) : reason);
    case Kind::compositionFailed:
        return L::t(QStringLiteral("녹화에서 남길 부분이 없습니다."), QStringLiteral("Nothing of the recording is kept."),
            QStringLiteral("គ្មានផ្នែកណាមួយនៃការថតត្រូវបានរក្សាទុកទេ។"));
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
        const int code = errno;
        quorlinLog(QStringLiteral("Quorlin: trim export cannot make its file path=%1 error=%2")
                       .arg(quorlinQuoted(outputPath), temporary.errorString()));
        if (error)
            *error = PlainReasons::ofErrno(code);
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
        return refuse(L::t(QStringLiteral("같은 이름의 폴더가 있습니다"), QStringLiteral("a folder has the output's name"),
            QStringLiteral("មានថតដែលមានឈ្មោះដូចគ្នា")));
    const QString canonicalSource = QFileInfo(sourcePath).canonicalFilePath();
    if (target.exists() && !canonicalSource.isEmpty() && target.canonicalFilePath() == canonicalSource)
        return refuse(L::t(QStringLiteral("저장할 파일이 원본 녹화와 같습니다"),
            QStringLiteral("the output is the recording itself"), QStringLiteral("ឯកសារលទ្ធផលគឺជាការថតដើមផ្ទាល់")));
    // The temporary file was made private to its owner; the export is an ordinary file.
    FileMoves::applyNewFileMode(temporaryPath);
    // rename(2) puts the new file in place at once, replacing an earlier export of that name.
    if (std::rename(QFile::encodeName(temporaryPath).constData(), QFile::encodeName(outputPath).constData()) != 0)
    {
        const int code = errno;
        quorlinLog(QStringLiteral("Quorlin: trim export cannot be put in place path=%1 errno=%2")
                       .arg(quorlinQuoted(outputPath))
                       .arg(code));
        return refuse(PlainReasons::ofErrno(code));
    }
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
        {
            quorlinLog(QStringLiteral("Quorlin: trim export failed detail=%1").arg(rendered.error));
            result.error = TrimError { TrimError::Kind::exportFailed, PlainReasons::of(rendered.failure) };
        }
        return result;
    }
    if (const auto failed = publish(*temporary, outputPath, videoPath)) {
        result.error = failed;
        return result;
    }
    result.path = outputPath;
    return result;
}
