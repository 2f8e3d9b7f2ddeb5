#pragma once

#include <QuorlinRecordingKit/AudioTrim/AudioCutRange.h>
#include <QuorlinRecordingKit/AudioTrim/AudioTrimExportAlert.h>
#include <QuorlinRecordingKit/Trim/CutEditorModel.h>
#include <QuorlinRecordingKit/Trim/MediaTimeRange.h>

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class MediaPlaybackEngine;

// Everything the audio trim editor decides on top of the shared cut editing: the 0.05-s tick
// while playing, the waveform levels, the time rail and the save. The widgets draw this state and
// forward the user's gestures here. GUI thread only.
class AudioTrimEditorModel : public CutEditorModel {
    Q_OBJECT
public:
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

    QString audioPath() const { return mediaPath(); }
    const QList<double>& waveformSamples() const { return waveformSamples_; }
    bool waveformLoading() const { return waveformLoading_; }

    // Loads the file into the engine and starts the waveform (the editor being shown).
    void setupPlayer();
    void loadWaveform();

    bool canSave() const { return !isExporting() && keepDuration() > shortestSavedKeep; }

    // --- playback
    double progress(double t) const;
    void scrubToProgress(double p);

    // --- texts
    QList<double> audioTickValues() const;

    // --- save
    void exportTrimmedAudio();

signals:
    void waveformChanged();

private:
    Workers workers_;
    QList<double> waveformSamples_;
    bool waveformLoading_ = true;
};
