#pragma once

#include <QuorlinCaptureKit/Recents/RecentCaptureItem.h>

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The newest capture files of the capture folder (screenshots, recordings, voice memos), newest
// first, at most 24, for the capture panel's recent card. Nothing is stored on disk: the list is
// rebuilt from the folder and the entries already held, so files noted from other folders last
// while they exist and until the process ends. GUI thread only.
class RecentCapturesStore : public QObject {
    Q_OBJECT
public:
    static constexpr int maxItems = 24;

    // The 14 lower-case extensions a capture file may have.
    static const QStringList& displayableExtensions();
    // The file-name prefixes of our captures, including those of former product names.
    static const QStringList& captureNamePrefixes();

    // The visible entries directly inside a folder, in listing order (full paths), or none with
    // the reason when the folder cannot be listed.
    struct Listing {
        std::optional<QStringList> paths;
        QString error;
    };
    using Lister = std::function<Listing(const QString& folder)>;

    explicit RecentCapturesStore(QObject* parent = nullptr);

    const QList<RecentCaptureItem>& items() const { return items_; }

    // Rebuilds the list from the capture folder and the held entries whose files still exist.
    void refresh();
    // Puts a file just saved at the head of the list at once, without a scan. A file that is not
    // a capture file is ignored.
    void noteSavedCapture(const QUrl& url);

    // A capture file: a listed extension and one of the prefixes, both ignoring case. The file
    // need not exist.
    static bool isRecentCaptureFile(const QUrl& url);
    // Modification time, else birth time, else the distant past.
    static QDateTime captureDate(const QString& path);
    static QDateTime distantPast();

    // Tests and benchmarks: where the folder comes from (default: the capture folder, created when
    // missing) and how it is listed (default: the directory itself, hidden entries skipped).
    void setCaptureFolder(std::function<QString()> folder) { folder_ = std::move(folder); }
    void setLister(Lister lister) { lister_ = std::move(lister); }
    static Listing listFolder(const QString& folder);

    // Files that are not finished yet (a screen recording being written, or one of an earlier run
    // that the recovery has still to finish, whose file may hold no picture at all) are not
    // listed until they are. Unset, every capture file is listed.
    void setUnfinished(std::function<bool(const QString& path)> isUnfinished)
    {
        isUnfinished_ = std::move(isUnfinished);
    }

signals:
    void itemsChanged();

private:
    QList<RecentCaptureItem> scanRecentCaptures(const QString& folder) const;
    void publish(QList<RecentCaptureItem> items);

    QList<RecentCaptureItem> items_;
    std::function<QString()> folder_;
    Lister lister_;
    std::function<bool(const QString&)> isUnfinished_;
};
