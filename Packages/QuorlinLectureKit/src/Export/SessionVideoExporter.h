#pragma once

#include <QuorlinLectureKit/Export/SessionVideoExportModelProviding.h>

#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

// Turns a recorded lecture into an MP4 film: every frame shows the slide and its ink at that
// moment, encoded to H.264 (libx264, preset `encoderPreset`) at the configured size, frame rate and
// average bit rate; the session audio, when there is some, is placed at its start offset and cut
// at the film's end (the picture is not encoded twice). One exporter per export.
//
// The model is read on the GUI thread: the events once at the start, each page's picture when a
// frame first needs it (a picture the deck is still drawing is waited for; only a page the deck
// cannot give becomes the grey placeholder). Frames are painted, converted and encoded on a worker
// into a temporary file in a private folder; the destination is replaced only when the film is
// whole, so a failed export keeps the earlier file. Progress and the outcome come back on the GUI
// thread. The model must outlive the exporter; destroying the exporter stops a running export
// (from outside its callbacks: inside one, use deleteLater()).
class SessionVideoExporter : public QObject {
    Q_OBJECT
public:
    static constexpr const char* encoderPreset = "veryfast";
    // The placeholder of a page without a picture: grey of 8 % white.
    static constexpr int placeholderGrey = 20;

    struct Config {
        int width = 1920;
        int height = 1080;
        int fps = 30;
        qint64 bitrate = 8'000'000; // bits per second
        bool operator==(const Config&) const = default;

        // Within what the encoder is given: even sides of 16–7680 × 16–4320, 1–120 frames a second,
        // 1–200 Mbit/s.
        Config clamped() const;
    };

    struct ExportError {
        enum class Kind { writerSetup, noSession, pixelBufferPool, cancelled, tooLong };
        Kind kind = Kind::writerSetup;
        QString message; // writerSetup: why, in plain words of the interface language
        // The text an alert shows.
        QString description() const;
    };
    using Completion = std::function<void(std::optional<ExportError>)>;

    explicit SessionVideoExporter(SessionVideoExportModelProviding& model, QObject* parent = nullptr);
    ~SessionVideoExporter() override;

    // Frames of a film of that many seconds: duration × fps truncated, at least 1.
    static qint64 frameCount(double duration, int fps);

    bool isExporting() const { return isExporting_; }
    // Called on the GUI thread with the fraction of frames encoded, (n + 1) / frame count, rising
    // to exactly 1; the audio pass reports nothing.
    std::function<void(double)> onProgress;

    // Starts the export to `destinationPath` (the config clamped first); `done` runs on the GUI
    // thread with nothing on success or the error. noSession and tooLong are answered before any
    // file is touched. One export at a time.
    void exportTo(const QString& destinationPath, const Config& config, Completion done);
    // Stops a running export: it ends with `cancelled`, the destination untouched. The worker
    // reads the flag at every frame and every piece of the sound pass, so it ends within moments.
    void cancel();
    // Stops a running export and waits up to `budget` for its worker to end and remove its
    // scratch files (the application's quit); true when it has ended (or none ran).
    bool stopAndWait(std::chrono::milliseconds budget);

    // The name pattern of the scratch films in the private folder (QDir wildcards).
    static constexpr const char* scratchNamePattern = "quorlin-export-*.mp4";

    // The private folder of the temporary films (made 0700, checked to be the user's own).
    static std::optional<QString> temporaryFolder(QString* error = nullptr);

private:
    struct PageArt;
    struct PageRequest;
    struct Job;

    void runJob(std::shared_ptr<Job> job);
    void providePage(std::shared_ptr<Job> job, qint64 page, int attempts, bool sawPending);
    void finish(std::shared_ptr<Job> job, std::optional<ExportError> error);

    SessionVideoExportModelProviding& model_;
    bool isExporting_ = false;
    std::shared_ptr<Job> job_;
    std::thread worker_;
};
