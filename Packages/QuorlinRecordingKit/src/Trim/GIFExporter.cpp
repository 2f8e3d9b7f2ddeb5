#include <QuorlinRecordingKit/Trim/GIFExporter.h>

#include <QuorlinRecordingKit/VideoTrim/RecordingTrimmer.h>

#include <QuorlinCore/Storage/CaptureStorage.h>
#include <QuorlinPlatform/Media/AnimatedGifWriter.h>
#include <QuorlinPlatform/Media/VideoFrameSampler.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace {

GIFExporter::Result failure(GIFExporter::ExportError::Kind kind, const QString& reason = {})
{
    GIFExporter::Result result;
    result.error = GIFExporter::ExportError { kind, reason };
    return result;
}

// Writes `count` frames, frame i showing the source at `sourceTime(i)` from i / fps until
// (i + 1) / fps seconds. A frame is written once the next one is made, so that its delay runs up
// to the next frame shown (a frame that cannot be made is covered by the one before): the delays
// add up to count / fps, which the selection's length exceeds by less than one frame.
GIFExporter::Result write(VideoFrameSampler& sampler, const std::function<double(int)>& sourceTime, int count,
    const GIFExporter::Options& options, const QString& outputPath, const QString& sourcePath,
    std::atomic<double>* progress, const std::atomic<bool>* cancelled)
{
    const QSize size = GIFExporter::scaledSize(sampler.naturalSize(), options.maxWidth);
    QString reason;
    const std::optional<QString> temporary = RecordingTrimmer::makeTemporaryBeside(outputPath, &reason);
    if (!temporary)
        return failure(GIFExporter::ExportError::Kind::destinationFailed, reason);
    AnimatedGifWriter writer;
    bool opened = false;
    // The frame made but not yet written, the time it is shown from, and its index.
    std::optional<QImage> held;
    double heldFrom = 0;
    int heldIndex = 0;
    const auto writeHeld = [&](double until) {
        if (!writer.addFrame(*held, GIFExporter::delayCentiseconds(heldFrom, until)))
            return false;
        if (progress)
            progress->store(double(heldIndex + 1) / count);
        return true;
    };
    for (int i = 0; i < count; ++i) {
        if (cancelled && cancelled->load()) {
            QFile::remove(*temporary);
            return failure(GIFExporter::ExportError::Kind::destinationFailed, QStringLiteral("cancelled"));
        }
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
        const double shownAt = double(i) / options.fps;
        if (held && !writeHeld(shownAt)) {
            QFile::remove(*temporary);
            return failure(GIFExporter::ExportError::Kind::destinationFailed, QStringLiteral("write failed"));
        }
        // The first frame shown stands from the selection's start.
        heldFrom = held ? shownAt : 0.0;
        held = std::move(frame);
        heldIndex = i;
    }
    if (held && !writeHeld(double(count) / options.fps)) {
        QFile::remove(*temporary);
        return failure(GIFExporter::ExportError::Kind::destinationFailed, QStringLiteral("write failed"));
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

int GIFExporter::delayCentiseconds(double shownFrom, double shownUntil)
{
    const auto hundredths = [](double seconds) {
        return std::llround(std::clamp(std::isfinite(seconds) ? seconds : 0.0, 0.0, 1e7) * 100.0);
    };
    return int(std::clamp<long long>(hundredths(shownUntil) - hundredths(shownFrom), 1, 65535));
}

GIFExporter::Result GIFExporter::exportComposition(const RecordingComposition& composition, const QString& outputPath,
    const Options& options, std::atomic<double>* progress, const std::atomic<bool>* cancelled)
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
    return write(*sampler, sourceTime, count, options, outputPath, composition.sourcePath, progress, cancelled);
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
