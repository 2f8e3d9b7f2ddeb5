#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

// Finished recent-card thumbnails kept as small PNG files, so that showing the panel again (or
// after a restart) reads a few kilobytes instead of decoding a movie: the media libraries then
// stay unloaded in an application that only sits in the tray. One file per capture file and tile
// size, named from a digest of both (it never leaves the cache folder); the capture's size and
// modification time are written into the PNG and checked on reading, so an entry of a file that
// changed is a miss and is made again over the old one. Files are written whole (temp name, then
// rename). The folder keeps at most a limit of files (defaultMaxEntries), the oldest removed first. Holds nothing but
// its folder; safe to use from several threads.
class RecentThumbnailCache {
public:
    static constexpr int defaultMaxEntries = 400;

    // Which version of a capture file a thumbnail shows.
    struct Version {
        qint64 size = 0;
        qint64 modifiedMSecs = 0;
        bool operator==(const Version&) const = default;
    };

    // A cache that keeps nothing (every lookup misses, nothing is written).
    RecentThumbnailCache() = default;
    explicit RecentThumbnailCache(QString folder, int maxEntries = defaultMaxEntries);

    // The application's cache folder for these thumbnails.
    static QString defaultFolder();
    // The version of the file as it is now; none when it is not a readable file.
    static std::optional<Version> versionOf(const QString& path);

    bool enabled() const { return !folder_.isEmpty(); }
    const QString& folder() const { return folder_; }

    // The thumbnail of the file at exactly `pixels`, when one was stored for the file as it is now.
    std::optional<QImage> find(const QString& path, const QSize& pixels) const;
    // Keeps the thumbnail of the given version of the file (taken before it was rendered, so that
    // a file that changed meanwhile is not paired with an older picture); false when not written.
    bool store(const QString& path, const Version& version, const QImage& image) const;

    // Where the thumbnail of a file at a size is kept.
    QString entryPath(const QString& path, const QSize& pixels) const;

private:
    void prune() const;

    QString folder_;
    int maxEntries_ = defaultMaxEntries;
};
