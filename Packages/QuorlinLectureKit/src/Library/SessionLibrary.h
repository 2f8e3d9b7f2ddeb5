#pragma once

#include <QuorlinLectureKit/Sessions/SessionBookmarkCategory.h>

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

// The lecture sessions stored in the session folder, as the replay window lists them: newest
// first, searchable by title, deck or tag, with totals. Edits of a session's title, tags and
// bookmarks are written into its JSON (whole file, replaced atomically); a delete removes the
// JSON and its side files. The folder comes from a closure asked on every refresh; the library
// does not watch it. GUI thread only.
class SessionLibrary : public QObject {
    Q_OBJECT
public:
    using BaseURLProvider = std::function<std::optional<QUrl>()>;

    struct Entry {
        QUrl id; // always equal to url
        QUrl url; // the session JSON
        QString name; // its file name with extension
        QDateTime startedAt;
        double duration = 0.0; // the last listed event's time
        std::optional<QString> sourceName;
        bool hasAudio = false;
        std::optional<QUrl> thumbnailURL;
        QList<QUrl> sidecarURLs; // audio, thumbnail (when named), transcript; existing or not
        std::optional<QString> customTitle;
        QStringList tags;

        QString displayTitle() const;
        // "MM/dd HH:mm · mm:ss", minutes not capped.
        QString subtitle() const;
        bool operator==(const Entry& other) const { return url == other.url; }
    };

    struct Statistics {
        qint64 totalSessions = 0;
        double totalDuration = 0.0;
        double averageDuration = 0.0;
        qint64 withAudio = 0;
    };

    explicit SessionLibrary(BaseURLProvider baseURLProvider, QObject* parent = nullptr);

    const QList<Entry>& entries() const { return entries_; }
    QString searchText() const { return searchText_; }
    void setSearchText(const QString& text);

    void refresh();
    QList<Entry> filteredEntries() const;
    QStringList allTags() const;
    Statistics statistics() const;

    bool updateTitle(const Entry& entry, const QString& title);
    bool updateTags(const Entry& entry, const QStringList& tags);
    // Rewrites the first bookmark within 0.001 s of `time`; does not refresh.
    bool updateBookmark(const QUrl& sessionURL, double time, const QString& newTitle,
        std::optional<SessionBookmarkCategory> newCategory);
    void deleteEntry(const Entry& entry);
    // Writes every listed session (not only the search result) as CSV to `path`, whole; false when
    // it could not be written (an earlier file there stays as it was).
    bool exportCSV(const QString& path) const;

    // Spaces and tabs (not line breaks) trimmed from both ends.
    static QString trimBlanks(const QString& text);

signals:
    void entriesChanged();
    void searchTextChanged(const QString& text);

private:
    BaseURLProvider baseURLProvider_;
    QList<Entry> entries_;
    QString searchText_;
};
