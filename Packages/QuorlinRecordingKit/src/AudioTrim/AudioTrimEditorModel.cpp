#include <QuorlinRecordingKit/AudioTrim/AudioTrimEditorModel.h>

#include <QuorlinRecordingKit/AudioTrim/AudioTrimmer.h>
#include <QuorlinRecordingKit/AudioTrim/AudioWaveformAnalyzer.h>

#include <QuorlinCore/Localization/L.h>
#include <QuorlinPlatform/Media/MediaPlaybackEngine.h>

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>
#include <cmath>

AudioTrimEditorModel::Workers AudioTrimEditorModel::defaultWorkers()
{
    Workers workers;
    workers.analyze = [](const QString& path, int count) { return AudioWaveformAnalyzer::samples(path, count); };
    workers.save = [](const QString& source, const QString& output, const QList<MediaTimeRange>& ranges) {
        const AudioTrimmer::Result result = AudioTrimmer::saveKeepRanges(source, output, ranges);
        Workers::SaveResult saved;
        saved.path = result.path;
        if (result.error)
            saved.errorDescription = result.error->localizedDescription();
        return saved;
    };
    workers.outputPath = [](const QString& source) { return AudioTrimmer::defaultTrimOutputURL(source); };
    workers.runInBackground = [](std::function<void()> job) { QThreadPool::globalInstance()->start(std::move(job)); };
    return workers;
}

AudioTrimEditorModel::AudioTrimEditorModel(
    const QString& audioPath, std::unique_ptr<MediaPlaybackEngine> engine, QObject* parent)
    : AudioTrimEditorModel(audioPath, std::move(engine), defaultWorkers(), parent)
{
}

AudioTrimEditorModel::AudioTrimEditorModel(
    const QString& audioPath, std::unique_ptr<MediaPlaybackEngine> engine, Workers workers, QObject* parent)
    : CutEditorModel(audioPath, std::move(engine), tickMs, Ticking::whilePlaying, parent)
    , workers_(std::move(workers))
{
}

AudioTrimEditorModel::~AudioTrimEditorModel() = default;

// ---------------------------------------------------------------- lifecycle

void AudioTrimEditorModel::setupPlayer()
{
    engine_->load(audioPath());
    loadWaveform();
}

void AudioTrimEditorModel::loadWaveform()
{
    waveformLoading_ = true;
    emit waveformChanged();
    QPointer<AudioTrimEditorModel> self(this);
    auto analyze = workers_.analyze;
    const QString path = audioPath();
    workers_.runInBackground([self, analyze, path] {
        QList<double> levels = analyze(path, waveformCount);
        // The levels go back to the GUI thread; an editor closed meanwhile drops them.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self, levels = std::move(levels)] {
            if (!self)
                return;
            self->waveformSamples_ = levels;
            self->waveformLoading_ = false;
            emit self->waveformChanged();
        });
    });
}

// ---------------------------------------------------------------- playback

double AudioTrimEditorModel::progress(double t) const
{
    if (duration() <= 0)
        return 0;
    return std::max(0.0, std::min(t / duration(), 1.0));
}

void AudioTrimEditorModel::scrubToProgress(double p)
{
    if (duration() <= 0)
        return;
    seek(std::clamp(p, 0.0, 1.0) * duration());
}

// ---------------------------------------------------------------- texts

QList<double> AudioTrimEditorModel::audioTickValues() const
{
    if (duration() <= 0)
        return { 0.0 };
    QList<double> values;
    for (int i = 0; i <= 5; ++i)
        values.append(duration() * i / 5);
    return values;
}

// ---------------------------------------------------------------- save

void AudioTrimEditorModel::exportTrimmedAudio()
{
    if (isExporting())
        return;
    beginExport(L::t(QStringLiteral("오디오를 자르는 중..."), QStringLiteral("Trimming audio...")));
    pausePlayback();
    const QString source = audioPath();
    const QList<MediaTimeRange> ranges = keepRanges();
    QPointer<AudioTrimEditorModel> self(this);
    auto save = workers_.save;
    auto outputPath = workers_.outputPath;
    workers_.runInBackground([self, save, outputPath, source, ranges] {
        // The file is finished even when the editor closes meanwhile; only the report is dropped.
        const Workers::SaveResult result = save(source, outputPath(source), ranges);
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self, result] {
            if (self)
                self->finishExport(result.path, result.errorDescription,
                    L::t(QStringLiteral("오디오 저장 완료"), QStringLiteral("Audio Saved")));
        });
    });
}
