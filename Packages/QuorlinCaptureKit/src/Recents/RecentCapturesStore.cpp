#include "Recents/RecentCapturesStore.h"

#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinCore/Storage/CaptureStorage.h>
#include <QuorlinCore/Storage/RegularFile.h>

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTimeZone>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>

const QStringList& RecentCapturesStore::displayableExtensions()
{
    static const QStringList extensions { QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
        QStringLiteral("tif"), QStringLiteral("tiff"), QStringLiteral("bmp"), QStringLiteral("gif"),
        QStringLiteral("mp4"), QStringLiteral("mov"), QStringLiteral("m4v"), QStringLiteral("m4a"),
        QStringLiteral("aac"), QStringLiteral("wav"), QStringLiteral("mp3") };
    return extensions;
}

const QStringList& RecentCapturesStore::captureNamePrefixes()
{
    static const QStringList prefixes { QStringLiteral("Quorlin Shot"), QStringLiteral("Quorlin Recording"),
        QStringLiteral("Quorlin Voice"), QStringLiteral("Tovan Shot"), QStringLiteral("Tovan Recording"),
        QStringLiteral("Vostik Shot"), QStringLiteral("Vostik Recording") };
    return prefixes;
}

RecentCapturesStore::RecentCapturesStore(QObject* parent)
    : QObject(parent)
    , folder_([] { return CaptureStorage::defaultCaptureDirectory(); })
    , lister_(&RecentCapturesStore::listFolder)
{
}

namespace {

bool hasCaptureName(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    const QString extension = fileName.mid(dot + 1).toLower();
    if (!RecentCapturesStore::displayableExtensions().contains(extension))
        return false;
    for (const QString& prefix : RecentCapturesStore::captureNamePrefixes()) {
        if (fileName.startsWith(prefix, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QString fileNameOf(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

bool RecentCapturesStore::isRecentCaptureFile(const QUrl& url)
{
    return hasCaptureName(fileNameOf(url.path()));
}

QDateTime RecentCapturesStore::distantPast()
{
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), QTimeZone::utc());
}

QDateTime RecentCapturesStore::captureDate(const QString& path)
{
    const QFileInfo info(path);
    const QDateTime modified = info.lastModified();
    if (modified.isValid())
        return modified;
    const QDateTime born = info.birthTime();
    if (born.isValid())
        return born;
    return distantPast();
}

RecentCapturesStore::Listing RecentCapturesStore::listFolder(const QString& folder)
{
    Listing listing;
    DIR* directory = ::opendir(QFile::encodeName(folder).constData());
    if (!directory) {
        listing.error = QString::fromLocal8Bit(std::strerror(errno));
        return listing;
    }
    QStringList paths;
    const QString base = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    while (const dirent* entry = ::readdir(directory)) {
        // Hidden entries (and "." and "..") are skipped.
        if (entry->d_name[0] == '.')
            continue;
        const QString path = base + QFile::decodeName(entry->d_name);
        // Only files are captures: a FIFO, socket, device or folder under a capture's name is
        // left out (a link is looked through).
        const bool regular = entry->d_type == DT_REG
            || ((entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) && RegularFile::exists(path));
        if (regular)
            paths.append(path);
    }
    ::closedir(directory);
    listing.paths = std::move(paths);
    return listing;
}

QList<RecentCaptureItem> RecentCapturesStore::scanRecentCaptures(const QString& folder) const
{
    const Listing listing = lister_(folder);
    if (!listing.paths) {
        quorlinLog(
            QStringLiteral("Quorlin RecentCapturesStore: refresh failed for %1 - %2").arg(folder, listing.error));
        return {};
    }
    QList<RecentCaptureItem> items;
    for (const QString& path : *listing.paths) {
        if (hasCaptureName(fileNameOf(path)))
            items.append(RecentCaptureItem(QUrl::fromLocalFile(path), captureDate(path)));
    }
    return items;
}

void RecentCapturesStore::refresh()
{
    QList<RecentCaptureItem> joined = scanRecentCaptures(folder_());
    for (const RecentCaptureItem& item : std::as_const(items_)) {
        if (isRecentCaptureFile(item.url) && RegularFile::exists(item.url.toLocalFile()))
            joined.append(item);
    }
    QList<RecentCaptureItem> unique;
    QSet<QUrl> seen;
    for (RecentCaptureItem& item : joined) {
        if (seen.contains(item.url) || (isUnfinished_ && isUnfinished_(item.url.toLocalFile())))
            continue;
        seen.insert(item.url);
        unique.append(std::move(item));
    }
    std::stable_sort(unique.begin(), unique.end(),
        [](const RecentCaptureItem& a, const RecentCaptureItem& b) { return a.date > b.date; });
    if (unique.size() > maxItems)
        unique.resize(maxItems);
    publish(std::move(unique));
}

void RecentCapturesStore::noteSavedCapture(const QUrl& url)
{
    if (!isRecentCaptureFile(url) || (isUnfinished_ && isUnfinished_(url.toLocalFile())))
        return;
    const RecentCaptureItem item(url, captureDate(url.toLocalFile()));
    QList<RecentCaptureItem> next = items_;
    next.removeIf([&url](const RecentCaptureItem& held) { return held.url == url; });
    publish(next);
    next.prepend(item);
    publish(next);
    if (next.size() > maxItems) {
        next.resize(maxItems);
        publish(next);
    }
}

void RecentCapturesStore::publish(QList<RecentCaptureItem> items)
{
    if (items == items_)
        return;
    items_ = std::move(items);
    emit itemsChanged();
}
