#include "Recents/RecentThumbnailRenderer.h"

#include <QuorlinCore/Storage/ImageFileReading.h>
#include <QuorlinCore/Storage/RegularFile.h>
#include <QuorlinPlatform/Media/VideoFrameReader.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QStandardPaths>
#include <QtMath>

#include <cmath>
#include <memory>

std::optional<QImage> RecentThumbnailRenderer::thumbnail(
    const QUrl& url, RecentCaptureItem::Kind kind, const QSizeF& targetSize, qreal devicePixelRatio)
{
    if (kind == RecentCaptureItem::Kind::audio)
        return std::nullopt;
    const QString path = url.toLocalFile();
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    const QSize targetPixels(qRound(targetSize.width() * ratio), qRound(targetSize.height() * ratio));

    std::optional<QImage> source
        = kind == RecentCaptureItem::Kind::image ? decodeImage(path, targetPixels) : videoFrameImage(path, targetSize);
    if (!source)
        source = cachedDesktopThumbnail(path);
    if (!source)
        return std::nullopt;
    QImage filled = aspectFill(*source, targetPixels);
    if (targetPixels.width() > 0 && targetPixels.height() > 0)
        filled.setDevicePixelRatio(ratio);
    return filled;
}

QSizeF RecentThumbnailRenderer::aspectFillDrawnSize(const QSizeF& image, const QSizeF& target)
{
    const qreal imageAspect = image.width() / image.height();
    const qreal targetAspect = target.width() / target.height();
    if (targetAspect >= imageAspect)
        return { target.width(), target.width() / imageAspect };
    return { target.height() * imageAspect, target.height() };
}

QImage RecentThumbnailRenderer::aspectFill(const QImage& image, const QSize& targetPixels)
{
    if (targetPixels.width() <= 0 || targetPixels.height() <= 0 || image.width() <= 0 || image.height() <= 0)
        return image;
    const QSizeF drawn = aspectFillDrawnSize(QSizeF(image.size()), QSizeF(targetPixels));
    QImage result(targetPixels, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const QRectF rect((targetPixels.width() - drawn.width()) / 2, (targetPixels.height() - drawn.height()) / 2,
        drawn.width(), drawn.height());
    // A source much larger than the tile is first halved down smoothly, so that the final
    // interpolation does not skip pixels.
    QImage source = image;
    if (source.width() > 2 * drawn.width() && source.height() > 2 * drawn.height())
        source = source.scaled(
            qCeil(drawn.width()), qCeil(drawn.height()), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    painter.drawImage(rect, source);
    return result;
}

std::optional<QImage> RecentThumbnailRenderer::decodeImage(const QString& path, const QSize& targetPixels)
{
    // Anything in the folder may carry a capture's name: a FIFO would hold this worker for good.
    const std::unique_ptr<QFile> file = RegularFile::openForReading(path);
    if (!file)
        return std::nullopt;
    // The extension is only a hint: the reader still looks at the contents.
    QImageReader reader;
    ImageFileReading::use(reader, *file, path);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    // The header's size decides before anything is decoded: a file claiming a huge picture is
    // refused (a decode may need four bytes a pixel).
    if (!full.isValid() || qint64(full.width()) * full.height() * 4 > qint64(imageAllocationLimitMB) * 1024 * 1024)
        return std::nullopt;
    if (full.isValid() && !full.isEmpty() && targetPixels.width() > 0 && targetPixels.height() > 0
        && (reader.supportsOption(QImageIOHandler::ScaledSize))) {
        // Decode only as large as covering the tile needs.
        const QSizeF drawn = aspectFillDrawnSize(QSizeF(full), QSizeF(targetPixels));
        if (drawn.width() < full.width())
            reader.setScaledSize(QSize(qCeil(drawn.width()), qCeil(drawn.height())));
    }
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return image;
}

std::optional<QImage> RecentThumbnailRenderer::videoFrameImage(const QString& path, const QSizeF& targetSize)
{
    if (!RegularFile::exists(path))
        return std::nullopt;
    const QSize maximum(qRound(targetSize.width() * videoFrameScale), qRound(targetSize.height() * videoFrameScale));
    VideoFrameReader& reader = VideoFrameReader::shared();
    for (const double seconds : { 0.35, 1.0, 0.0 }) {
        if (auto frame = reader.frameAt(path, seconds, maximum))
            return frame;
    }
    return std::nullopt;
}

QString RecentThumbnailRenderer::desktopThumbnailPath(const QString& path, const QString& sizeFolder)
{
    const QByteArray uri = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded();
    const QByteArray digest = QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex();
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/thumbnails/")
        + sizeFolder + QLatin1Char('/') + QString::fromLatin1(digest) + QStringLiteral(".png");
}

std::optional<QImage> RecentThumbnailRenderer::cachedDesktopThumbnail(const QString& path)
{
    const QFileInfo info(path);
    if (!RegularFile::exists(path))
        return std::nullopt;
    const QString uri = QString::fromLatin1(QUrl::fromLocalFile(info.absoluteFilePath()).toEncoded());
    const QString mtime = QString::number(info.lastModified().toSecsSinceEpoch());
    for (const QString& folder : { QStringLiteral("large"), QStringLiteral("normal") }) {
        // Most files have no thumbnail of the desktop's: a missing one must not make Qt try every
        // image format's suffix (which loads every image plugin), so the file is opened here.
        const std::unique_ptr<QFile> file = RegularFile::openForReading(desktopThumbnailPath(path, folder));
        if (!file)
            continue;
        QImageReader reader(file.get(), "png");
        reader.setAutoDetectImageFormat(false);
        if (!reader.canRead())
            continue;
        // The cache's own size limits: 256 pixels for "large", 128 for "normal".
        const QSize size = reader.size();
        if (!size.isValid() || size.width() > 512 || size.height() > 512)
            continue;
        // The keys may follow the picture in the file: read it first (it is small), then check.
        QImage image = reader.read();
        if (image.isNull() || image.text(QStringLiteral("Thumb::URI")) != uri
            || image.text(QStringLiteral("Thumb::MTime")) != mtime)
            continue;
        return image;
    }
    return std::nullopt;
}
