#pragma once

#include <QuorlinLectureKit/Library/SessionLibrary.h>

#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;
class SessionReplayModel;

// The replay window's left column: the sessions header with its refresh button, then either the
// empty state (or "Loading…" while the folder is first read) or the search field, the session rows (newest first; a
// click loads the session) and the totals footer.
class SessionReplaySidebar : public QWidget {
    Q_OBJECT
public:
    SessionReplaySidebar(SessionLibrary& library, SessionReplayModel& model, QWidget* parent = nullptr);

    // Rebuilds the rows from the library.
    void rebuild();

    QLineEdit* searchField() const { return search_; }
    // The row whose title line is the inline title editor (at most one), with the editor's text.
    // The editor opens with the keyboard and its whole text selected, so typing replaces it.
    void setEditingEntry(const std::optional<QUrl>& url, const QString& draft = QString());
    const std::optional<QUrl>& editingEntry() const { return editingURL_; }
    // The inline editor's field while a row is edited (tests).
    QLineEdit* titleEditor() const;
    // The row widgets in list order (tests).
    QList<QWidget*> rows() const;

    // The content of a session's row, laid into `row`: thumbnail, title (or the given editor in its
    // place), subtitle, sound mark and the first three tags within `tagLineRoom` pixels. The rows
    // of this list and the rows of a book's sessions are the same.
    static void fillRow(QWidget* row, const SessionLibrary::Entry& entry, bool isCurrent, QLineEdit* titleEditor,
        int tagLineRoom);

signals:
    // A row was clicked (after the session was handed to the model).
    void sessionActivated(const QUrl& url);
    // A secondary click on a row: the owner builds and runs the row's menu at `globalPosition`.
    void rowMenuRequested(const SessionLibrary::Entry& entry, const QPoint& globalPosition);
    // Return in the inline title editor.
    void titleEditCommitted(const SessionLibrary::Entry& entry, const QString& text);

private:
    QWidget* makeRow(const SessionLibrary::Entry& entry);

    SessionLibrary& library_;
    SessionReplayModel& model_;
    QWidget* empty_;
    QLabel* emptyIcon_;
    QLabel* emptyText_;
    QWidget* searchRow_;
    QLineEdit* search_;
    QScrollArea* scroll_;
    QWidget* list_;
    QVBoxLayout* listLayout_;
    QWidget* footerDivider_;
    QWidget* footer_;
    QLabel* totalSessions_;
    QLabel* totalDuration_;
    QLabel* withAudio_;
    std::optional<QUrl> editingURL_;
    QString titleDraft_;
    // Set when an edit begins: the next editor made selects its text (a later rebuild keeps the
    // user's typing as it is).
    bool selectDraft_ = false;
};
