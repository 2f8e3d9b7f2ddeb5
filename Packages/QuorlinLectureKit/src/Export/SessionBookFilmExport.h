#pragma once

#include <QuorlinLectureKit/Export/SessionVideoExporter.h>

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// Renders a whole book as one film: the book's sessions that still exist are merged in book
// order into one temporary session, that session is loaded into a replay model of its own, and,
// once the model's deck has finished loading (whether it loaded or not; never after a fixed
// delay), the session video exporter renders it. After a success the merged session (JSON, audio,
// thumbnail) is removed; after a failure it stays in the session folder, listed like any session.
//
// The merger and the model come in through `Hooks`, so the run is the same for the replay window
// and for a test. GUI thread; one run per object; delete it with deleteLater() from its callbacks.
class SessionBookFilmExport : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // Merges the sessions in list order; answers the merged session JSON or an error text.
        using MergeDone = std::function<void(std::optional<QString> mergedPath, QString error)>;
        std::function<void(const QStringList& sessionPaths, MergeDone done)> mergeAll;
        // Loads the session into a new model and answers it once the model's deck load has ended
        // (or at once when the session names no deck); none when the session cannot be loaded.
        using ModelReady = std::function<void(std::shared_ptr<SessionVideoExportModelProviding> model)>;
        std::function<void(const QString& sessionPath, ModelReady ready)> loadModel;
    };

    explicit SessionBookFilmExport(Hooks hooks, QObject* parent = nullptr);
    ~SessionBookFilmExport() override;

    // The paths of the book's session files that exist in the folder, in book order (a missing
    // file is left out; a name that leaves the folder is never followed).
    static QStringList existingSessionPaths(const QString& sessionFolder, const QStringList& sessionFiles);
    // The proposed name of the film: the book's shown title and ".mp4".
    static QString proposedFileName(const QString& bookDisplayTitle);

    // Called on the GUI thread with the render's progress.
    std::function<void(double)> onProgress;
    // Runs the export of at least two sessions to `destination`; `done` gets nothing on success or
    // the error text. Fewer than two paths answer the two-sessions message at once.
    void start(const QStringList& sessionPaths, const QString& destination, const SessionVideoExporter::Config& config,
        std::function<void(std::optional<QString> error)> done);

private:
    void fail(const QString& error);
    static void removeMergedSession(const QString& mergedPath);

    Hooks hooks_;
    std::shared_ptr<SessionVideoExportModelProviding> model_;
    std::unique_ptr<SessionVideoExporter> exporter_;
    std::function<void(std::optional<QString>)> done_;
    std::shared_ptr<bool> alive_;
};
