#pragma once

#include <QuorlinRecordingKit/Trim/AutoZoomComposer.h>
#include <QuorlinRecordingKit/Trim/GIFExporter.h>
#include <QuorlinRecordingKit/Trim/MediaTimeRange.h>
#include <QuorlinRecordingKit/VideoTrim/RecordingCutRange.h>
#include <QuorlinRecordingKit/VideoTrim/TrimExportAlert.h>

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class MediaPlaybackEngine;
class RecordingTrimSettingsProviding;

// Everything the video trim editor decides: IN, OUT and the middle cuts of one recording,
// playback that skips the cuts and stops at OUT, the GIF and auto-zoom options and the three
// exports. The widgets draw this state and forward the user's gestures here. GUI thread only.
class TrimEditorModel : public QObject {
    Q_OBJECT
public:
    static constexpr double cutSkipPadding = 0.04;
    static constexpr double shortestNewCut = 0.05;
    static constexpr double shortestCutLength = 0.05;
    static constexpr double shortestTrimSpan = 0.1;
    static constexpr double stopBeforeOut = 0.02;
    static constexpr int tickMs = 100;
    static constexpr int progressPollMs = 200;
    // The exports need more kept time than this.
    static constexpr double shortestExport = 0.05;

    // Blocking exports, run away from the GUI thread. Tests may replace them.
    struct Exporters {
        struct Result {
            std::optional<QString> path;
            QString errorDescription;
        };
        using Progress = std::atomic<double>;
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

    QString videoPath() const { return videoPath_; }
    MediaPlaybackEngine& engine() const { return *engine_; }
    double duration() const { return duration_; }
    double currentTime() const { return currentTime_; }
    double trimIn() const { return trimIn_; }
    double trimOut() const { return trimOut_; }
    const QList<RecordingCutRange>& cuts() const { return cuts_; }
    bool isPlaying() const { return isPlaying_; }
    bool isExporting() const { return isExporting_; }
    double exportProgress() const { return exportProgress_; }
    std::optional<QString> exportMessage() const { return exportMessage_; }
    std::optional<TrimExportAlert> exportAlert() const { return exportAlert_; }
    double gifFPS() const { return gifFPS_; }
    double gifMaxWidth() const { return gifMaxWidth_; }
    bool autoZoomAvailable() const { return autoZoomAvailable_; }
    bool autoZoomOn() const { return autoZoomOn_; }
    double autoZoomFactor() const { return autoZoomFactor_; }
    double autoZoomHoldSeconds() const { return autoZoomHoldSeconds_; }
    double autoZoomTransitionSeconds() const { return autoZoomTransitionSeconds_; }
    const QHash<QUuid, RecordingCutRange>& cutDragOrigins() const { return cutDragOrigins_; }

    // The editor being shown: loads the recording, reads the auto-zoom settings and looks for
    // the click sidecar.
    void appear();
    // The editor going away: the tick stops and playback pauses.
    void teardownPlayer();
    // The duration as the engine reported it: IN goes to 0 and OUT to the end.
    void setDuration(double seconds);
    // Puts IN, OUT and the cuts as given (cuts raw, as a drag leaves them).
    void setEdit(double trimIn, double trimOut, QList<RecordingCutRange> cuts);

    // --- cut list
    QList<RecordingCutRange> clampedMergedCuts(const QList<RecordingCutRange>& cuts) const;
    double cutDuration() const;
    double keepDuration() const;
    QList<MediaTimeRange> keepRanges() const;
    std::optional<RecordingCutRange> cutContaining(double t) const;
    void insertCutAtCurrentTime();
    void moveCut(const QUuid& id, double start);
    void moveCutStart(const QUuid& id, double t);
    void moveCutEnd(const QUuid& id, double t);

    // --- edit actions
    void setInHere();
    void setOutHere();
    void removeCuts();
    void reset();

    // --- playback
    void seek(double t);
    void togglePlayback();
    void skipOverCut(const RecordingCutRange& cut);
    // One reading of the engine's clock (every 0.1 s while the editor is shown).
    void tick();
    static QString formatTime(double seconds);

    // --- timeline gestures (times already turned from the pointer's place)
    void clickTrack(double t);
    void dragTrimIn(double t);
    void dragTrimOut(double t);
    void dragCut(const QUuid& id, double deltaSeconds);
    void endCutDrag(const QUuid& id);
    void dragCutStart(const QUuid& id, double t);
    void dragCutEnd(const QUuid& id, double t);
    void endCutEdgeDrag();
    void dragPlayhead(double t);

    // --- inspector
    // Not exporting and more than 0.05 s kept (to the microsecond: 1.05 − 1 is not more).
    bool canExport() const { return !isExporting_ && keepDuration() > shortestExport + 1e-6; }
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
    void dismissExportAlert();

signals:
    void durationChanged();
    void currentTimeChanged();
    void trimChanged();
    void cutsChanged();
    void isPlayingChanged();
    void exportChanged();
    void exportAlertChanged();
    void optionsChanged();

private:
    void exportAutoZoomMP4();
    using Job = std::function<Exporters::Result(Exporters::Progress*)>;
    void runExport(Job job, const QString& failurePrefix);
    void finishExportSuccess(const QString& path);
    void finishExportFailure(const QString& message);
    void beginExport(const QString& message);
    void setCurrentTime(double t);
    void setPlaying(bool playing);
    void setCuts(QList<RecordingCutRange> cuts);
    void setTrim(double in, double out);
    qsizetype indexOfCut(const QUuid& id) const;

    QString videoPath_;
    RecordingTrimSettingsProviding& settings_;
    std::unique_ptr<MediaPlaybackEngine> engine_;
    Exporters exporters_;
    QTimer ticker_;
    QTimer progressPoll_;
    std::shared_ptr<Exporters::Progress> runningProgress_;
    double duration_ = 0;
    double currentTime_ = 0;
    bool isPlaying_ = false;
    double trimIn_ = 0;
    double trimOut_ = 0;
    QList<RecordingCutRange> cuts_;
    bool isExporting_ = false;
    double exportProgress_ = 0;
    std::optional<QString> exportMessage_;
    std::optional<TrimExportAlert> exportAlert_;
    double gifFPS_ = 12;
    double gifMaxWidth_ = 720;
    bool autoZoomAvailable_ = false;
    bool autoZoomOn_ = false;
    double autoZoomFactor_ = 1.8;
    double autoZoomHoldSeconds_ = 1.5;
    double autoZoomTransitionSeconds_ = 0.35;
    QHash<QUuid, RecordingCutRange> cutDragOrigins_;
};
