#include "Recents/RecentCaptureItem.h"

#include <QFileInfo>

RecentCaptureItem::RecentCaptureItem(const QUrl& url, const QDateTime& date)
    : id(url)
    , url(url)
    , date(date)
    , kind(kindForUrl(url))
{
}

RecentCaptureItem::Kind RecentCaptureItem::kindForUrl(const QUrl& url)
{
    const QString extension = QFileInfo(url.path()).suffix().toLower();
    if (extension == QLatin1String("mp4") || extension == QLatin1String("mov") || extension == QLatin1String("m4v"))
        return Kind::video;
    if (extension == QLatin1String("m4a") || extension == QLatin1String("aac") || extension == QLatin1String("wav")
        || extension == QLatin1String("mp3"))
        return Kind::audio;
    return Kind::image;
}
