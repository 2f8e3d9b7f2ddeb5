#pragma once

#include <QuorlinLectureKit/Sessions/SessionBookmarkCategory.h>
#include <QuorlinLectureKit/Sessions/SessionReadFailure.h>

#include <QDateTime>
#include <QFutureWatcher>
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
// does not watch it (the replay window's SessionFolderFollower does, and asks for refreshes). GUI thread only: a background refresh reads and decodes the files on a
// worker and publishes the list here; the latest refresh (of either kind) wins.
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
        // The session's own side files, existing or not: audio and thumbnail when named and the
        // session's own (SessionFiles::ownSidecar), the transcript unless another session is
        // stored under its name. A file that two listed sessions both name is neither's: a delete
        // of either leaves it.
        QList<QUrl> sidecarURLs;
        std::optional<QString> customTitle;
        QStringList tags;
        // A file that names itself a session but cannot be read (or holds a time no session can):
        // listed under its file name, dated by its modification time, with no duration, audio or
        // thumbnail; nothing is done from it.
        std::optional<SessionReadFailure> damage;

        QString displayTitle() const;
        // "MM/dd HH:mm · mm:ss", minutes not capped; for a damaged file "could not be read: <reason>".
        QString subtitle() const;
        bool operator==(const Entry& other) const { return url == other.url; }
    };

    // The totals count the sessions that could be read.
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

    // Reads the folder now, on the calling thread; drops a background refresh still running.
    void refresh();
    // Reads the folder on a worker; the list stays as it is until the result is published
    // (entriesChanged), with isLoading() true meanwhile. A later refresh drops this one's result.
    void refreshInBackground();
    bool isLoading() const { return pending_ != nullptr; }
    // Waits for a running background refresh and publishes its result at once.
    void finishPendingRefresh();
    // Waits until every folder read on the worker has ended, without publishing anything (their
    // results arrive through the event loop). False on timeout.
    static bool waitForBackgroundReads(int timeoutMs = -1);
    // The folder's sessions, newest first; `stop`, asked between files, ends the read early.
    // Any thread: files and plain values only.
    static QList<Entry> scan(const std::optional<QUrl>& base, const std::function<bool()>& stop = {});

    QList<Entry> filteredEntries() const;
    QStringList allTags() const;
    Statistics statistics() const;

    // Both false when the file could not be rewritten, with `failure` (when given) saying so in
    // one sentence of the interface language, the system's reason in plain words.
    bool updateTitle(const Entry& entry, const QString& title, QString* failure = nullptr);
    bool updateTags(const Entry& entry, const QStringList& tags, QString* failure = nullptr);
    // Rewrites the first bookmark within 0.001 s of `time`; does not refresh.
    bool updateBookmark(const QUrl& sessionURL, double time, const QString& newTitle,
        std::optional<SessionBookmarkCategory> newCategory);
    // What deleteEntry removes: the session JSON, then those of its own side files that exist.
    static QStringList filesToDelete(const Entry& entry);
    // Removes the session's JSON and then its own side files, and refreshes. The JSON goes first:
    // when it cannot, nothing else is touched. Nothing when all went; otherwise one sentence of
    // the interface language saying what could not be removed, with the system's reason in plain
    // words (a read-only folder, no permission).
    std::optional<QString> deleteEntry(const Entry& entry);
    // Writes every listed session (not only the search result) as CSV to `path`, whole; false when
    // it could not be written (an earlier file there stays as it was).
    bool exportCSV(const QString& path) const;
    // The same on a worker (each session file is read for its counts): `done` gets the result on
    // this object's thread, and never once the library is gone.
    void exportCSVInBackground(const QString& path, std::function<void(bool written)> done);

    // Spaces and tabs (not line breaks) trimmed from both ends.
    static QString trimBlanks(const QString& text);

signals:
    void entriesChanged();
    // deleteEntry removed this session's file (its name in the folder); sent before the refresh.
    void entryDeleted(const QString& name);
    void searchTextChanged(const QString& text);
    void loadingChanged();

private:
    void cancelPendingRefresh();
    void publish(QList<Entry> entries);

    BaseURLProvider baseURLProvider_;
    QList<Entry> entries_;
    QString searchText_;
    QFutureWatcher<QList<Entry>>* pending_ = nullptr;
};
