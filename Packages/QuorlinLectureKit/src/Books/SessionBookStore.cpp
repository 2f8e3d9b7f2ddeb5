#include "Books/SessionBookStore.h"

#include "Sessions/SessionFiles.h"

#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Localization/PlainReasons.h>
#include <QuorlinCore/Logging/QuorlinLog.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

namespace {

constexpr qsizetype nameByteLimit = 200;

QString idText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QString isoText(const QDateTime& date)
{
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

std::optional<QDateTime> isoDate(const QString& text)
{
    QDateTime date = QDateTime::fromString(text, Qt::ISODate);
    if (!date.isValid() || date.timeSpec() == Qt::LocalTime)
        return std::nullopt;
    return date.toUTC();
}

QString cutToBytes(QString text, qsizetype limit)
{
    while (text.toUtf8().size() > limit)
        text.chop(text.size() >= 2 && text.at(text.size() - 1).isLowSurrogate() ? 2 : 1);
    return text;
}

bool removeFile(const QString& path)
{
    return QFile::remove(path);
}

// The most values a book's JSON holds besides its session names (its other keys, and room for
// keys of later versions), and the deepest nesting (an object holding an array).
constexpr qsizetype otherValuesLimit = 64;
constexpr int depthLimit = 4;

enum class JsonShape { fits, tooManyValues, tooDeep };

// How JSON text compares with `valueLimit` values and `depth` levels of nesting, measured in one
// pass over the bytes with nothing allocated. Values are counted by their separators, so
// malformed text is measured too (the decoder refuses it afterwards).
JsonShape jsonShape(QByteArrayView json, qsizetype valueLimit, int depth)
{
    qsizetype separators = 0;
    int level = 0;
    bool inString = false;
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            if (++level > depth)
                return JsonShape::tooDeep;
            ++separators;
            break;
        case ']':
        case '}':
            --level;
            break;
        case ',':
        case ':':
            if (++separators > valueLimit)
                return JsonShape::tooManyValues;
            break;
        default:
            break;
        }
    }
    return JsonShape::fits;
}

} // namespace

QString SessionBookStore::Book::displayTitle() const
{
    if (!title.isEmpty())
        return title;
    // The medium date of the interface language (Qt has no medium style: one pattern each).
    return QLocale(QLocale::English)
        .toString(createdAt.toLocalTime().date(), L::t(QStringLiteral("yyyy. M. d."), QStringLiteral("MMM d, yyyy")));
}

QByteArray SessionBookStore::Book::encodedData() const
{
    QJsonObject root;
    root.insert(QStringLiteral("id"), idText(id));
    root.insert(QStringLiteral("title"), title);
    root.insert(QStringLiteral("createdAt"), isoText(createdAt));
    root.insert(QStringLiteral("sessionFiles"), QJsonArray::fromStringList(sessionFiles));
    if (notes)
        root.insert(QStringLiteral("notes"), *notes);
    if (coverImageFile)
        root.insert(QStringLiteral("coverImageFile"), *coverImageFile);
    // QJsonObject keeps its keys sorted.
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

std::optional<SessionBookStore::Book> SessionBookStore::Book::decoded(const QByteArray& json, DecodeFailure* failure)
{
    const auto refuse = [failure](DecodeFailure why) {
        if (failure)
            *failure = why;
        return std::nullopt;
    };
    // Each session name costs a separator; each other key a separator and a colon.
    switch (jsonShape(json, qsizetype(maximumSessionsPerBook) + 2 * otherValuesLimit, depthLimit)) {
    case JsonShape::tooManyValues:
        return refuse(DecodeFailure::tooManySessions);
    case JsonShape::tooDeep:
        return refuse(DecodeFailure::notABook);
    case JsonShape::fits:
        break;
    }
    if (failure)
        *failure = DecodeFailure::notABook;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();
    const QJsonValue id = root.value(QStringLiteral("id"));
    const QJsonValue title = root.value(QStringLiteral("title"));
    const QJsonValue createdAt = root.value(QStringLiteral("createdAt"));
    const QJsonValue sessionFiles = root.value(QStringLiteral("sessionFiles"));
    if (!id.isString() || !title.isString() || !createdAt.isString() || !sessionFiles.isArray())
        return std::nullopt;
    Book book;
    book.id = QUuid::fromString(id.toString());
    const std::optional<QDateTime> created = isoDate(createdAt.toString());
    if (book.id.isNull() || !created)
        return std::nullopt;
    book.title = title.toString();
    book.createdAt = *created;
    const QJsonArray files = sessionFiles.toArray();
    if (files.size() > maximumSessionsPerBook)
        return refuse(DecodeFailure::tooManySessions);
    book.sessionFiles.reserve(files.size());
    for (const QJsonValue& file : files) {
        if (!file.isString())
            return std::nullopt;
        if (SessionFiles::isBareFileName(file.toString()))
            book.sessionFiles.append(file.toString());
    }
    const QJsonValue notes = root.value(QStringLiteral("notes"));
    if (notes.isString())
        book.notes = notes.toString();
    else if (!notes.isUndefined() && !notes.isNull())
        return std::nullopt;
    const QJsonValue cover = root.value(QStringLiteral("coverImageFile"));
    if (cover.isString()) {
        if (SessionFiles::isBareFileName(cover.toString()))
            book.coverImageFile = cover.toString();
    } else if (!cover.isUndefined() && !cover.isNull()) {
        return std::nullopt;
    }
    return book;
}

QString SessionBookStore::tooManySessionsText()
{
    const QString limit = QString::number(maximumSessionsPerBook);
    return L::t(QStringLiteral("이 북은 세션이 너무 많아 열 수 없습니다 (최대 %1개).").arg(limit),
        QStringLiteral("This book lists too many sessions to open (at most %1).").arg(limit),
        QStringLiteral("សៀវភៅនេះមានសម័យច្រើនពេក មិនអាចបើកបានទេ (យ៉ាងច្រើន %1)។").arg(limit));
}

QString SessionBookStore::notABookText()
{
    return L::t(QStringLiteral("이 파일은 북이 아닙니다."), QStringLiteral("The file is not a book."),
        QStringLiteral("ឯកសារនេះមិនមែនជាសៀវភៅទេ។"));
}

SessionBookStore::SessionBookStore(BaseFolderProvider baseFolderProvider, QObject* parent)
    : QObject(parent)
    , baseFolderProvider_(std::move(baseFolderProvider))
{
}

std::optional<QString> SessionBookStore::booksFolder() const
{
    const std::optional<QString> base = baseFolderProvider_ ? baseFolderProvider_() : std::nullopt;
    if (!base || base->isEmpty())
        return std::nullopt;
    return QDir(*base).filePath(QStringLiteral("Books"));
}

std::optional<QString> SessionBookStore::fileURL(const Book& book) const
{
    const std::optional<QString> folder = booksFolder();
    if (!folder)
        return std::nullopt;
    QString name = book.title;
    name.replace(QLatin1Char('/'), QLatin1Char('-')).replace(QLatin1Char(':'), QLatin1Char('-'));
    name.remove(QChar(0));
    // A leading dot would hide the file from every listing, this store's included.
    if (name.startsWith(QLatin1Char('.')))
        name[0] = QLatin1Char('_');
    name = cutToBytes(name, nameByteLimit);
    const QString id = idText(book.id);
    name = name.isEmpty() ? id : name + QLatin1Char('-') + id.left(8);
    return QDir(*folder).filePath(name + QLatin1Char('.') + QLatin1String(bookExtension));
}

const SessionBookStore::Book* SessionBookStore::find(const QUuid& id) const
{
    const auto found = std::find_if(books_.cbegin(), books_.cend(), [&](const Book& book) { return book.id == id; });
    return found == books_.cend() ? nullptr : &*found;
}

bool SessionBookStore::save(const Book& book)
{
    const std::optional<QString> path = fileURL(book);
    if (!path || !SessionFiles::writeWhole(*path, book.encodedData()))
        return false;
    // A book read from another name (a former extension, an older title) now lives under its
    // own name: the old file goes, or the book would be listed twice.
    const QString source = sourceFiles_.value(book.id);
    if (!source.isEmpty() && QFileInfo(source).absoluteFilePath() != QFileInfo(*path).absoluteFilePath())
        removeFile(source);
    sourceFiles_.insert(book.id, *path);
    return true;
}

void SessionBookStore::refresh()
{
    QList<Book> books;
    QHash<QUuid, QString> sources;
    QList<Refusal> refused;
    int unread = 0;
    if (const std::optional<QString> folder = booksFolder()) {
        QDir().mkpath(*folder);
        // FIFOs, sockets and devices named like books are listed too, to be named as refused.
        const QFileInfoList files = QDir(*folder).entryInfoList(QDir::Files | QDir::System, QDir::Name);
        QList<std::pair<Book, QString>> read;
        // What one refresh reads on the interface thread is bounded: so many files, so many bytes.
        // Only files actually read are charged: a file over the size of a book is left out alone,
        // and the books after it are still read.
        int filesLeft = maximumBookFiles;
        qint64 bytesLeft = maximumBooksFolderBytes;
        const auto refuse = [&](const QFileInfo& file, const QString& reason, const QString& logged) {
            refused.append({ file.fileName(), reason });
            if (!refusedFilesLogged_.contains(file.filePath())) {
                refusedFilesLogged_.insert(file.filePath());
                quorlinLog(QStringLiteral("Quorlin Books: not listed, %1 file=%2").arg(logged, quorlinQuoted(file.filePath())));
            }
        };
        for (const QFileInfo& file : files) {
            // "Lecture.QUORLINBOOK" is a book too: the extension is matched in any case.
            const QString suffix = file.suffix().toLower();
            if (suffix != QLatin1String(bookExtension) && suffix != QLatin1String(legacyBookExtension))
                continue;
            if (file.size() > maximumBookFileSize) {
                refuse(file, PlainReasons::largerThan(maximumBookFileSize),
                    QStringLiteral("larger than %1 bytes (%2 bytes)").arg(maximumBookFileSize).arg(file.size()));
                continue;
            }
            if (filesLeft == 0 || file.size() > bytesLeft) {
                ++unread;
                continue;
            }
            --filesLeft;
            QString reason;
            const std::optional<QByteArray> bytes = SessionFiles::readWhole(file.filePath(), maximumBookFileSize, &reason);
            if (!bytes) {
                refuse(file, reason, QStringLiteral("unreadable (%1)").arg(reason));
                continue;
            }
            bytesLeft -= bytes->size();
            Book::DecodeFailure failure = Book::DecodeFailure::notABook;
            if (std::optional<Book> book = Book::decoded(*bytes, &failure))
                read.append({ std::move(*book), file.filePath() });
            else if (failure == Book::DecodeFailure::tooManySessions)
                refuse(file, tooManySessionsText(), QStringLiteral("more than %1 sessions").arg(maximumSessionsPerBook));
            else
                refuse(file, notABookText(), QStringLiteral("not a book"));
        }
        if (unread > 0 && !folderOverflowLogged_) {
            folderOverflowLogged_ = true;
            quorlinLog(QStringLiteral("Quorlin Books: the folder holds more than %1 books or %2 MB; %3 files are "
                                      "not listed folder=%4")
                           .arg(maximumBookFiles)
                           .arg(maximumBooksFolderBytes / (1024 * 1024))
                           .arg(unread)
                           .arg(quorlinQuoted(*folder)));
        }
        const auto exactCase = [](const QString& path) {
            const QString suffix = QFileInfo(path).suffix();
            return suffix == QLatin1String(bookExtension) || suffix == QLatin1String(legacyBookExtension);
        };
        std::stable_sort(read.begin(), read.end(),
            [](const auto& a, const auto& b) { return a.first.createdAt > b.first.createdAt; });
        for (auto& [book, path] : read) {
            // The same book under two file names (a copy, a former extension) is listed once; its
            // file is the one named in the store's own lower-case form, when there is one.
            if (sources.contains(book.id)) {
                if (exactCase(path) && !exactCase(sources.value(book.id)))
                    sources.insert(book.id, path);
                continue;
            }
            sources.insert(book.id, path);
            books.append(std::move(book));
        }
    }
    books_ = std::move(books);
    sourceFiles_ = std::move(sources);
    refused_ = std::move(refused);
    unreadFiles_ = unread;
    emit booksChanged();
}

std::optional<SessionBookStore::Book> SessionBookStore::createBook(const QString& title)
{
    const std::optional<QString> folder = booksFolder();
    if (!folder)
        return std::nullopt;
    QDir().mkpath(*folder);
    Book book;
    book.id = QUuid::createUuid();
    book.title = title;
    // Whole seconds: what the file keeps.
    book.createdAt = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);
    if (!save(book))
        return std::nullopt;
    refresh();
    return book;
}

void SessionBookStore::addSession(const QString& sessionFile, const QUuid& bookID)
{
    const Book* found = find(bookID);
    if (!found || found->sessionFiles.contains(sessionFile) || !SessionFiles::isBareFileName(sessionFile)
        || found->sessionFiles.size() >= maximumSessionsPerBook)
        return;
    Book book = *found;
    book.sessionFiles.append(sessionFile);
    save(book);
    refresh();
}

void SessionBookStore::moveSession(const QString& sessionFile, const QUuid& bookID, int offset)
{
    const Book* found = find(bookID);
    if (!found)
        return;
    const qsizetype from = found->sessionFiles.indexOf(sessionFile);
    if (from < 0)
        return;
    qsizetype to = from + offset;
    if (to < 0) {
        if (from == 0)
            return;
        to = 0;
    } else {
        to = std::min(to, found->sessionFiles.size() - 1);
        if (to == from)
            return;
    }
    Book book = *found;
    book.sessionFiles.move(from, to);
    save(book);
    refresh();
}

void SessionBookStore::moveElements(QStringList& list, const QSet<int>& indices, int target)
{
    QList<int> kept;
    for (int index : indices) {
        if (index >= 0 && index < list.size())
            kept.append(index);
    }
    if (kept.isEmpty())
        return;
    std::sort(kept.begin(), kept.end());
    QStringList moved;
    QStringList remaining;
    for (int i = 0; i < list.size(); ++i)
        (std::binary_search(kept.cbegin(), kept.cend(), i) ? moved : remaining).append(list[i]);
    const qsizetype below = std::count_if(kept.cbegin(), kept.cend(), [&](int index) { return index < target; });
    const qsizetype at = std::clamp<qsizetype>(qsizetype(target) - below, 0, remaining.size());
    for (qsizetype i = 0; i < moved.size(); ++i)
        remaining.insert(at + i, moved[i]);
    list = remaining;
}

void SessionBookStore::moveSessions(const QUuid& bookID, const QSet<int>& indices, int target)
{
    const Book* found = find(bookID);
    if (!found)
        return;
    Book book = *found;
    moveElements(book.sessionFiles, indices, target);
    save(book);
    refresh();
}

void SessionBookStore::removeSession(const QString& sessionFile, const QUuid& bookID)
{
    const Book* found = find(bookID);
    if (!found)
        return;
    Book book = *found;
    book.sessionFiles.removeAll(sessionFile);
    save(book);
    refresh();
}

void SessionBookStore::renameBook(const QUuid& bookID, const QString& title)
{
    const Book* found = find(bookID);
    if (!found || !fileURL(*found))
        return;
    Book book = *found;
    book.title = title;
    // The new file is written first; the old one goes only once it is there.
    save(book);
    refresh();
}

void SessionBookStore::updateNotes(const QUuid& bookID, const QString& text)
{
    const Book* found = find(bookID);
    if (!found)
        return;
    Book book = *found;
    book.notes = text.isEmpty() ? std::nullopt : std::optional(text);
    save(book);
    refresh();
}

std::optional<QString> SessionBookStore::coverURL(const Book& book) const
{
    const std::optional<QString> folder = booksFolder();
    if (!book.coverImageFile || !folder || !SessionFiles::isBareFileName(*book.coverImageFile))
        return std::nullopt;
    return QDir(*folder).filePath(*book.coverImageFile);
}

bool SessionBookStore::isOwnCoverName(const Book& book, const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^book-([0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12})-cover-[0-9A-Fa-f]{8}\\.[^/\\\\]+$"));
    const QRegularExpressionMatch match = pattern.match(name);
    return match.hasMatch() && match.captured(1) == idText(book.id);
}

void SessionBookStore::removeCover(const Book& book, const std::optional<QString>& name)
{
    const std::optional<QString> folder = booksFolder();
    if (folder && name && isOwnCoverName(book, *name))
        removeFile(QDir(*folder).filePath(*name));
}

bool SessionBookStore::updateCover(const QUuid& bookID, const QString& imagePath)
{
    const Book* found = find(bookID);
    const std::optional<QString> folder = booksFolder();
    if (!found || !folder)
        return false;
    QDir().mkpath(*folder);
    const QString suffix = QFileInfo(imagePath).suffix().toLower();
    const QString extension = suffix.isEmpty() ? QStringLiteral("image") : suffix;
    const QString name = QStringLiteral("book-") + idText(found->id) + QStringLiteral("-cover-")
        + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8).toUpper() + QLatin1Char('.') + extension;
    const QString destination = QDir(*folder).filePath(name);
    if (!SessionFiles::isBareFileName(name))
        return false;
    if (QFileInfo::exists(destination))
        removeFile(destination);
    if (!SessionFiles::copyNew(imagePath, destination)) {
        removeFile(destination);
        return false;
    }
    Book book = *found;
    const std::optional<QString> oldCover = book.coverImageFile;
    book.coverImageFile = name;
    if (!save(book)) {
        removeFile(destination);
        return false;
    }
    if (oldCover != name)
        removeCover(book, oldCover);
    refresh();
    return true;
}

void SessionBookStore::clearCover(const QUuid& bookID)
{
    const Book* found = find(bookID);
    if (!found)
        return;
    Book book = *found;
    const std::optional<QString> oldCover = book.coverImageFile;
    book.coverImageFile.reset();
    if (!save(book))
        return;
    removeCover(book, oldCover);
    refresh();
}

void SessionBookStore::deleteBook(const QUuid& bookID)
{
    const Book* found = find(bookID);
    if (!found)
        return;
    const Book book = *found;
    const std::optional<QString> derived = fileURL(book);
    if (!derived)
        return;
    // The file the book was read from, which may carry a former extension or an older title.
    const QString source = sourceFiles_.value(book.id, *derived);
    if (!removeFile(source))
        return;
    if (source != *derived && QFileInfo::exists(*derived)) {
        const std::optional<QByteArray> bytes = SessionFiles::readWhole(*derived, maximumBookFileSize);
        const std::optional<Book> other = bytes ? Book::decoded(*bytes) : std::nullopt;
        if (other && other->id == book.id)
            removeFile(*derived);
    }
    removeCover(book, book.coverImageFile);
    refresh();
}

SessionBookStore::ImportResult SessionBookStore::importBook(const QString& bookPath)
{
    const std::optional<QString> folder = booksFolder();
    if (!folder)
        return {};
    QString reason;
    const std::optional<QByteArray> bytes = SessionFiles::readWhole(bookPath, maximumBookFileSize, &reason);
    if (!bytes)
        return { std::nullopt, reason };
    Book::DecodeFailure failure = Book::DecodeFailure::notABook;
    const std::optional<Book> book = Book::decoded(*bytes, &failure);
    if (!book && failure == Book::DecodeFailure::tooManySessions)
        return { std::nullopt, tooManySessionsText() };
    if (!book)
        return { std::nullopt, notABookText() };
    if (!QDir().mkpath(*folder)) {
        quorlinLog(QStringLiteral("Quorlin Books: cannot create the folder folder=%1").arg(quorlinQuoted(*folder)));
        return { std::nullopt,
            L::t(QStringLiteral("북 폴더를 만들 수 없습니다: %1"), QStringLiteral("The Books folder cannot be made: %1"),
                QStringLiteral("មិនអាចបង្កើតថតសៀវភៅបានទេ: %1"))
                .arg(QDir::toNativeSeparators(*folder)) };
    }
    QString name = QFileInfo(bookPath).fileName();
    if (name.startsWith(QLatin1Char('.')))
        name[0] = QLatin1Char('_');
    // The copy is the file as it was read; a name taken meanwhile gets the next free one.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString destination = uniqueDestination(name, *folder);
        if (SessionFiles::writeNew(destination, *bytes, &reason)) {
            refresh();
            return { book->id, {} };
        }
        if (!QFileInfo::exists(destination))
            break;
    }
    return { std::nullopt, reason };
}

QString SessionBookStore::uniqueDestination(const QString& fileName, const QString& folder)
{
    const QDir dir(folder);
    const QString candidate = dir.filePath(fileName);
    if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink())
        return candidate;
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? fileName.left(dot) : fileName;
    const QString extension = dot > 0 ? fileName.mid(dot) : QString();
    for (int n = 2;; ++n) {
        const QString next = dir.filePath(stem + QLatin1Char('-') + QString::number(n) + extension);
        if (!QFileInfo::exists(next) && !QFileInfo(next).isSymLink())
            return next;
    }
}
