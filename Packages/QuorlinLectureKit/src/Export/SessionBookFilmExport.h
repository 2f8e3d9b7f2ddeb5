#pragma once

#include <QuorlinLectureKit/Export/SessionVideoExporter.h>
#include <QuorlinLectureKit/Sessions/SessionAudioSplice.h>

#include <QFuture>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class ScratchFile;
class SessionBookFilmModel;

// Renders a whole book as one film: each of the book's sessions that still exist is loaded, in
// book order, into a replay model of its own (one after another, each once its deck has finished
// loading, whether it loaded or not; never after a fixed delay); the sessions' audio is joined at
// their places into one temporary file; then the session video exporter renders the parts end to
// end, each on its own deck with its own ink (SessionBookFilmModel). Nothing is written to the
// session folder, so a failed film leaves nothing behind there either.
//
// The models come in through `Hooks`, so the run is the same for the replay window and for a
// test. GUI thread; one run per object; delete it with deleteLater() from its callbacks.
class SessionBookFilmExport : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        using ModelReady = std::function<void(std::shared_ptr<SessionVideoExportModelProviding> model)>;
        // Loads the session into a new model and answers it once the model's deck load has ended
        // (or at once when the session names no deck); none when the session cannot be loaded.
        // Given by the caller (the replay window); unset, no session loads and the film fails as
        // for an unreadable session.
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
    // Stops the film wherever it is (the join of the sound or the render) and waits up to
    // `budget` for its workers to end and remove their scratch files (the application's quit);
    // nothing is reported. True when they have ended. Deleting the object stops it too, without
    // waiting (the workers remove their files as they end).
    bool stopAndWait(std::chrono::milliseconds budget);

    // The name pattern of the joined sound in the private folder of the films (QDir wildcards).
    static constexpr const char* scratchNamePattern = "quorlin-book-*.m4a";

private:
    struct FilmParts;
    void loadNext(std::shared_ptr<FilmParts> parts);
    void joinAudio(std::shared_ptr<FilmParts> parts);
    void render(std::shared_ptr<FilmParts> parts, std::optional<QString> joinedAudio);
    void fail(const QString& error);
    // "The session “name” could not be read.", in the interface language.
    static QString unreadableSessionText(const QString& path);
    // "The sessions' sound could not be joined: …", in the interface language.
    static QString joinFailureText(const SessionAudioSplice::Outcome& outcome);
    void removeJoinedAudio();

    Hooks hooks_;
    std::shared_ptr<SessionBookFilmModel> model_;
    // The joined sound, locked and removed when the film ends (either way) or stops.
    std::shared_ptr<ScratchFile> joinedAudio_;
    std::shared_ptr<std::atomic<bool>> joinCancelled_ = std::make_shared<std::atomic<bool>>(false);
    QFuture<SessionAudioSplice::Outcome> joining_;
    std::unique_ptr<SessionVideoExporter> exporter_;
    std::function<void(std::optional<QString>)> done_;
    std::shared_ptr<bool> alive_;
};
