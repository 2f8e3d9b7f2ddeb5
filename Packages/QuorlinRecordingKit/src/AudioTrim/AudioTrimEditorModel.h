#pragma once

#include <QuorlinRecordingKit/AudioTrim/AudioCutRange.h>
#include <QuorlinRecordingKit/AudioTrim/AudioTrimExportAlert.h>
#include <QuorlinRecordingKit/Trim/MediaTimeRange.h>

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class MediaPlaybackEngine;

// Everything the audio trim editor decides: IN, OUT and the middle cuts of one audio file, the
// playhead and playback that skips the cuts, the waveform levels and the save. The widgets draw
// this state and forward the user's gestures here. GUI thread only.
class AudioTrimEditorModel : public QObject {
    Q_OBJECT
public:
    static constexpr double cutSkipPadding = 0.04;
    static constexpr double joinTolerance = 0.01;
    static constexpr double shortestNewCut = 0.05;
    static constexpr double shortestTrimSpan = 0.1;
    static constexpr double shortestCutDragLength = 0.05;
    static constexpr double stopBeforeOut = 0.02;
    static constexpr int tickMs = 50;
    static constexpr int waveformCount = 96;
    // Save Trimmed needs more kept time than this.
    static constexpr double shortestSavedKeep = 0.05;

    // Blocking work handed to a worker thread: the waveform and the save. Tests may run them inline.
    struct Workers {
        std::function<QList<double>(const QString& path, int count)> analyze;
        struct SaveResult {
            std::optional<QString> path;
            QString errorDescription;
        };
        std::function<SaveResult(const QString& source, const QString& output, const QList<MediaTimeRange>&)> save;
        std::function<QString(const QString& source)> outputPath;
        // Runs the job away from the GUI thread (default: the global thread pool).
        std::function<void(std::function<void()>)> runInBackground;
    };
    static Workers defaultWorkers();

    AudioTrimEditorModel(
        const QString& audioPath, std::unique_ptr<MediaPlaybackEngine> engine, QObject* parent = nullptr);
    AudioTrimEditorModel(const QString& audioPath, std::unique_ptr<MediaPlaybackEngine> engine, Workers workers,
        QObject* parent = nullptr);
    ~AudioTrimEditorModel() override;

    QString audioPath() const { return audioPath_; }
    MediaPlaybackEngine& engine() const { return *engine_; }
    double duration() const { return duration_; }
    double currentTime() const { return currentTime_; }
    double trimIn() const { return trimIn_; }
    double trimOut() const { return trimOut_; }
    const QList<AudioCutRange>& cuts() const { return cuts_; }
    bool isPlaying() const { return isPlaying_; }
    bool isExporting() const { return isExporting_; }
    std::optional<QString> exportMessage() const { return exportMessage_; }
    std::optional<AudioTrimExportAlert> exportAlert() const { return exportAlert_; }
    const QList<double>& waveformSamples() const { return waveformSamples_; }
    bool waveformLoading() const { return waveformLoading_; }
    const QHash<QUuid, AudioCutRange>& cutDragOrigins() const { return cutDragOrigins_; }

    // Loads the file into the engine and starts the waveform (the editor being shown).
    void setupPlayer();
    // Pauses and stops the tick (the editor going away); isPlaying is left as it is.
    void teardownPlayer();
    void loadWaveform();

    // --- cut rules
    static QList<AudioCutRange> clampedMergedCuts(const QList<AudioCutRange>& cuts, double trimIn, double trimOut);
    QList<AudioCutRange> clampedMergedCuts(const QList<AudioCutRange>& cuts) const;
    QList<AudioCutRange> normalizedCuts() const { return clampedMergedCuts(cuts_); }
    double cutDuration() const;
    double keepDuration() const;
    QList<MediaTimeRange> keepRanges() const;
    std::optional<AudioCutRange> cutContaining(double t) const;
    void insertCutAtCurrentTime();
    void skipOverCut(const AudioCutRange& cut);
    void setInHere();
    void setOutHere();
    void removeCuts();
    void reset();
    bool canSave() const { return !isExporting_ && keepDuration() > shortestSavedKeep; }

    // --- playback
    void seek(double t);
    void togglePlayback();
    // One reading of the engine's clock (every 0.05 s while playing).
    void tick();
    double progress(double t) const;
    void scrubToProgress(double p);

    // --- timeline moves
    void dragTrimIn(double t);
    void dragTrimOut(double t);
    // A whole cut dragged by `deltaSeconds` from where it was when the drag began.
    void dragCut(const QUuid& id, double deltaSeconds);
    void endCutDrag(const QUuid& id);
    void dragCutStart(const QUuid& id, double t);
    void dragCutEnd(const QUuid& id, double t);
    void endCutEdgeDrag();
    void moveCut(const QUuid& id, double start);
    void moveCutStart(const QUuid& id, double t);
    void moveCutEnd(const QUuid& id, double t);

    // --- texts
    static QString formatTime(double seconds);
    QList<double> audioTickValues() const;

    // --- save
    void exportTrimmedAudio();
    void dismissExportAlert();

    // The duration as the engine reported it: IN goes to 0 and OUT to the end.
    void setDuration(double seconds);
    // Puts IN, OUT and the cuts as given (cuts raw, as a drag leaves them), e.g. to restore an edit.
    void setEdit(double trimIn, double trimOut, QList<AudioCutRange> cuts);

signals:
    void durationChanged();
    void currentTimeChanged();
    void trimChanged();
    void cutsChanged();
    void isPlayingChanged();
    void exportChanged();
    void exportAlertChanged();
    void waveformChanged();

private:
    void setCurrentTime(double t);
    void setPlaying(bool playing);
    void setCuts(QList<AudioCutRange> cuts);
    void setTrim(double in, double out);
    void finishExport(const Workers::SaveResult& result);
    qsizetype indexOfCut(const QUuid& id) const;

    QString audioPath_;
    std::unique_ptr<MediaPlaybackEngine> engine_;
    Workers workers_;
    QTimer ticker_;
    double duration_ = 0;
    double currentTime_ = 0;
    double trimIn_ = 0;
    double trimOut_ = 0;
    QList<AudioCutRange> cuts_;
    bool isPlaying_ = false;
    bool isExporting_ = false;
    std::optional<QString> exportMessage_;
    std::optional<AudioTrimExportAlert> exportAlert_;
    QList<double> waveformSamples_;
    bool waveformLoading_ = true;
    QHash<QUuid, AudioCutRange> cutDragOrigins_;
};
