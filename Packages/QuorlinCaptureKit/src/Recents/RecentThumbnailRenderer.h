#pragma once

#include <QuorlinCaptureKit/Recents/RecentCaptureItem.h>

#include <QImage>
#include <QSizeF>
#include <QString>
#include <QUrl>

#include <optional>

// The small picture of a recent capture: an image file scaled to fill the tile, an early frame
// of a movie, else the desktop's cached thumbnail of the file, and nothing for audio. Stateless
// and thread-safe: the recent card renders on worker threads (RecentThumbnailLoader).
class RecentThumbnailRenderer {
public:
    RecentThumbnailRenderer() = delete;

    // The tile of the recent card, in points.
    static constexpr QSizeF tileSize { 112, 64 };
    // Movie frames are read at most this many times the tile size.
    static constexpr int videoFrameScale = 4;
    // The largest image a thumbnail decode may allocate, in megabytes.
    static constexpr int imageAllocationLimitMB = 256;

    // The thumbnail at exactly targetSize points times devicePixelRatio device pixels (carrying that
    // ratio), or none. A target that is not positive gives the source picture unscaled.
    static std::optional<QImage> thumbnail(
        const QUrl& url, RecentCaptureItem::Kind kind, const QSizeF& targetSize, qreal devicePixelRatio = 1.0);

    // Scales the image so that it covers the whole target, centred, the overflow cut off evenly;
    // the result has exactly the target's pixels. An empty target or image comes back unchanged.
    static QImage aspectFill(const QImage& image, const QSize& targetPixels);
    // The size the image is drawn at to cover the target (before the crop).
    static QSizeF aspectFillDrawnSize(const QSizeF& image, const QSizeF& target);

    // The desktop's cached thumbnail of a file (freedesktop thumbnail cache, "large" before
    // "normal"), only when it names this file and its modification time; read-only.
    static std::optional<QImage> cachedDesktopThumbnail(const QString& path);
    // Where the cache keeps the thumbnail of a file of the given size folder.
    static QString desktopThumbnailPath(const QString& path, const QString& sizeFolder);

private:
    static std::optional<QImage> decodeImage(const QString& path, const QSize& targetPixels);
    static std::optional<QImage> videoFrameImage(const QString& path, const QSizeF& targetSize);
};
