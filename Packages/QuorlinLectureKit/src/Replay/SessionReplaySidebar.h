#pragma once

#include <QuorlinLectureKit/Library/SessionLibrary.h>

#include <QWidget>

class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;
class SessionReplayModel;

// The replay window's left column: the sessions header with its refresh button, then either the
// empty state or the search field, the session rows (newest first; a click loads the session)
// and the totals footer.
class SessionReplaySidebar : public QWidget {
    Q_OBJECT
public:
    SessionReplaySidebar(SessionLibrary& library, SessionReplayModel& model, QWidget* parent = nullptr);

    // Rebuilds the rows from the library.
    void rebuild();

    QLineEdit* searchField() const { return search_; }
    // The row widgets in list order (tests).
    QList<QWidget*> rows() const;

signals:
    // A row was clicked (after the session was handed to the model).
    void sessionActivated(const QUrl& url);
    // "Delete…" was chosen in a row's menu (nothing is deleted yet).
    void deleteRequested(const SessionLibrary::Entry& entry);

private:
    QWidget* makeRow(const SessionLibrary::Entry& entry);

    SessionLibrary& library_;
    SessionReplayModel& model_;
    QWidget* empty_;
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
};
