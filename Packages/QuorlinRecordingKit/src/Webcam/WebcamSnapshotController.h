#pragma once

#include <QuorlinPlatform/Camera/CameraSource.h>

#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class ScreenVideoWriter;

// The record card's webcam stage model: its own camera (the first one listed), started after the
// camera check, still snapshots saved as JPEG (quality 90) in the capture folder and put on the
// clipboard, and webcam-only movies (H.264 in MOV, no sound). Its state (running, starting, movie
// recording, status text) changes on the main thread and is announced by stateChanged().
class WebcamSnapshotController : public QObject {
    Q_OBJECT
public:
    using Saved = std::function<void(const std::optional<QString>& path)>;

    struct Environment {
        // The camera (the platform's by default).
        std::function<std::unique_ptr<CameraSource>()> makeCamera;
        // The capture folder (CaptureStorage's by default).
        std::function<QString()> captureDirectory;
        // The wall clock for file names, and seconds on a monotonic clock for movie frames.
        std::function<QDateTime()> now;
        std::function<double()> seconds;
        // The clipboard (the application's by default).
        std::function<void(const QImage&)> putOnClipboard;
    };

    explicit WebcamSnapshotController(QObject* parent = nullptr);
    explicit WebcamSnapshotController(Environment environment, QObject* parent = nullptr);
    // A movie under way is finished into a playable file, but no one is told: whoever asked for it
    // may already be gone (the application is quitting).
    ~WebcamSnapshotController() override;

    bool isRunning() const { return running_; }
    bool isStarting() const { return starting_; }
    bool isMovieRecording() const { return movie_ != nullptr; }
    std::optional<QString> statusMessage() const { return status_; }
    // The live picture, for the preview.
    CameraSource& camera() const { return *camera_; }

    void start();
    // Stops the camera; a movie under way is finished first.
    void stop();
    void capture(const Saved& onSaved);
    // Starts a movie, or ends the one under way (whose start call's callback then gets the file).
    void toggleMovieRecording(const Saved& onSaved);

    // "Quorlin Shot - Webcam - 2026-03-03 14.05.09.123.jpg" / "Quorlin Recording - Webcam - ….mov".
    static QString snapshotName(const QDateTime& when);
    static QString movieName(const QDateTime& when);

signals:
    void stateChanged();

private:
    struct Movie {
        QString path;
        Saved onSaved;
        std::unique_ptr<ScreenVideoWriter> writer;
        double firstSeconds = -1;
        QString failure;
    };

    void setError(const QString& text);
    void setStatus(const std::optional<QString>& text);
    void appendMovieFrame(const QImage& frame);
    void finishMovie();
    QString folder() const;

    Environment environment_;
    std::unique_ptr<CameraSource> camera_;
    std::unique_ptr<Movie> movie_;
    bool running_ = false;
    bool starting_ = false;
    std::optional<QString> status_;
};
