#pragma once

#include <QuorlinLectureKit/Books/SessionBookStore.h>
#include <QuorlinLectureKit/Export/SessionVideoExporter.h>

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;
class QWidget;
class SessionBookFilmExport;
class SessionLibrary;
class SessionReplayModel;

// The replay window's exports: the loaded session as an MP4 film, the ink of the slide at the
// playhead as a transparent PNG, the session list as CSV and a book as one combined film. Every
// file is chosen in a save dialog (which asks before an existing file is replaced) and written
// whole; after a success the file is shown in the file manager and the user is told its name and
// folder (also where no file manager can show it). One film export runs at a time;
// while it runs the progress and the outcome come back on the GUI thread. Failures reach the
// user through `showError` (the window's "Export failed" alert). GUI thread only.
class SessionReplayExportController : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // Shows a failure's text under "Export failed" (the replay view's alert); unset, the
        // failure is logged.
        std::function<void(const QString& text)> showError;
        // The session folder (books name their sessions inside it); none without one. Unset,
        // none: a book's film is not made.
        std::function<std::optional<QString>()> sessionFolder;
        // Test seam: the clock of the proposed film name; the current time when unset.
        std::function<QDateTime()> now;
    };

    SessionReplayExportController(SessionReplayModel& model, SessionLibrary& library, QWidget* window, Hooks hooks);
    ~SessionReplayExportController() override;

    bool isExporting() const { return isExporting_; }
    double exportProgress() const { return exportProgress_; }

    // The film of the loaded session, at the stored export settings.
    void exportVideo();
    // The ink of the slide at the playhead over a transparent picture of the stored PNG size; with
    // no ink on that slide the notice, and no dialog.
    void exportCurrentAnnotationsPNG();
    // Every listed session as one CSV file.
    void exportLibraryCSV();
    // The book's sessions that still exist, rendered in book order as one film, each on its own
    // deck with its own ink; fewer
    // than two give the two-sessions notice.
    void exportBookAsVideo(const SessionBookStore::Book& book);
    // Stops the running film export: the chosen file stays as it was, nothing is reported.
    void cancelExport();
    // Stops a film being made and waits up to `budget` for its workers to end and remove their
    // scratch files (the application's quit); true when they have ended.
    bool stopAndWait(std::chrono::milliseconds budget);

    // Wires a tool bar button to a command; the film button is disabled while a film is made.
    void attachVideoButton(QAbstractButton* button);
    void attachAnnotationsButton(QAbstractButton* button);
    void attachLibraryCSVButton(QAbstractButton* button);

signals:
    void exportingChanged(bool exporting);
    void progressChanged(double fraction);
    // A file was written (tests and the status of the window).
    void exported(const QString& path);

private:
    std::optional<QString> askDestination(
        const QString& caption, const QString& proposedName, const QString& filter, const QString& suffix);
    void setExporting(bool exporting);
    void setProgress(double fraction);
    void succeeded(const QString& path);
    void fail(const QString& text);

    SessionReplayModel& model_;
    SessionLibrary& library_;
    QPointer<QWidget> window_;
    Hooks hooks_;
    bool isExporting_ = false;
    double exportProgress_ = 0;
    std::unique_ptr<SessionVideoExporter> exporter_;
    std::unique_ptr<SessionBookFilmExport> bookExport_;
    // The model of a book's session while its deck opens.
    std::shared_ptr<SessionReplayModel> pendingBookModel_;
    QPointer<QAbstractButton> videoButton_;
};
