#pragma once

#include <QuorlinLectureKit/Books/SessionBookStore.h>
#include <QuorlinLectureKit/Library/SessionLibrary.h>

#include <QHash>
#include <QPixmap>
#include <QSet>
#include <QUrl>
#include <QUuid>
#include <QWidget>

#include <optional>

class QFont;
class QLineEdit;
class QMenu;
class QVBoxLayout;

// The books at the top of the replay window's sidebar: a header with a button for a new book,
// the name field while a book is being made, and one row per book (cover, title, a mark when it
// has a description, the number of its sessions). A click unfolds or folds a book and focuses it
// (the window then shows its detail pane); an unfolded book lists its sessions, or a warning row
// for a file that is no longer there, a page at a time (a row beneath lists the next ones). Menus rename, describe, give a cover, export as one film
// and delete books, and move or remove a book's sessions. Titles, descriptions and file names
// are shown as plain text. GUI thread only.
class SessionBooksSection : public QWidget {
    Q_OBJECT
public:
    SessionBooksSection(SessionBookStore& store, SessionLibrary& library, QWidget* parent = nullptr);

    // An unfolded book lists this many of its sessions at first, and this many more at each
    // click on the row beneath them.
    static constexpr qsizetype sessionRowsPerPage = 50;
    // Book files that are not listed are named one a row up to this many; one row counts the rest.
    static constexpr qsizetype refusedRowsShown = 5;

    // "“name” could not be read: reason", in the interface language.
    static QString refusedBookText(const SessionBookStore::Refusal& refusal);
    // How many more book files are not listed, and why, in the interface language.
    static QString unlistedBooksText(qsizetype refused, int unread);
    // The height of `text` wrapped at `width` as it is drawn in `font`.
    static int wrappedHeight(const QString& text, const QFont& font, int width);

    const std::optional<QUuid>& focusedBookID() const { return focusedBookID_; }
    void setFocusedBookID(const std::optional<QUuid>& id);
    bool isExpanded(const QUuid& id) const { return expandedBookIDs_.contains(id); }
    void toggleBook(const QUuid& id);
    // Unfolds the book (an unfolded one stays so).
    void expandBook(const QUuid& id);

    // The new-book field.
    bool isCreatingBook() const { return isCreatingBook_; }
    void beginCreateBook();
    void cancelCreateBook();
    void commitCreateBook();
    QLineEdit* nameField() const { return nameField_; }

    // The menus of a book row and of a session listed under a book (built afresh; the caller
    // owns them).
    QMenu* bookMenu(const SessionBookStore::Book& book, QWidget* parent);
    QMenu* bookSessionMenu(const SessionBookStore::Book& book, const QString& fileName, QWidget* parent);

    // The dialogs of the book menu.
    void renameBookPrompt(const SessionBookStore::Book& book);
    void editBookNotes(const SessionBookStore::Book& book);
    void chooseBookCover(const SessionBookStore::Book& book);

    // The cover image of a book, or a null pixmap.
    static QPixmap coverImage(const SessionBookStore& store, const SessionBookStore::Book& book);
    // The orange placeholder of a book without a cover, or the cover cut to fill the size.
    static QPixmap coverTile(const SessionBookStore& store, const SessionBookStore::Book& book, const QSize& size,
        qreal radius, qreal devicePixelRatio);

signals:
    void focusedBookChanged(const std::optional<QUuid>& id);
    // A session listed under a book was clicked (the focus is cleared first).
    void sessionChosen(const QUrl& url);
    void exportBookRequested(const SessionBookStore::Book& book);
    // A cover could not be stored: the text for the "Export failed" alert.
    void coverFailed(const QString& text);

private:
    void rebuild();
    QWidget* bookRow(const SessionBookStore::Book& book);
    // A listed session (entry: its library entry, none when the file is not in the library).
    QWidget* bookSessionRow(
        const SessionBookStore::Book& book, const QString& fileName, const SessionLibrary::Entry* entry);
    // The row under a long book's listed sessions that lists the next ones.
    QWidget* moreSessionsRow(const QUuid& bookID, qsizetype shown, qsizetype total);
    // A warning row under the books: a mark and a wrapped text.
    QWidget* noticeRow(const QString& text);
    // Its text's width in the sidebar (220 wide): less its margins, the mark and the spacing.
    static constexpr int noticeMarkWidth = 14;
    static constexpr int noticeSpacing = 6;
    static constexpr int noticeTextWidth = 220 - 2 * 10 - noticeMarkWidth - noticeSpacing;

    SessionBookStore& store_;
    SessionLibrary& library_;
    QSet<QUuid> expandedBookIDs_;
    // How many sessions an unfolded book lists (sessionRowsPerPage until more are asked for).
    QHash<QUuid, qsizetype> shownSessionRows_;
    std::optional<QUuid> focusedBookID_;
    bool isCreatingBook_ = false;
    QWidget* nameRow_ = nullptr;
    QLineEdit* nameField_ = nullptr;
    QWidget* rows_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
};
