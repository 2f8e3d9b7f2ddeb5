#include <QuorlinRecordingKit/Trim/GIFExporter.h>

#include <QuorlinRecordingKit/VideoTrim/RecordingTrimmer.h>

#include <QuorlinCore/Storage/CaptureStorage.h>
#include <QuorlinPlatform/Media/AnimatedGifWriter.h>
#include <QuorlinPlatform/Media/VideoFrameSampler.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace {

GIFExporter::Result failure(GIFExporter::ExportError::Kind kind, const QString& reason = {})
{
    GIFExporter::Result result;
    result.error = GIFExporter::ExportError { kind, reason };
    return result;
}

// Writes `count` frames, frame i showing the source at `sourceTime(i)`.
GIFExporter::Result write(VideoFrameSampler& sampler, const std::function<double(int)>& sourceTime, int count,
    const GIFExporter::Options& options, const QString& outputPath, const QString& sourcePath,
    std::atomic<double>* progress)
{
    const QSize size = GIFExporter::scaledSize(sampler.naturalSize(), options.maxWidth);
    QString reason;
    const std::optional<QString> temporary = RecordingTrimmer::makeTemporaryBeside(outputPath, &reason);
    if (!temporary)
        return failure(GIFExporter::ExportError::Kind::destinationFailed, reason);
    AnimatedGifWriter writer;
    bool opened = false;
    const int delay = GIFExporter::delayCentiseconds(options.fps);
    for (int i = 0; i < count; ++i) {
        std::optional<QImage> frame = sampler.frameAt(sourceTime(i), size);
        if (!frame)
            continue; // a frame that cannot be made is left out
        if (frame->size() != size)
            frame = frame->scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (!opened) {
            if (!writer.open(*temporary, size.width(), size.height())) {
                QFile::remove(*temporary);
                return failure(GIFExporter::ExportError::Kind::destinationFailed, QStringLiteral("cannot create"));
            }
            opened = true;
        }
        if (!writer.addFrame(*frame, delay)) {
            QFile::remove(*temporary);
            return failure(GIFExporter::ExportError::Kind::destinationFailed, QStringLiteral("write failed"));
        }
        if (progress)
            progress->store(double(i + 1) / count);
    }
    if (!opened || !writer.finish()) {
        QFile::remove(*temporary);
        return failure(GIFExporter::ExportError::Kind::destinationFailed,
            opened ? QStringLiteral("finish failed") : QStringLiteral("no frame"));
    }
    if (const auto failed = RecordingTrimmer::publish(*temporary, outputPath, sourcePath))
        return failure(GIFExporter::ExportError::Kind::destinationFailed, failed->reason);
    GIFExporter::Result result;
    result.path = outputPath;
    return result;
}

} // namespace

QString GIFExporter::ExportError::localizedDescription() const
{
    switch (kind) {
    case Kind::invalidAsset:
        return QStringLiteral("The video could not be read%1.")
            .arg(reason.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(reason));
    case Kind::destinationFailed:
        return QStringLiteral("The GIF could not be written (%1).").arg(reason);
    case Kind::frameFailed:
        return QStringLiteral("A frame could not be made.");
    }
    return {};
}

QString GIFExporter::defaultOutputURL(const QString& sourcePath)
{
    return QDir(CaptureStorage::defaultCaptureDirectory())
        .filePath(QFileInfo(sourcePath).completeBaseName() + QStringLiteral(".gif"));
}

int GIFExporter::frameCount(double durationSeconds, int fps)
{
    const double frames = durationSeconds * double(fps);
    if (!std::isfinite(frames) || frames < 1)
        return 1;
    return int(std::min(frames, 1e6));
}

QSize GIFExporter::scaledSize(const QSize& natural, double maxWidth)
{
    const double scale = std::min(maxWidth / std::max(natural.width(), 1), 1.0);
    return { std::max(1, int(std::floor(natural.width() * scale))),
        std::max(1, int(std::floor(natural.height() * scale))) };
}

int GIFExporter::delayCentiseconds(int fps)
{
    return std::max(1, int(std::lround(100.0 / std::max(1, fps))));
}

GIFExporter::Result GIFExporter::exportComposition(const RecordingComposition& composition, const QString& outputPath,
    const Options& options, std::atomic<double>* progress)
{
    const double duration = composition.duration();
    if (!(duration > 0) || options.fps < 1)
        return failure(ExportError::Kind::invalidAsset);
    auto sampler = VideoFrameSampler::open(composition.sourcePath);
    if (!sampler)
        return failure(ExportError::Kind::invalidAsset);
    double start = 0;
    double length = duration;
    if (options.timeRange) {
        start = options.timeRange->startSeconds();
        length = options.timeRange->durationSeconds();
    }
    const int count = frameCount(length, options.fps);
    const auto sourceTime = [&](int i) { return composition.sourceTime(start + double(i) / options.fps); };
    return write(*sampler, sourceTime, count, options, outputPath, composition.sourcePath, progress);
}

GIFExporter::Result GIFExporter::exportFile(
    const QString& videoPath, const QString& outputPath, const Options& options, std::atomic<double>* progress)
{
    auto sampler = VideoFrameSampler::open(videoPath);
    if (!sampler || !(sampler->duration() > 0))
        return failure(ExportError::Kind::invalidAsset);
    RecordingComposition whole;
    whole.sourcePath = videoPath;
    whole.ranges = { MediaTimeRange::fromSeconds(0, sampler->duration()) };
    return exportComposition(whole, outputPath, options, progress);
}
