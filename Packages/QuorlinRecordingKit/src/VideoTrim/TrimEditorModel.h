#pragma once

#include <QuorlinRecordingKit/Trim/AutoZoomComposer.h>
#include <QuorlinRecordingKit/Trim/CutEditorModel.h>
#include <QuorlinRecordingKit/Trim/GIFExporter.h>
#include <QuorlinRecordingKit/Trim/MediaTimeRange.h>
#include <QuorlinRecordingKit/VideoTrim/RecordingCutRange.h>
#include <QuorlinRecordingKit/VideoTrim/TrimExportAlert.h>

#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class MediaPlaybackEngine;
class RecordingTrimSettingsProviding;
class StillFrameDecoder;

// Everything the video trim editor decides on top of the shared cut editing: the 0.1-s tick
// while the editor is shown, the GIF and auto-zoom options and the three exports. The widgets
// draw this state and forward the user's gestures here. GUI thread only.
class TrimEditorModel : public CutEditorModel {
    Q_OBJECT
public:
    static constexpr int tickMs = 100;
    static constexpr int progressPollMs = 200;
    // The exports need more kept time than this.
    static constexpr double shortestExport = 0.05;
    // The paused preview's pictures are decoded at most this large.
    static constexpr QSize stillFrameBound { 1920, 1200 };

    // Blocking exports, run away from the GUI thread. Tests may replace them.
    struct Exporters {
        struct Result {
            std::optional<QString> path;
            QString errorDescription;
        };
        // One running export's fraction done (0..1), written by the export, and the editor's
        // request to stop it (cancelled, or the editor closed): the export then stops soon,
        // removes what it wrote and fails. Any thread.
        struct Progress {
            std::atomic<double> fraction { 0.0 };
            std::atomic<bool> cancelled { false };
        };
        std::function<QString(const QString& source)> cutOutputPath;
        std::function<QString(const QString& source)> gifOutputPath;
        std::function<Result(const QString& source, const QString& output, const QList<MediaTimeRange>&, Progress*)>
            saveKeepRanges;
        std::function<Result(const QString& source, const QString& output, const QList<MediaTimeRange>&,
            const GIFExporter::Options&, Progress*)>
            exportGIF;
        std::function<Result(const QString& source, const QString& output, const AutoZoomComposer::Options&,
            const MediaTimeRange&, Progress*)>
            exportAutoZoom;
        // Runs the job away from the GUI thread (default: the global thread pool).
        std::function<void(std::function<void()>)> runInBackground;
    };
    static Exporters defaultExporters();

    TrimEditorModel(const QString& videoPath, RecordingTrimSettingsProviding& settings,
        std::unique_ptr<MediaPlaybackEngine> engine, QObject* parent = nullptr);
    TrimEditorModel(const QString& videoPath, RecordingTrimSettingsProviding& settings,
        std::unique_ptr<MediaPlaybackEngine> engine, Exporters exporters, QObject* parent = nullptr);
    ~TrimEditorModel() override;

    QString videoPath() const { return mediaPath(); }
    double exportProgress() const { return exportProgress_; }
    double gifFPS() const { return gifFPS_; }
    double gifMaxWidth() const { return gifMaxWidth_; }
    bool autoZoomAvailable() const { return autoZoomAvailable_; }
    bool autoZoomOn() const { return autoZoomOn_; }
    double autoZoomFactor() const { return autoZoomFactor_; }
    double autoZoomHoldSeconds() const { return autoZoomHoldSeconds_; }
    double autoZoomTransitionSeconds() const { return autoZoomTransitionSeconds_; }

    // The editor being shown: loads the recording, starts the tick, reads the auto-zoom settings
    // and looks for the click sidecar. From then on, while paused, the preview shows the frame at
    // the playhead (decoded here, as the player draws nothing while paused).
    void appear();

    // "mm:ss.t"; "00:00" for a negative or unknown time.
    static QString formatTime(double seconds);

    // --- inspector
    // Not exporting and more than 0.05 s kept (to the microsecond: 1.05 − 1 is not more).
    bool canExport() const { return !isExporting() && keepDuration() > shortestExport + 1e-6; }
    void setGifFPS(double fps);
    void setGifMaxWidth(double width);
    // The switch: stored here and in the settings.
    void setAutoZoomOn(bool on);
    void setAutoZoomFactor(double factor);
    void setAutoZoomHoldSeconds(double seconds);
    // "45%": the progress with its fraction dropped; the bar shows at least a 3 % sliver.
    QString progressText() const;
    double progressBarValue() const;
    // Reads the running export's progress (every 0.2 s while one runs).
    void pollProgress();

    // --- exports (each returns at once; the work runs in the background)
    void exportCutMP4();
    void exportGIF();
    // Stops the running export (its partial file goes) and leaves the editor as it was before;
    // no alert. Nothing when none runs. Closing the editor does the same.
    void cancelExport();

signals:
    void optionsChanged();

private:
    void showStillAtPlayhead();
    void exportAutoZoomMP4();
    using Job = std::function<Exporters::Result(Exporters::Progress*)>;
    void startExport(const QString& message);
    void runExport(Job job, const QString& failurePrefix);

    RecordingTrimSettingsProviding& settings_;
    Exporters exporters_;
    StillFrameDecoder* stills_;
    bool shown_ = false;
    QTimer progressPoll_;
    std::shared_ptr<Exporters::Progress> runningProgress_;
    double exportProgress_ = 0;
    double gifFPS_ = 12;
    double gifMaxWidth_ = 720;
    bool autoZoomAvailable_ = false;
    bool autoZoomOn_ = false;
    double autoZoomFactor_ = 1.8;
    double autoZoomHoldSeconds_ = 1.5;
    double autoZoomTransitionSeconds_ = 0.35;
};
