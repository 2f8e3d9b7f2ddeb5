#include "Recents/RecentThumbnailCache.h"

#include <QuorlinCore/Storage/RegularFile.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <memory>

namespace {

// The file's path is in the entry's name; these keys in the PNG say which version of it.
const QString sizeKey = QStringLiteral("QuorlinSourceSize");
const QString modifiedKey = QStringLiteral("QuorlinSourceMTime");

} // namespace

RecentThumbnailCache::RecentThumbnailCache(QString folder, int maxEntries)
    : folder_(std::move(folder))
    , maxEntries_(std::max(1, maxEntries))
{
}

QString RecentThumbnailCache::defaultFolder()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return base.isEmpty() ? QString() : base + QStringLiteral("/RecentThumbnails");
}

std::optional<RecentThumbnailCache::Version> RecentThumbnailCache::versionOf(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return std::nullopt;
    return Version { info.size(), info.lastModified().toMSecsSinceEpoch() };
}

QString RecentThumbnailCache::entryPath(const QString& path, const QSize& pixels) const
{
    const QByteArray key = QFileInfo(path).absoluteFilePath().toUtf8() + '\n' + QByteArray::number(pixels.width())
        + 'x' + QByteArray::number(pixels.height());
    const QByteArray digest = QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex();
    return folder_ + QLatin1Char('/') + QString::fromLatin1(digest) + QStringLiteral(".png");
}

std::optional<QImage> RecentThumbnailCache::find(const QString& path, const QSize& pixels) const
{
    if (!enabled() || pixels.isEmpty())
        return std::nullopt;
    const auto version = versionOf(path);
    if (!version)
        return std::nullopt;
    // A PNG or nothing, from a file opened here: given a name that is not there, Qt would try it
    // with every image format's suffix, loading every image plugin (and its libraries) to learn them.
    const std::unique_ptr<QFile> file = RegularFile::openForReading(entryPath(path, pixels));
    if (!file)
        return std::nullopt;
    QImageReader reader(file.get(), "png");
    reader.setAutoDetectImageFormat(false);
    // Only a picture of exactly the tile's size is decoded: nothing larger is ever allocated.
    if (!reader.canRead() || reader.size() != pixels)
        return std::nullopt;
    QImage image = reader.read();
    if (image.isNull() || image.size() != pixels || image.text(sizeKey) != QString::number(version->size)
        || image.text(modifiedKey) != QString::number(version->modifiedMSecs))
        return std::nullopt;
    return image;
}

bool RecentThumbnailCache::store(const QString& path, const Version& version, const QImage& image) const
{
    if (!enabled() || image.isNull() || !QDir().mkpath(folder_))
        return false;
    QImage keyed = image;
    keyed.setText(sizeKey, QString::number(version.size));
    keyed.setText(modifiedKey, QString::number(version.modifiedMSecs));
    QSaveFile file(entryPath(path, image.size()));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QImageWriter writer(&file, "png");
    if (!writer.write(keyed) || !file.commit())
        return false;
    prune();
    return true;
}

void RecentThumbnailCache::prune() const
{
    const QDir dir(folder_);
    const QStringList pictures { QStringLiteral("*.png") };
    // Counting the names needs no look at each file; their times are read only when some must go.
    if (dir.entryList(pictures, QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted).size() <= maxEntries_)
        return;
    const QFileInfoList entries = dir.entryInfoList(pictures, QDir::Files | QDir::NoDotAndDotDot, QDir::Time);
    for (qsizetype i = maxEntries_; i < entries.size(); ++i)
        QFile::remove(entries.at(i).absoluteFilePath());
}
