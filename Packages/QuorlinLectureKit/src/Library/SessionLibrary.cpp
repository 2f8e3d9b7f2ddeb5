#include "Library/SessionLibrary.h"

#include "Library/SessionLibraryCSV.h"

#include "Sessions/LectureSession.h"
#include "Sessions/SessionFiles.h"

#include <QuorlinCore/Foundation/ApplicationThreadPool.h>
#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Localization/PlainReasons.h>
#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinCore/Thumbnails/ThumbnailCache.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QHash>
#include <QLocale>
#include <QMutex>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>
#include <utility>

#include <unistd.h>

namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Whole seconds of a stored duration, kept inside what the text can show.
qint64 wholeSeconds(double seconds)
{
    if (!std::isfinite(seconds) || seconds <= 0)
        return 0;
    constexpr double limit = 1e15;
    return static_cast<qint64>(std::floor(std::min(seconds, limit)));
}

// Folders are read one at a time: a superseded scan still running delays the next one a little
// rather than reading the same large files twice at once.
QThreadPool* libraryScanPool()
{
    static QPointer<QThreadPool> pool;
    return applicationThreadPool(pool, 1);
}

// What the list needs of each session file, kept while the file stays as it was (same size,
// modification and status-change times): refreshing a folder of large sessions decodes only the
// files that changed. A file that did not decode is remembered as such too. Any thread.
class SummaryCache {
public:
    struct Stamp {
        qint64 size = -1;
        qint64 modified = 0;
        qint64 changed = 0;
        bool operator==(const Stamp&) const = default;
    };

    static Stamp stamp(const QFileInfo& file)
    {
        return { file.size(), file.lastModified().toMSecsSinceEpoch(), file.metadataChangeTime().toMSecsSinceEpoch() };
    }

    // A session, or why the file is not one.
    struct Summary {
        std::optional<LectureSession> session;
        SessionReadFailure failure;
    };

    std::optional<Summary> find(const QString& path, const Stamp& stamp)
    {
        const QMutexLocker lock(&mutex_);
        const auto found = summaries_.constFind(path);
        if (found == summaries_.constEnd() || !(found->stamp == stamp))
            return std::nullopt;
        return found->summary;
    }

    void store(const QString& path, const Stamp& stamp, const Summary& summary)
    {
        const QMutexLocker lock(&mutex_);
        if (summaries_.size() >= limit)
            summaries_.clear();
        summaries_.insert(path, { stamp, summary });
    }

    void forget(const QString& path)
    {
        const QMutexLocker lock(&mutex_);
        summaries_.remove(path);
    }

    // Only the members the list reads: the last event carries the duration.
    static LectureSession summary(LectureSession session)
    {
        if (session.events.size() > 1)
            session.events = { session.events.last() };
        session.sourceBookmarkData.reset();
        return session;
    }

private:
    static constexpr qsizetype limit = 4096;
    struct Stored {
        Stamp stamp;
        Summary summary;
    };
    QMutex mutex_;
    QHash<QString, Stored> summaries_;
};

SummaryCache& summaryCache()
{
    static SummaryCache cache;
    return cache;
}

SummaryCache::Summary sessionSummary(const QFileInfo& file)
{
    const QString path = file.absoluteFilePath();
    const SummaryCache::Stamp stamp = SummaryCache::stamp(file);
    if (std::optional<SummaryCache::Summary> known = summaryCache().find(path, stamp))
        return *known;
    SummaryCache::Summary summary;
    summary.session = LectureSession::load(path, summary.failure);
    if (summary.session)
        summary.session = SummaryCache::summary(std::move(*summary.session));
    // Stored only when the file did not change while it was read.
    if (SummaryCache::stamp(QFileInfo(path)) == stamp)
        summaryCache().store(path, stamp, summary);
    return summary;
}

// Whether a JSON file of the session folder that could not be read as a session is listed as a
// damaged one: anything that is not plainly another kind of JSON file (a transcript, or JSON
// without the members of a session under a name the recorder never gives).
bool listedAsDamaged(const QFileInfo& file, const SessionReadFailure& failure)
{
    if (file.fileName().endsWith(QLatin1String(".transcript.json"), Qt::CaseInsensitive))
        return false;
    return !failure.maybeNotASession() || file.fileName().startsWith(QLatin1String("session-"));
}

bool containsLower(const std::optional<QString>& text, const QString& query)
{
    return text && text->toLower().contains(query);
}

} // namespace

QString SessionLibrary::trimBlanks(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text.at(start)))
        ++start;
    while (end > start && isBlank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

QString SessionLibrary::Entry::displayTitle() const
{
    if (damage)
        return name;
    if (customTitle && !customTitle->isEmpty())
        return *customTitle;
    if (sourceName && !sourceName->isEmpty())
        return *sourceName;
    return QLocale().toString(startedAt.toLocalTime(), QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString SessionLibrary::Entry::subtitle() const
{
    if (damage) {
        return L::t(QStringLiteral("읽을 수 없습니다: %1"), QStringLiteral("could not be read: %1"),
            QStringLiteral("មិនអាចអានបានទេ៖ %1"))
            .arg(damage->localizedReason());
    }
    const qint64 n = wholeSeconds(duration);
    const qint64 minutes = n / 60;
    const qint64 seconds = n - 60 * minutes;
    return QStringLiteral("%1 \u00B7 %2:%3")
        .arg(QLocale().toString(startedAt.toLocalTime(), QStringLiteral("MM/dd HH:mm")))
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds, 2, 10, QLatin1Char('0'));
}

SessionLibrary::SessionLibrary(BaseURLProvider baseURLProvider, QObject* parent)
    : QObject(parent)
    , baseURLProvider_(std::move(baseURLProvider))
{
}

void SessionLibrary::setSearchText(const QString& text)
{
    if (text == searchText_)
        return;
    searchText_ = text;
    emit searchTextChanged(text);
}

QList<SessionLibrary::Entry> SessionLibrary::scan(const std::optional<QUrl>& base, const std::function<bool()>& stop)
{
    QList<Entry> listed;
    const QDir folder(base ? base->toLocalFile() : QString());
    if (base && !base->toLocalFile().isEmpty() && folder.exists()) {
        const QFileInfoList files = folder.entryInfoList(QDir::Files, QDir::Name);
        for (const QFileInfo& file : files) {
            if (stop && stop())
                return {};
            if (file.suffix().toLower() != QLatin1String("json"))
                continue;
            const QString path = file.absoluteFilePath();
            const SummaryCache::Summary summary = sessionSummary(file);
            const std::optional<LectureSession>& session = summary.session;
            Entry entry;
            entry.url = QUrl::fromLocalFile(path);
            entry.id = entry.url;
            entry.name = file.fileName();
            if (!session) {
                if (!listedAsDamaged(file, summary.failure))
                    continue;
                entry.startedAt = file.lastModified().toUTC();
                entry.damage = summary.failure;
                if (const std::optional<QString> transcript = SessionFiles::ownTranscript(path, false))
                    entry.sidecarURLs.append(QUrl::fromLocalFile(*transcript));
                listed.append(std::move(entry));
                continue;
            }
            entry.startedAt = session->startedAt;
            entry.duration = session->duration();
            entry.sourceName = session->sourceName;
            entry.hasAudio = session->audioPath(path, true).has_value();
            if (const auto thumbnail = session->thumbnailPath(path, true))
                entry.thumbnailURL = QUrl::fromLocalFile(*thumbnail);
            for (const QString& sidecar : session->sidecarPaths(path, false, true))
                entry.sidecarURLs.append(QUrl::fromLocalFile(sidecar));
            entry.customTitle = session->title;
            entry.tags = session->tags.value_or(QStringList());
            listed.append(std::move(entry));
        }
    }
    // A file that several sessions name as their own (sessions whose JSON was renamed, or copied)
    // is deleted with none of them.
    QHash<QString, int> claims;
    for (const Entry& entry : std::as_const(listed)) {
        for (const QUrl& sidecar : entry.sidecarURLs)
            ++claims[sidecar.toLocalFile()];
    }
    for (Entry& entry : listed) {
        entry.sidecarURLs.removeIf([&claims](const QUrl& sidecar) { return claims.value(sidecar.toLocalFile()) > 1; });
    }
    std::stable_sort(
        listed.begin(), listed.end(), [](const Entry& a, const Entry& b) { return a.startedAt > b.startedAt; });
    return listed;
}

void SessionLibrary::refresh()
{
    cancelPendingRefresh();
    publish(scan(baseURLProvider_ ? baseURLProvider_() : std::nullopt));
}

void SessionLibrary::refreshInBackground()
{
    cancelPendingRefresh();
    const std::optional<QUrl> base = baseURLProvider_ ? baseURLProvider_() : std::nullopt;
    auto* watcher = new QFutureWatcher<QList<Entry>>(this);
    pending_ = watcher;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        if (pending_ != watcher)
            return; // superseded by a later refresh
        finishPendingRefresh();
    });
    watcher->setFuture(QtConcurrent::run(libraryScanPool(), [base](QPromise<QList<Entry>>& promise) {
        QList<Entry> listed = scan(base, [&promise] { return promise.isCanceled(); });
        if (!promise.isCanceled())
            promise.addResult(std::move(listed));
    }));
    emit loadingChanged();
}

bool SessionLibrary::waitForBackgroundReads(int timeoutMs)
{
    return libraryScanPool()->waitForDone(timeoutMs);
}

void SessionLibrary::finishPendingRefresh()
{
    QFutureWatcher<QList<Entry>>* watcher = std::exchange(pending_, nullptr);
    if (!watcher)
        return;
    QFuture<QList<Entry>> future = watcher->future();
    watcher->disconnect(this);
    watcher->deleteLater();
    future.waitForFinished();
    // A scan that did not finish (its pool was torn down) leaves the list as it was.
    QList<Entry> listed = future.resultCount() > 0 ? future.resultAt(0) : entries_;
    emit loadingChanged();
    publish(std::move(listed));
}

void SessionLibrary::cancelPendingRefresh()
{
    QFutureWatcher<QList<Entry>>* watcher = std::exchange(pending_, nullptr);
    if (!watcher)
        return;
    // The worker stops at its next file (or never starts); its result is never read.
    watcher->disconnect(this);
    watcher->cancel();
    watcher->deleteLater();
    emit loadingChanged();
}

void SessionLibrary::publish(QList<Entry> entries)
{
    entries_ = std::move(entries);
    emit entriesChanged();
}

QList<SessionLibrary::Entry> SessionLibrary::filteredEntries() const
{
    const QString query = trimBlanks(searchText_).toLower();
    if (query.isEmpty())
        return entries_;
    QList<Entry> result;
    if (query.startsWith(QLatin1Char('#'))) {
        const QString tag = query.mid(1);
        for (const Entry& entry : entries_) {
            if (std::any_of(
                    entry.tags.begin(), entry.tags.end(), [&](const QString& t) { return t.toLower().contains(tag); }))
                result.append(entry);
        }
        return result;
    }
    for (const Entry& entry : entries_) {
        const bool matches = entry.displayTitle().toLower().contains(query) || containsLower(entry.sourceName, query)
            || containsLower(entry.customTitle, query)
            || std::any_of(
                entry.tags.begin(), entry.tags.end(), [&](const QString& t) { return t.toLower().contains(query); });
        if (matches)
            result.append(entry);
    }
    return result;
}

QStringList SessionLibrary::allTags() const
{
    QStringList tags;
    for (const Entry& entry : entries_)
        tags.append(entry.tags);
    tags.removeDuplicates();
    std::sort(tags.begin(), tags.end());
    return tags;
}

SessionLibrary::Statistics SessionLibrary::statistics() const
{
    Statistics statistics;
    statistics.totalSessions = entries_.size();
    for (const Entry& entry : entries_) {
        if (entry.damage) {
            --statistics.totalSessions;
            continue;
        }
        statistics.totalDuration += entry.duration;
        if (entry.hasAudio)
            ++statistics.withAudio;
    }
    if (statistics.totalSessions > 0)
        statistics.averageDuration = statistics.totalDuration / static_cast<double>(statistics.totalSessions);
    return statistics;
}

namespace {

// Rewrites the session JSON at `path` whole after `change` (false from it: nothing to write). On
// failure `reason` says why in plain words.
template <typename Change> bool rewrite(const QString& path, Change change, QString* reason = nullptr)
{
    summaryCache().forget(QFileInfo(path).absoluteFilePath());
    SessionReadFailure failure;
    std::optional<LectureSession> session = LectureSession::load(path, failure);
    if (!session) {
        if (reason)
            *reason = failure.localizedReason();
        return false;
    }
    if (!change(*session))
        return false;
    QString error;
    const std::optional<QByteArray> bytes = session->encodedData(&error);
    if (!bytes) {
        quorlinLog(QStringLiteral("Quorlin: session rewrite failed path=%1 error=%2").arg(quorlinQuoted(path), error));
        if (reason)
            *reason = PlainReasons::of(SystemFailure::damaged);
        return false;
    }
    return SessionFiles::writeWhole(path, *bytes, reason);
}

QString quotedSessionTitle(const SessionLibrary::Entry& entry)
{
    return L::t(QStringLiteral("‘%1’"), QStringLiteral("“%1”"), QStringLiteral("“%1”")).arg(entry.displayTitle());
}

} // namespace

bool SessionLibrary::updateTitle(const Entry& entry, const QString& title, QString* failure)
{
    QString reason;
    const bool written = rewrite(
        entry.url.toLocalFile(),
        [&](LectureSession& session) {
            session.title = title.isEmpty() ? std::nullopt : std::optional<QString>(title);
            return true;
        },
        &reason);
    if (written)
        refresh();
    else if (failure)
        *failure = L::t(QStringLiteral("%1 세션의 제목을 바꾸지 못했습니다: %2."),
            QStringLiteral("The title of the session %1 could not be changed: %2."),
            QStringLiteral("មិនអាចប្ដូរចំណងជើងរបស់វគ្គ %1 បានទេ៖ %2។"))
                       .arg(quotedSessionTitle(entry), reason);
    return written;
}

bool SessionLibrary::updateTags(const Entry& entry, const QStringList& tags, QString* failure)
{
    QStringList cleaned;
    for (const QString& tag : tags) {
        const QString trimmed = trimBlanks(tag);
        if (!trimmed.isEmpty())
            cleaned.append(trimmed);
    }
    QString reason;
    const bool written = rewrite(
        entry.url.toLocalFile(),
        [&](LectureSession& session) {
            session.tags = cleaned.isEmpty() ? std::nullopt : std::optional<QStringList>(cleaned);
            return true;
        },
        &reason);
    if (written)
        refresh();
    else if (failure)
        *failure = L::t(QStringLiteral("%1 세션의 태그를 저장하지 못했습니다: %2."),
            QStringLiteral("The tags of the session %1 could not be saved: %2."),
            QStringLiteral("មិនអាចរក្សាទុកស្លាករបស់វគ្គ %1 បានទេ៖ %2។"))
                       .arg(quotedSessionTitle(entry), reason);
    return written;
}

bool SessionLibrary::updateBookmark(
    const QUrl& sessionURL, double time, const QString& newTitle, std::optional<SessionBookmarkCategory> newCategory)
{
    return rewrite(sessionURL.toLocalFile(), [&](LectureSession& session) {
        for (SessionTimedEvent& timed : session.events) {
            if (!(std::abs(timed.elapsedSeconds - time) < 0.001) || timed.event.kind != SessionEvent::Kind::bookmark)
                continue;
            const SessionBookmarkCategory category
                = newCategory.value_or(timed.event.category.value_or(SessionBookmarkCategory::note));
            timed.event = SessionEvent::bookmark(newTitle, category);
            return true;
        }
        return false;
    });
}

QStringList SessionLibrary::filesToDelete(const Entry& entry)
{
    QStringList files { entry.url.toLocalFile() };
    for (const QUrl& sidecar : entry.sidecarURLs) {
        const QFileInfo info(sidecar.toLocalFile());
        if (info.exists() || info.isSymLink())
            files.append(info.filePath());
    }
    return files;
}

namespace {

// Removes the file (or link) at `path`; an absent one counts as removed. The errno of a failure.
int removeSessionFile(const QString& path)
{
    if (::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT)
        return 0;
    const int code = errno;
    quorlinLog(QStringLiteral("Quorlin: session delete failed path=%1 errno=%2").arg(quorlinQuoted(path)).arg(code));
    return code;
}

} // namespace

std::optional<QString> SessionLibrary::deleteEntry(const Entry& entry)
{
    const QStringList files = filesToDelete(entry);
    const QString jsonPath = entry.url.toLocalFile();
    std::optional<QString> failure;
    // The JSON first: a session that stays keeps all of its files.
    if (const int code = removeSessionFile(jsonPath)) {
        failure = L::t(QStringLiteral("%1 세션을 삭제하지 못했습니다: %2."),
            QStringLiteral("The session %1 could not be deleted: %2."), QStringLiteral("មិនអាចលុបវគ្គ %1 បានទេ៖ %2។"))
                      .arg(quotedSessionTitle(entry), PlainReasons::ofErrno(code));
    } else {
        summaryCache().forget(QFileInfo(jsonPath).absoluteFilePath());
        if (entry.thumbnailURL)
            ThumbnailCache::shared().invalidate(entry.thumbnailURL->toLocalFile());
        for (const QString& path : files.mid(1)) {
            const int code = removeSessionFile(path);
            if (code && !failure) {
                failure = L::t(QStringLiteral("%1 세션은 삭제했지만 파일 %2을(를) 지우지 못했습니다: %3."),
                    QStringLiteral("The session %1 was deleted, but its file %2 could not be removed: %3."),
                    QStringLiteral("វគ្គ %1 ត្រូវបានលុប ប៉ុន្តែមិនអាចលុបឯកសារ %2 របស់វាបានទេ៖ %3។"))
                              .arg(quotedSessionTitle(entry), QFileInfo(path).fileName(), PlainReasons::ofErrno(code));
            }
        }
        emit entryDeleted(entry.name);
    }
    refresh();
    return failure;
}

namespace {

bool writeCSV(const QList<SessionLibrary::Entry>& entries, const QString& path)
{
    QList<SessionLibraryCSVRow> rows;
    rows.reserve(entries.size());
    for (const SessionLibrary::Entry& entry : entries) {
        SessionLibraryCSVRow listed;
        listed.fileName = entry.name;
        listed.customTitle = entry.customTitle;
        listed.sourceName = entry.sourceName;
        listed.startedAt = entry.startedAt;
        listed.duration = entry.duration;
        listed.hasAudio = entry.hasAudio;
        listed.tags = entry.tags;
        if (std::optional<SessionLibraryCSVRow> row = SessionLibraryCSV::row(entry.url.toLocalFile(), listed))
            rows.append(*row);
    }
    return SessionLibraryCSV::write(rows, path);
}

} // namespace

bool SessionLibrary::exportCSV(const QString& path) const
{
    return writeCSV(entries_, path);
}

void SessionLibrary::exportCSVInBackground(const QString& path, std::function<void(bool written)> done)
{
    auto* watcher = new QFutureWatcher<bool>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [watcher, done = std::move(done)] {
        watcher->deleteLater();
        if (done)
            done(watcher->future().isValid() && watcher->result());
    });
    watcher->setFuture(
        QtConcurrent::run(libraryScanPool(), [entries = entries_, path] { return writeCSV(entries, path); }));
}
