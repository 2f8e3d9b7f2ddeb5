#pragma once

#include <QuorlinLectureKit/Books/SessionBookStore.h>

#include <QScrollArea>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <optional>

class QVBoxLayout;
class SessionLibrary;

// Where a session dropped onto a row of a book goes: the dropped text is a session file name;
// found in the book's list, it moves so that it takes the target row's place (below it when it
// came from above). Nothing for text that names no session of the book or a drop onto itself.
namespace BookReorderDrop {

struct Move {
    int from = 0;
    int destination = 0; // before this position of the list as it was
    bool operator==(const Move&) const = default;
};
std::optional<Move> move(const QStringList& sessionFiles, const QString& droppedText, int targetIndex);
inline constexpr const char* mimeType = "text/plain";

} // namespace BookReorderDrop

// The focused book in place of the replay stage: its cover (144 × 81) with buttons to choose or
// remove it, its title and number of sessions, its description, and its sessions in book order
// (a page at a time: a button beneath lists the next ones).
// A session is moved with its row's arrows or by dragging the row onto another; a click on a row
// leaves the pane and opens that session. The pane is rebuilt from the store after each change.
class SessionBookDetailPane : public QScrollArea {
    Q_OBJECT
public:
    SessionBookDetailPane(SessionBookStore& store, SessionLibrary& library, QWidget* parent = nullptr);

    // The pane lists this many of the book's sessions at first, and this many more at each click
    // on the button beneath them.
    static constexpr qsizetype rowsPerPage = 50;

    // Shows that book (nothing when the store holds none with that identifier).
    void showBook(const std::optional<QUuid>& id);
    const std::optional<QUuid>& bookID() const { return bookID_; }
    // Whether the identifier names a book of the store.
    std::optional<SessionBookStore::Book> book() const;

    // The cover chooser of the books list.
    std::function<void(const SessionBookStore::Book&)> chooseCover;

signals:
    // A session row was clicked: the window leaves the pane and loads the session.
    void sessionChosen(const QUrl& url);

private:
    void rebuild();

    SessionBookStore& store_;
    SessionLibrary& library_;
    std::optional<QUuid> bookID_;
    // How many of the book's sessions are listed (rowsPerPage for a book just shown).
    qsizetype shownRows_ = rowsPerPage;
    QWidget* content_ = nullptr;
    bool dragInProgress_ = false;
    bool rebuildPending_ = false;
};
