#pragma once

#include <QuorlinRecordingKit/Trim/CutRange.h>
#include <QuorlinRecordingKit/Trim/MediaTimeRange.h>
#include <QuorlinRecordingKit/Trim/TrimExportAlert.h>

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>

class MediaPlaybackEngine;

// What the trim editors share: IN, OUT and the middle cuts of one media file, the playhead,
// playback that skips the cuts and stops just before OUT, the timeline gestures and the state of
// an export with its result. The audio and the video editor build their own exports on it.
// GUI thread only.
class CutEditorModel : public QObject {
    Q_OBJECT
public:
    static constexpr double cutSkipPadding = 0.04;
    static constexpr double shortestNewCut = 0.05;
    static constexpr double shortestCutLength = 0.05;
    static constexpr double shortestTrimSpan = 0.1;
    static constexpr double stopBeforeOut = 0.02;
    // Playback starting after a seek made while paused asks for it again when the engine is
    // farther than this from it (an engine may let a seek go, its position staying where it was).
    static constexpr double seekLandingTolerance = 0.25;

    // How the playhead follows the engine: every `tickMs` while playing only, or all the time
    // from `startTicking()` to `teardownPlayer()`.
    enum class Ticking { whilePlaying, whileShown };

    CutEditorModel(const QString& mediaPath, std::unique_ptr<MediaPlaybackEngine> engine, int tickMs,
        Ticking ticking, QObject* parent = nullptr);
    ~CutEditorModel() override;

    MediaPlaybackEngine& engine() const { return *engine_; }
    double duration() const { return duration_; }
    double currentTime() const { return currentTime_; }
    double trimIn() const { return trimIn_; }
    double trimOut() const { return trimOut_; }
    const QList<CutRange>& cuts() const { return cuts_; }
    bool isPlaying() const { return isPlaying_; }
    bool isExporting() const { return isExporting_; }
    std::optional<QString> exportMessage() const { return exportMessage_; }
    std::optional<TrimExportAlert> exportAlert() const { return exportAlert_; }
    const QHash<QUuid, CutRange>& cutDragOrigins() const { return cutDragOrigins_; }

    // The editor going away: the tick stops and playback pauses.
    void teardownPlayer();
    // The duration as the engine reported it: IN goes to 0 and OUT to the end.
    void setDuration(double seconds);
    // Puts IN, OUT and the cuts as given (cuts raw, as a drag leaves them), e.g. to restore an edit.
    void setEdit(double trimIn, double trimOut, QList<CutRange> cuts);

    // --- cut rules
    static QList<CutRange> clampedMergedCuts(const QList<CutRange>& cuts, double trimIn, double trimOut);
    QList<CutRange> clampedMergedCuts(const QList<CutRange>& cuts) const;
    QList<CutRange> normalizedCuts() const { return clampedMergedCuts(cuts_); }
    double cutDuration() const;
    double keepDuration() const;
    QList<MediaTimeRange> keepRanges() const;
    std::optional<CutRange> cutContaining(double t) const;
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
    void skipOverCut(const CutRange& cut);
    // One reading of the engine's clock while playing; paused, the playhead stays where the last
    // seek put it.
    void tick();
    // "mm:ss.t", tenths counted on the whole value; "00:00.0" for a negative or unknown time.
    static QString formatTime(double seconds);

    // --- timeline gestures (times already turned from the pointer's place)
    void clickTrack(double t);
    void dragPlayhead(double t);
    void dragTrimIn(double t);
    void dragTrimOut(double t);
    // A whole cut dragged by `deltaSeconds` from where it was when the drag began.
    void dragCut(const QUuid& id, double deltaSeconds);
    void endCutDrag(const QUuid& id);
    void dragCutStart(const QUuid& id, double t);
    void dragCutEnd(const QUuid& id, double t);
    void endCutEdgeDrag();

    // --- export result
    void dismissExportAlert();
    // Clears the alert only while it is the one with `id` (a newer one stays).
    void dismissExportAlert(const QUuid& id);

signals:
    void durationChanged();
    void currentTimeChanged();
    void trimChanged();
    void cutsChanged();
    void isPlayingChanged();
    void exportChanged();
    void exportAlertChanged();
    // An export wrote this file.
    void exported(const QString& path);

protected:
    QString mediaPath() const { return mediaPath_; }
    void startTicking() { ticker_.start(); }
    void setCurrentTime(double t);
    void setPlaying(bool playing);
    // Pauses the engine; where the playhead follows the engine only while playing, it is put where
    // the sound stopped, and the next play starts there.
    void pauseWhereHeard();
    void setCuts(QList<CutRange> cuts);
    void setTrim(double in, double out);
    qsizetype indexOfCut(const QUuid& id) const;
    // Pauses playback for an export.
    void pausePlayback();
    void beginExport(const QString& message);
    // Ends the running export: `path` is the file written, else `error` says why not.
    void finishExport(const std::optional<QString>& path, const QString& error, const QString& savedTitle);
    void setExportMessage(const QString& message);
    // Ends the running export as if it had not started, showing `message` in the status line.
    void abandonExport(const QString& message);

    std::unique_ptr<MediaPlaybackEngine> engine_;

private:
    QString mediaPath_;
    Ticking ticking_;
    QTimer ticker_;
    double duration_ = 0;
    double currentTime_ = 0;
    double trimIn_ = 0;
    double trimOut_ = 0;
    QList<CutRange> cuts_;
    bool isPlaying_ = false;
    bool isExporting_ = false;
    std::optional<QString> exportMessage_;
    std::optional<TrimExportAlert> exportAlert_;
    QHash<QUuid, CutRange> cutDragOrigins_;
    // The time the last seek asked for while paused, until playback starts.
    std::optional<double> pausedSeek_;
};
