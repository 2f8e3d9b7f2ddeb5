#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

// The books of the session folder: named, ordered lists of session files with notes and a cover,
// one small JSON file each in the folder "Books". Books name sessions by their JSON file names
// only (plain names; anything else is dropped when read). The store re-reads the folder after
// every change and publishes the whole list. Main thread only.
class SessionBookStore : public QObject {
    Q_OBJECT
public:
    struct Book {
        QUuid id;
        QString title;
        QDateTime createdAt;
        QStringList sessionFiles;
        std::optional<QString> notes;
        std::optional<QString> coverImageFile;

        // The title, or the creation date when the title is empty.
        QString displayTitle() const;
        // Indented JSON with sorted keys, dates in UTC whole seconds.
        QByteArray encodedData() const;
        // Why a file is not read as a book.
        enum class DecodeFailure { notABook, tooManySessions };
        // Needs "id", "title", "createdAt" and "sessionFiles"; names that are not plain file
        // names are left out. The shape of the text is measured before anything is decoded: more
        // values than a book of maximumSessionsPerBook sessions holds, or deeper nesting than a
        // book has, is refused without building the document.
        static std::optional<Book> decoded(const QByteArray& json, DecodeFailure* failure = nullptr);
        bool operator==(const Book&) const = default;
    };

    static constexpr const char* bookExtension = "quorlinbook";
    static constexpr const char* legacyBookExtension = "vostikbook";
    static constexpr qint64 maximumBookFileSize = 4 * 1024 * 1024;
    // A book lists at most this many sessions: a larger one is not read, and none is made.
    static constexpr int maximumSessionsPerBook = 1000;
    // A refresh reads at most this many book files, of this many bytes together (in name order).
    static constexpr int maximumBookFiles = 1000;
    static constexpr qint64 maximumBooksFolderBytes = 64LL * 1024 * 1024;
    // The sentence that tells the user why such a book does not open, in the interface language.
    static QString tooManySessionsText();
    // The sentence for a file that holds no book, in the interface language.
    static QString notABookText();

    // A file of the Books folder named like a book that the last refresh did not list, and why
    // (a sentence in the interface language).
    struct Refusal {
        QString fileName;
        QString reason;
        bool operator==(const Refusal&) const = default;
    };

    using BaseFolderProvider = std::function<std::optional<QString>()>;
    explicit SessionBookStore(BaseFolderProvider baseFolderProvider, QObject* parent = nullptr);

    const QList<Book>& books() const { return books_; }
    // The book files the last refresh could not list, in name order: too large, unreadable, not
    // a book, too many sessions. Each is left out alone; the files after it are still read.
    const QList<Refusal>& refusedFiles() const { return refused_; }
    // Book files the last refresh did not read at all, being past maximumBookFiles or past
    // maximumBooksFolderBytes of files read before them.
    int unreadFileCount() const { return unreadFiles_; }
    // The "Books" folder of the session folder; nothing without a session folder.
    std::optional<QString> booksFolder() const;

    void refresh();
    std::optional<Book> createBook(const QString& title);
    // Nothing when the book has the name already or is full (maximumSessionsPerBook).
    void addSession(const QString& sessionFile, const QUuid& bookID);
    void moveSession(const QString& sessionFile, const QUuid& bookID, int offset);
    void moveSessions(const QUuid& bookID, const QSet<int>& indices, int target);
    void removeSession(const QString& sessionFile, const QUuid& bookID);
    void renameBook(const QUuid& bookID, const QString& title);
    void updateNotes(const QUuid& bookID, const QString& text);
    bool updateCover(const QUuid& bookID, const QString& imagePath);
    std::optional<QString> coverURL(const Book& book) const;
    void clearCover(const QUuid& bookID);
    void deleteBook(const QUuid& bookID);

    struct ImportResult {
        std::optional<QUuid> bookID;
        QString error; // in the interface language, when it failed
    };
    // Copies a book file into the Books folder under a free name (checked first: a file that is
    // not a book, or one listing too many sessions, is refused) and refreshes. Nothing without a
    // session folder.
    ImportResult importBook(const QString& bookPath);

    // Where a book is written: its title with "/" and ":" as "-", a leading "." as "_", cut to
    // 200 bytes, then "-" and the first 8 characters of its id (the whole id for an empty title).
    std::optional<QString> fileURL(const Book& book) const;

    // The drag-and-drop reorder of a list: the elements at the valid indices move, as one block
    // in their order, in front of the element that stood at `target`.
    static void moveElements(QStringList& list, const QSet<int>& indices, int target);
    // `fileName` in `folder`, or "stem-2.ext", "stem-3.ext" … when taken.
    static QString uniqueDestination(const QString& fileName, const QString& folder);

signals:
    void booksChanged();

private:
    const Book* find(const QUuid& id) const;
    bool save(const Book& book);
    // Whether `name` is a cover this store made for `book` (the only covers it ever deletes).
    static bool isOwnCoverName(const Book& book, const QString& name);
    void removeCover(const Book& book, const std::optional<QString>& name);

    BaseFolderProvider baseFolderProvider_;
    QList<Book> books_;
    QList<Refusal> refused_;
    int unreadFiles_ = 0;
    // Files of the Books folder that could not be listed, each logged once.
    QSet<QString> refusedFilesLogged_;
    bool folderOverflowLogged_ = false;
    // The file each book was read from, so that a rewrite under another name replaces it.
    QHash<QUuid, QString> sourceFiles_;
};
