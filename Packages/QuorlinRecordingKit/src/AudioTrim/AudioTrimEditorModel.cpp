#include <QuorlinRecordingKit/AudioTrim/AudioTrimEditorModel.h>

#include <QuorlinRecordingKit/AudioTrim/AudioTrimmer.h>
#include <QuorlinRecordingKit/AudioTrim/AudioWaveformAnalyzer.h>
#include <QuorlinRecordingKit/Trim/CutRanges.h>

#include <QuorlinCore/Localization/L.h>
#include <QuorlinPlatform/Media/MediaPlaybackEngine.h>

#include <QCoreApplication>
#include <QFileInfo>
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
    : QObject(parent)
    , audioPath_(audioPath)
    , engine_(std::move(engine))
    , workers_(std::move(workers))
{
    ticker_.setInterval(tickMs);
    connect(&ticker_, &QTimer::timeout, this, &AudioTrimEditorModel::tick);
    connect(
        engine_.get(), &MediaPlaybackEngine::durationChanged, this, [this](double seconds) { setDuration(seconds); });
}

AudioTrimEditorModel::~AudioTrimEditorModel()
{
    ticker_.stop();
    engine_->pause();
}

// ---------------------------------------------------------------- lifecycle

void AudioTrimEditorModel::setupPlayer()
{
    engine_->load(audioPath_);
    loadWaveform();
}

void AudioTrimEditorModel::teardownPlayer()
{
    ticker_.stop();
    engine_->pause();
}

void AudioTrimEditorModel::setDuration(double seconds)
{
    duration_ = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
    trimIn_ = 0;
    trimOut_ = duration_;
    emit durationChanged();
    emit trimChanged();
}

void AudioTrimEditorModel::setEdit(double trimIn, double trimOut, QList<AudioCutRange> cuts)
{
    setTrim(trimIn, trimOut);
    setCuts(std::move(cuts));
}

void AudioTrimEditorModel::loadWaveform()
{
    waveformLoading_ = true;
    emit waveformChanged();
    QPointer<AudioTrimEditorModel> self(this);
    auto analyze = workers_.analyze;
    const QString path = audioPath_;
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

// ---------------------------------------------------------------- cut rules

QList<AudioCutRange> AudioTrimEditorModel::clampedMergedCuts(
    const QList<AudioCutRange>& cuts, double trimIn, double trimOut)
{
    return CutRanges::clampedMerged(cuts, trimIn, trimOut);
}

QList<AudioCutRange> AudioTrimEditorModel::clampedMergedCuts(const QList<AudioCutRange>& cuts) const
{
    return clampedMergedCuts(cuts, trimIn_, trimOut_);
}

double AudioTrimEditorModel::cutDuration() const
{
    return CutRanges::totalLength(normalizedCuts());
}

double AudioTrimEditorModel::keepDuration() const
{
    return std::max(0.0, std::max(0.0, trimOut_ - trimIn_) - cutDuration());
}

QList<MediaTimeRange> AudioTrimEditorModel::keepRanges() const
{
    return CutRanges::keepRanges(normalizedCuts(), trimIn_, trimOut_, duration_);
}

std::optional<AudioCutRange> AudioTrimEditorModel::cutContaining(double t) const
{
    return CutRanges::containing(normalizedCuts(), t, cutSkipPadding);
}

void AudioTrimEditorModel::insertCutAtCurrentTime()
{
    double h = (trimOut_ - trimIn_) * 0.125;
    h = std::isnan(h) || h < 0.1 ? 0.1 : std::min(h, 0.5);
    const double s = std::max(trimIn_, currentTime_ - h);
    const double e = std::min(trimOut_, currentTime_ + h);
    if (!(s + shortestNewCut < e))
        return;
    QList<AudioCutRange> cuts = cuts_;
    cuts.append(AudioCutRange::make(s, e));
    setCuts(clampedMergedCuts(cuts));
}

void AudioTrimEditorModel::skipOverCut(const AudioCutRange& cut)
{
    const double target = std::min(cut.end + cutSkipPadding, trimOut_);
    if (target >= trimOut_) {
        engine_->pause();
        setPlaying(false);
        seek(trimIn_);
        return;
    }
    seek(target);
    if (isPlaying_)
        engine_->play();
}

void AudioTrimEditorModel::setInHere()
{
    setTrim(std::min(currentTime_, trimOut_ - shortestTrimSpan), trimOut_);
    setCuts(clampedMergedCuts(cuts_));
}

void AudioTrimEditorModel::setOutHere()
{
    setTrim(trimIn_, std::max(currentTime_, trimIn_ + shortestTrimSpan));
    setCuts(clampedMergedCuts(cuts_));
}

void AudioTrimEditorModel::removeCuts()
{
    setCuts({});
}

void AudioTrimEditorModel::reset()
{
    setTrim(0, duration_);
    setCuts({});
}

// ---------------------------------------------------------------- playback

void AudioTrimEditorModel::seek(double t)
{
    const double c = std::max(0.0, std::min(std::isnan(t) ? 0.0 : t, duration_));
    setCurrentTime(c);
    engine_->seek(c);
}

void AudioTrimEditorModel::togglePlayback()
{
    if (isPlaying_) {
        engine_->pause();
        setPlaying(false);
        return;
    }
    if (currentTime_ < trimIn_ || currentTime_ >= trimOut_)
        seek(trimIn_);
    else if (const auto cut = cutContaining(currentTime_))
        skipOverCut(*cut);
    engine_->play();
    setPlaying(true);
}

void AudioTrimEditorModel::tick()
{
    const double position = engine_->position();
    const double t = std::isfinite(position) ? position : 0;
    setCurrentTime(t);
    if (isPlaying_) {
        if (const auto cut = cutContaining(t)) {
            skipOverCut(*cut);
            return;
        }
    }
    if (t >= std::max(0.0, trimOut_ - stopBeforeOut) && isPlaying_) {
        engine_->pause();
        setPlaying(false);
        seek(trimIn_);
    }
}

double AudioTrimEditorModel::progress(double t) const
{
    if (duration_ <= 0)
        return 0;
    return std::max(0.0, std::min(t / duration_, 1.0));
}

void AudioTrimEditorModel::scrubToProgress(double p)
{
    if (duration_ <= 0)
        return;
    seek(std::clamp(p, 0.0, 1.0) * duration_);
}

// ---------------------------------------------------------------- timeline moves

void AudioTrimEditorModel::dragTrimIn(double t)
{
    setTrim(std::max(0.0, std::min(t, trimOut_ - shortestTrimSpan)), trimOut_);
    setCuts(clampedMergedCuts(cuts_));
    seek(trimIn_);
}

void AudioTrimEditorModel::dragTrimOut(double t)
{
    setTrim(trimIn_, std::max(trimIn_ + shortestTrimSpan, std::min(t, duration_)));
    setCuts(clampedMergedCuts(cuts_));
    seek(trimOut_);
}

void AudioTrimEditorModel::dragCut(const QUuid& id, double deltaSeconds)
{
    if (!cutDragOrigins_.contains(id)) {
        const qsizetype index = indexOfCut(id);
        if (index < 0)
            return;
        cutDragOrigins_.insert(id, cuts_[index]);
    }
    const double s = cutDragOrigins_.value(id).start + deltaSeconds;
    moveCut(id, s);
    seek(s);
}

void AudioTrimEditorModel::endCutDrag(const QUuid& id)
{
    cutDragOrigins_.remove(id);
    setCuts(clampedMergedCuts(cuts_));
}

void AudioTrimEditorModel::dragCutStart(const QUuid& id, double t)
{
    const qsizetype index = indexOfCut(id);
    if (index < 0)
        return;
    const double s = std::max(trimIn_, std::min(t, cuts_[index].end - shortestCutDragLength));
    moveCutStart(id, s);
    seek(s);
}

void AudioTrimEditorModel::dragCutEnd(const QUuid& id, double t)
{
    const qsizetype index = indexOfCut(id);
    if (index < 0)
        return;
    const double e = std::max(cuts_[index].start + shortestCutDragLength, std::min(t, trimOut_));
    moveCutEnd(id, e);
    seek(e);
}

void AudioTrimEditorModel::endCutEdgeDrag()
{
    setCuts(clampedMergedCuts(cuts_));
}

void AudioTrimEditorModel::moveCut(const QUuid& id, double start)
{
    const qsizetype index = indexOfCut(id);
    if (index < 0)
        return;
    QList<AudioCutRange> cuts = cuts_;
    AudioCutRange& cut = cuts[index];
    const double length = std::max(cut.end - cut.start, shortestCutDragLength);
    const double s = std::max(trimIn_, std::min(start, trimOut_ - length));
    cut.start = s;
    cut.end = s + length;
    setCuts(cuts);
}

void AudioTrimEditorModel::moveCutStart(const QUuid& id, double t)
{
    const qsizetype index = indexOfCut(id);
    if (index < 0)
        return;
    QList<AudioCutRange> cuts = cuts_;
    cuts[index].start = std::max(trimIn_, std::min(t, cuts[index].end - shortestCutDragLength));
    setCuts(cuts);
}

void AudioTrimEditorModel::moveCutEnd(const QUuid& id, double t)
{
    const qsizetype index = indexOfCut(id);
    if (index < 0)
        return;
    QList<AudioCutRange> cuts = cuts_;
    cuts[index].end = std::max(cuts[index].start + shortestCutDragLength, std::min(t, trimOut_));
    setCuts(cuts);
}

// ---------------------------------------------------------------- texts

QString AudioTrimEditorModel::formatTime(double seconds)
{
    if (!std::isfinite(seconds) || seconds < 0)
        return QStringLiteral("00:00.0");
    // Counted in whole tenths: 1.2 s is 12 tenths, even though 1.2 − 1 is 0.19999… in binary.
    const qint64 tenthsTotal = qint64(std::floor(seconds * 10 + 1e-6));
    const qint64 whole = tenthsTotal / 10;
    const qint64 tenths = tenthsTotal % 10;
    return QStringLiteral("%1:%2.%3")
        .arg(whole / 60, 2, 10, QLatin1Char('0'))
        .arg(whole % 60, 2, 10, QLatin1Char('0'))
        .arg(tenths);
}

QList<double> AudioTrimEditorModel::audioTickValues() const
{
    if (duration_ <= 0)
        return { 0.0 };
    QList<double> values;
    for (int i = 0; i <= 5; ++i)
        values.append(duration_ * i / 5);
    return values;
}

// ---------------------------------------------------------------- save

void AudioTrimEditorModel::exportTrimmedAudio()
{
    if (isExporting_)
        return;
    isExporting_ = true;
    exportMessage_ = L::t(QStringLiteral("오디오를 자르는 중..."), QStringLiteral("Trimming audio..."));
    emit exportChanged();
    engine_->pause();
    setPlaying(false);
    const QString source = audioPath_;
    const QList<MediaTimeRange> ranges = keepRanges();
    QPointer<AudioTrimEditorModel> self(this);
    auto save = workers_.save;
    auto outputPath = workers_.outputPath;
    workers_.runInBackground([self, save, outputPath, source, ranges] {
        // The file is finished even when the editor closes meanwhile; only the report is dropped.
        const Workers::SaveResult result = save(source, outputPath(source), ranges);
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self, result] {
            if (self)
                self->finishExport(result);
        });
    });
}

void AudioTrimEditorModel::finishExport(const Workers::SaveResult& result)
{
    AudioTrimExportAlert alert;
    if (result.path) {
        const QFileInfo saved(*result.path);
        exportMessage_ = L::t(QStringLiteral("저장됨: "), QStringLiteral("Saved: ")) + saved.fileName();
        alert.title = L::t(QStringLiteral("오디오 저장 완료"), QStringLiteral("Audio Saved"));
        alert.message = saved.fileName() + QLatin1Char('\n') + saved.absolutePath();
        alert.path = *result.path;
    } else {
        exportMessage_ = L::t(QStringLiteral("실패: "), QStringLiteral("Failed: ")) + result.errorDescription;
        alert.title = L::t(QStringLiteral("저장 실패"), QStringLiteral("Save Failed"));
        alert.message = result.errorDescription;
    }
    isExporting_ = false;
    exportAlert_ = alert;
    emit exportChanged();
    emit exportAlertChanged();
}

void AudioTrimEditorModel::dismissExportAlert()
{
    if (!exportAlert_)
        return;
    exportAlert_.reset();
    emit exportAlertChanged();
}

// ---------------------------------------------------------------- state

void AudioTrimEditorModel::setCurrentTime(double t)
{
    if (t == currentTime_)
        return;
    currentTime_ = t;
    emit currentTimeChanged();
}

void AudioTrimEditorModel::setPlaying(bool playing)
{
    if (playing)
        ticker_.start();
    else
        ticker_.stop();
    if (playing == isPlaying_)
        return;
    isPlaying_ = playing;
    emit isPlayingChanged();
}

void AudioTrimEditorModel::setCuts(QList<AudioCutRange> cuts)
{
    if (cuts == cuts_)
        return;
    cuts_ = std::move(cuts);
    emit cutsChanged();
}

void AudioTrimEditorModel::setTrim(double in, double out)
{
    if (in == trimIn_ && out == trimOut_)
        return;
    trimIn_ = in;
    trimOut_ = out;
    emit trimChanged();
}

qsizetype AudioTrimEditorModel::indexOfCut(const QUuid& id) const
{
    for (qsizetype i = 0; i < cuts_.size(); ++i) {
        if (cuts_[i].id == id)
            return i;
    }
    return -1;
}
