#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QUrl>

// One file of the recent-captures list: its file URL (also its identity), the date it is ordered
// by and what kind of media it holds, worked out from the extension when the item is made.
struct RecentCaptureItem {
    enum class Kind { image, video, audio };

    RecentCaptureItem() = default;
    RecentCaptureItem(const QUrl& url, const QDateTime& date);

    // "mp4", "mov", "m4v" are videos; "m4a", "aac", "wav", "mp3" audio; everything else an image.
    static Kind kindForUrl(const QUrl& url);

    QUrl id;
    QUrl url;
    QDateTime date;
    Kind kind = Kind::image;

    friend bool operator==(const RecentCaptureItem&, const RecentCaptureItem&) = default;
};

Q_DECLARE_METATYPE(RecentCaptureItem)
