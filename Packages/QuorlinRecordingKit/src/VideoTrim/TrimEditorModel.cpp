#include <QuorlinRecordingKit/VideoTrim/TrimEditorModel.h>

#include <QuorlinRecordingKit/Trim/CutRanges.h>
#include <QuorlinRecordingKit/Trim/RecordingTrimSettingsProviding.h>
#include <QuorlinRecordingKit/VideoTrim/RecordingTrimmer.h>

#include <QuorlinCore/Localization/L.h>
#include <QuorlinPlatform/Media/MediaPlaybackEngine.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>
#include <cmath>

TrimEditorModel::Exporters TrimEditorModel::defaultExporters()
{
    Exporters exporters;
    exporters.cutOutputPath = [](const QString& source) { return RecordingTrimmer::defaultTrimOutputURL(source); };
    exporters.gifOutputPath = [](const QString& source) { return GIFExporter::defaultOutputURL(source); };
    exporters.saveKeepRanges = [](const QString& source, const QString& output, const QList<MediaTimeRange>& ranges,
                                   Exporters::Progress* progress) {
        const RecordingTrimmer::Result result = RecordingTrimmer::saveKeepRanges(source, output, ranges, progress);
        return Exporters::Result { result.path, result.error ? result.error->localizedDescription() : QString() };
    };
    exporters.exportGIF = [](const QString& source, const QString& output, const QList<MediaTimeRange>& ranges,
                              const GIFExporter::Options& options, Exporters::Progress* progress) {
        std::optional<RecordingTrimmer::TrimError> error;
        const auto composition = RecordingTrimmer::makeComposition(source, ranges, &error);
        if (!composition)
            return Exporters::Result { std::nullopt, error->localizedDescription() };
        const GIFExporter::Result result = GIFExporter::exportComposition(*composition, output, options, progress);
        return Exporters::Result { result.path, result.error ? result.error->localizedDescription() : QString() };
    };
    exporters.exportAutoZoom = [](const QString& source, const QString& output,
                                   const AutoZoomComposer::Options& options, const MediaTimeRange& range,
                                   Exporters::Progress* progress) {
        const AutoZoomComposer::Result result = AutoZoomComposer::exportVideo(source, output, options, range, progress);
        return Exporters::Result { result.path, result.error ? result.error->localizedDescription() : QString() };
    };
    exporters.runInBackground = [](std::function<void()> job) { QThreadPool::globalInstance()->start(std::move(job)); };
    return exporters;
}

TrimEditorModel::TrimEditorModel(const QString& videoPath, RecordingTrimSettingsProviding& settings,
    std::unique_ptr<MediaPlaybackEngine> engine, QObject* parent)
    : TrimEditorModel(videoPath, settings, std::move(engine), defaultExporters(), parent)
{
}

TrimEditorModel::TrimEditorModel(const QString& videoPath, RecordingTrimSettingsProviding& settings,
    std::unique_ptr<MediaPlaybackEngine> engine, Exporters exporters, QObject* parent)
    : QObject(parent)
    , videoPath_(videoPath)
    , settings_(settings)
    , engine_(std::move(engine))
    , exporters_(std::move(exporters))
{
    ticker_.setInterval(tickMs);
    connect(&ticker_, &QTimer::timeout, this, &TrimEditorModel::tick);
    progressPoll_.setInterval(progressPollMs);
    connect(&progressPoll_, &QTimer::timeout, this, &TrimEditorModel::pollProgress);
    connect(
        engine_.get(), &MediaPlaybackEngine::durationChanged, this, [this](double seconds) { setDuration(seconds); });
}

TrimEditorModel::~TrimEditorModel()
{
    ticker_.stop();
    engine_->pause();
}

// ---------------------------------------------------------------- lifecycle

void TrimEditorModel::appear()
{
    engine_->load(videoPath_);
    ticker_.start();
    autoZoomFactor_ = settings_.autoZoomFactor();
    autoZoomHoldSeconds_ = settings_.autoZoomHoldSeconds();
    autoZoomTransitionSeconds_ = settings_.autoZoomTransitionSeconds();
    autoZoomAvailable_ = AutoZoomComposer::hasSidecar(videoPath_);
    autoZoomOn_ = autoZoomAvailable_ && settings_.autoZoomEnabled();
    emit optionsChanged();
}

void TrimEditorModel::teardownPlayer()
{
    ticker_.stop();
    engine_->pause();
    setPlaying(false);
}

void TrimEditorModel::setDuration(double seconds)
{
    duration_ = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
    trimIn_ = 0;
    trimOut_ = duration_;
    emit durationChanged();
    emit trimChanged();
}

void TrimEditorModel::setEdit(double trimIn, double trimOut, QList<RecordingCutRange> cuts)
{
    setTrim(trimIn, trimOut);
    setCuts(std::move(cuts));
}

// ---------------------------------------------------------------- cut list

QList<RecordingCutRange> TrimEditorModel::clampedMergedCuts(const QList<RecordingCutRange>& cuts) const
{
    return CutRanges::clampedMerged(cuts, trimIn_, trimOut_);
}

double TrimEditorModel::cutDuration() const
{
    return CutRanges::totalLength(clampedMergedCuts(cuts_));
}

double TrimEditorModel::keepDuration() const
{
    return std::max(0.0, std::max(0.0, trimOut_ - trimIn_) - cutDuration());
}

QList<MediaTimeRange> TrimEditorModel::keepRanges() const
{
    return CutRanges::keepRanges(clampedMergedCuts(cuts_), trimIn_, trimOut_, duration_);
}

std::optional<RecordingCutRange> TrimEditorModel::cutContaining(double t) const
{
    return CutRanges::containing(clampedMergedCuts(cuts_), t, cutSkipPadding);
}

void TrimEditorModel::insertCutAtCurrentTime()
{
    double h = (trimOut_ - trimIn_) * 0.125;
    h = std::isnan(h) || h < 0.1 ? 0.1 : std::min(h, 0.5);
    const double s = std::max(trimIn_, currentTime_ - h);
    const double e = std::min(currentTime_ + h, trimOut_);
    if (!(s + shortestNewCut < e))
        return;
    QList<RecordingCutRange> cuts = cuts_;
    cuts.append(RecordingCutRange::make(s, e));
    setCuts(clampedMergedCuts(cuts));
}

qsizetype TrimEditorModel::indexOfCut(const QUuid& id) const
{
    for (qsizetype i = 0; i < cuts_.size(); ++i) {
        if (cuts_[i].id == id)
            return i;
    }
    return -1;
}

void TrimEditorModel::moveCut(const QUuid& id, double start)
{
    const qsizetype index = indexOfCut(id);
    if (index < 0)
        return;
    QList<RecordingCutRange> cuts = cuts_;
    const double length = std::max(cuts[index].end - cuts[index].start, shortestCutLength);
    const double s = std::max(trimIn_, std::min(start, trimOut_ - length));
    cuts[index].start = s;
    cuts[index].end = s + length;
    setCuts(std::move(cuts));
}

void TrimEditorModel::moveCutStart(const QUuid& id, double t)
{
    const qsizetype index = indexOfCut(id);
    if (index < 0)
        return;
    QList<RecordingCutRange> cuts = cuts_;
    cuts[index].start = std::max(trimIn_, std::min(t, cuts[index].end - shortestCutLength));
    setCuts(std::move(cuts));
}

void TrimEditorModel::moveCutEnd(const QUuid& id, double t)
{
    const qsizetype index = indexOfCut(id);
    if (index < 0)
        return;
    QList<RecordingCutRange> cuts = cuts_;
    cuts[index].end = std::max(cuts[index].start + shortestCutLength, std::min(t, trimOut_));
    setCuts(std::move(cuts));
}

// ---------------------------------------------------------------- edit actions

void TrimEditorModel::setInHere()
{
    setTrim(trimOut_ - shortestTrimSpan < currentTime_ ? trimOut_ - shortestTrimSpan : currentTime_, trimOut_);
    setCuts(clampedMergedCuts(cuts_));
}

void TrimEditorModel::setOutHere()
{
    setTrim(trimIn_, currentTime_ <= trimIn_ + shortestTrimSpan ? trimIn_ + shortestTrimSpan : currentTime_);
    setCuts(clampedMergedCuts(cuts_));
}

void TrimEditorModel::removeCuts()
{
    setCuts({});
}

void TrimEditorModel::reset()
{
    setTrim(0, duration_);
    setCuts({});
}

// ---------------------------------------------------------------- playback

void TrimEditorModel::seek(double t)
{
    const double c = std::max(0.0, std::min(std::isnan(t) ? 0.0 : t, duration_));
    setCurrentTime(c);
    engine_->seek(c);
}

void TrimEditorModel::togglePlayback()
{
    if (isPlaying_ || engine_->isPlaying()) {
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

void TrimEditorModel::skipOverCut(const RecordingCutRange& cut)
{
    const double target = std::min(cut.end + cutSkipPadding, trimOut_);
    if (target < trimOut_) {
        seek(target);
        engine_->play();
        return;
    }
    engine_->pause();
    setPlaying(false);
    seek(trimIn_);
}

void TrimEditorModel::tick()
{
    const double position = engine_->position();
    const double t = std::isfinite(position) ? position : 0;
    setCurrentTime(t);
    if (!engine_->isPlaying())
        return;
    if (const auto cut = cutContaining(t)) {
        skipOverCut(*cut);
    } else if (t >= std::max(0.0, trimOut_ - stopBeforeOut)) {
        engine_->pause();
        setPlaying(false);
        seek(trimIn_);
    }
}

QString TrimEditorModel::formatTime(double seconds)
{
    if (!std::isfinite(seconds) || seconds < 0)
        return QStringLiteral("00:00");
    // Tenths counted on the whole value: 1.2 is twelve tenths, not 1 + 0.19999… × 10.
    const qint64 tenths = qint64(std::floor(seconds * 10 + 1e-6));
    const qint64 whole = tenths / 10;
    return QString::asprintf("%02lld:%02lld.%lld", whole / 60, whole % 60, tenths % 10);
}

// ---------------------------------------------------------------- timeline gestures

void TrimEditorModel::clickTrack(double t)
{
    seek(std::max(std::min(t, duration_), 0.0));
}

void TrimEditorModel::dragTrimIn(double t)
{
    setTrim(std::max(std::min(t, trimOut_ - shortestTrimSpan), 0.0), trimOut_);
    setCuts(clampedMergedCuts(cuts_));
    seek(trimIn_);
}

void TrimEditorModel::dragTrimOut(double t)
{
    setTrim(trimIn_, std::max(std::min(t, duration_), trimIn_ + shortestTrimSpan));
    setCuts(clampedMergedCuts(cuts_));
    seek(trimOut_);
}

void TrimEditorModel::dragCut(const QUuid& id, double deltaSeconds)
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

void TrimEditorModel::endCutDrag(const QUuid& id)
{
    cutDragOrigins_.remove(id);
    setCuts(clampedMergedCuts(cuts_));
}

void TrimEditorModel::dragCutStart(const QUuid& id, double t)
{
    const qsizetype index = indexOfCut(id);
    if (index < 0)
        return;
    const double s = std::max(std::min(t, cuts_[index].end - shortestCutLength), trimIn_);
    moveCutStart(id, s);
    seek(s);
}

void TrimEditorModel::dragCutEnd(const QUuid& id, double t)
{
    const qsizetype index = indexOfCut(id);
    if (index < 0)
        return;
    const double e = std::max(std::min(t, trimOut_), cuts_[index].start + shortestCutLength);
    moveCutEnd(id, e);
    seek(e);
}

void TrimEditorModel::endCutEdgeDrag()
{
    setCuts(clampedMergedCuts(cuts_));
}

void TrimEditorModel::dragPlayhead(double t)
{
    seek(std::max(std::min(t, duration_), 0.0));
}

// ---------------------------------------------------------------- inspector

void TrimEditorModel::setGifFPS(double fps)
{
    gifFPS_ = std::clamp(fps, 5.0, 30.0);
    emit optionsChanged();
}

void TrimEditorModel::setGifMaxWidth(double width)
{
    gifMaxWidth_ = std::clamp(width, 320.0, 1920.0);
    emit optionsChanged();
}

void TrimEditorModel::setAutoZoomOn(bool on)
{
    autoZoomOn_ = on;
    settings_.setAutoZoomEnabled(on);
    emit optionsChanged();
}

void TrimEditorModel::setAutoZoomFactor(double factor)
{
    // Steps of 0.1 stay on the tenths (1.8 + 0.1 is 1.9, not 1.9000000000000001).
    autoZoomFactor_ = std::clamp(std::round(factor * 10) / 10, 1.2, 3.0);
    settings_.setAutoZoomFactor(autoZoomFactor_);
    emit optionsChanged();
}

void TrimEditorModel::setAutoZoomHoldSeconds(double seconds)
{
    autoZoomHoldSeconds_ = std::clamp(std::round(seconds * 10) / 10, 0.5, 4.0);
    settings_.setAutoZoomHoldSeconds(autoZoomHoldSeconds_);
    emit optionsChanged();
}

QString TrimEditorModel::progressText() const
{
    return QStringLiteral("%1%").arg(qint64(std::clamp(exportProgress_, 0.0, 1.0) * 100));
}

void TrimEditorModel::pollProgress()
{
    if (!runningProgress_)
        return;
    exportProgress_ = runningProgress_->load();
    emit exportChanged();
}

double TrimEditorModel::progressBarValue() const
{
    return std::max(std::min(exportProgress_, 1.0), 0.03);
}

// ---------------------------------------------------------------- exports

void TrimEditorModel::beginExport(const QString& message)
{
    isExporting_ = true;
    exportMessage_ = message;
    exportProgress_ = 0;
    emit exportChanged();
}

void TrimEditorModel::exportCutMP4()
{
    if (!canExport())
        return;
    beginExport(L::t(QStringLiteral("자르는 중..."), QStringLiteral("Cutting...")));
    engine_->pause();
    setPlaying(false);
    if (autoZoomOn_ && cuts_.isEmpty() && AutoZoomComposer::hasSidecar(videoPath_)) {
        exportAutoZoomMP4();
        return;
    }
    const QString source = videoPath_;
    const QString output = exporters_.cutOutputPath(source);
    const QList<MediaTimeRange> ranges = keepRanges();
    auto save = exporters_.saveKeepRanges;
    runExport([=](Exporters::Progress* progress) { return save(source, output, ranges, progress); }, {});
}

void TrimEditorModel::exportAutoZoomMP4()
{
    const QString source = videoPath_;
    const QString output = exporters_.cutOutputPath(source);
    exportMessage_ = L::t(QStringLiteral("자동 줌 적용 중..."), QStringLiteral("Applying auto zoom..."));
    emit exportChanged();
    const double start = trimIn_ < 0 ? 0 : trimIn_;
    const double end = trimOut_ < trimIn_ + shortestTrimSpan ? trimIn_ + shortestTrimSpan : trimOut_;
    const MediaTimeRange range = MediaTimeRange::fromSeconds(start, end);
    const AutoZoomComposer::Options options { autoZoomFactor_, autoZoomHoldSeconds_, autoZoomTransitionSeconds_ };
    auto zoom = exporters_.exportAutoZoom;
    runExport([=](Exporters::Progress* progress) { return zoom(source, output, options, range, progress); },
        L::t(QStringLiteral("자동 줌 실패: "), QStringLiteral("Auto zoom failed: ")));
}

void TrimEditorModel::exportGIF()
{
    if (!canExport())
        return;
    beginExport(L::t(QStringLiteral("GIF 변환 중..."), QStringLiteral("Converting to GIF...")));
    const QString source = videoPath_;
    const QString output = exporters_.gifOutputPath(source);
    const QList<MediaTimeRange> ranges = keepRanges();
    GIFExporter::Options options;
    options.fps = int(gifFPS_);
    options.maxWidth = gifMaxWidth_;
    auto gif = exporters_.exportGIF;
    runExport([=](Exporters::Progress* progress) { return gif(source, output, ranges, options, progress); }, {});
}

void TrimEditorModel::runExport(Job job, const QString& failurePrefix)
{
    auto progress = std::make_shared<Exporters::Progress>(0.0);
    runningProgress_ = progress;
    progressPoll_.start();
    QPointer<TrimEditorModel> self(this);
    // The job holds only copies: closing the editor lets it finish and write its file, and the
    // result is then dropped.
    exporters_.runInBackground([self, job = std::move(job), progress, failurePrefix] {
        const Exporters::Result result = job(progress.get());
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self, result, progress, failurePrefix] {
            if (!self || self->runningProgress_ != progress)
                return;
            self->progressPoll_.stop();
            self->runningProgress_.reset();
            if (result.path)
                self->finishExportSuccess(*result.path);
            else
                self->finishExportFailure(failurePrefix + result.errorDescription);
        });
    });
}

void TrimEditorModel::finishExportSuccess(const QString& path)
{
    const QFileInfo file(path);
    exportProgress_ = 1;
    exportMessage_ = L::t(QStringLiteral("저장됨: "), QStringLiteral("Saved: ")) + file.fileName();
    isExporting_ = false;
    TrimExportAlert alert;
    alert.title = L::t(QStringLiteral("저장 완료"), QStringLiteral("Save Complete"));
    alert.message = file.fileName() + QLatin1Char('\n') + QDir::toNativeSeparators(file.absolutePath());
    alert.url = path;
    exportAlert_ = alert;
    emit exportChanged();
    emit exportAlertChanged();
}

void TrimEditorModel::finishExportFailure(const QString& message)
{
    exportMessage_ = L::t(QStringLiteral("실패: "), QStringLiteral("Failed: ")) + message;
    isExporting_ = false;
    TrimExportAlert alert;
    alert.title = L::t(QStringLiteral("저장 실패"), QStringLiteral("Save Failed"));
    alert.message = message;
    exportAlert_ = alert;
    emit exportChanged();
    emit exportAlertChanged();
}

void TrimEditorModel::dismissExportAlert()
{
    if (!exportAlert_)
        return;
    exportAlert_.reset();
    emit exportAlertChanged();
}

// ---------------------------------------------------------------- state

void TrimEditorModel::setCurrentTime(double t)
{
    if (currentTime_ == t)
        return;
    currentTime_ = t;
    emit currentTimeChanged();
}

void TrimEditorModel::setPlaying(bool playing)
{
    if (isPlaying_ == playing)
        return;
    isPlaying_ = playing;
    emit isPlayingChanged();
}

void TrimEditorModel::setCuts(QList<RecordingCutRange> cuts)
{
    if (cuts_ == cuts)
        return;
    cuts_ = std::move(cuts);
    emit cutsChanged();
}

void TrimEditorModel::setTrim(double in, double out)
{
    trimIn_ = in;
    trimOut_ = out;
    emit trimChanged();
}
