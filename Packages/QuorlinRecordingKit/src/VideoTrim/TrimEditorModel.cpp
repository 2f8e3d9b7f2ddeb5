#include <QuorlinRecordingKit/VideoTrim/TrimEditorModel.h>

#include <QuorlinRecordingKit/Trim/RecordingTrimSettingsProviding.h>
#include <QuorlinRecordingKit/Trim/StillFrameDecoder.h>
#include <QuorlinRecordingKit/VideoTrim/RecordingTrimmer.h>

#include <QuorlinCore/Localization/L.h>
#include <QuorlinPlatform/Media/MediaPlaybackEngine.h>

#include <QCoreApplication>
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
        const RecordingTrimmer::Result result
            = RecordingTrimmer::saveKeepRanges(source, output, ranges, &progress->fraction, &progress->cancelled);
        return Exporters::Result { result.path, result.error ? result.error->localizedDescription() : QString() };
    };
    exporters.exportGIF = [](const QString& source, const QString& output, const QList<MediaTimeRange>& ranges,
                              const GIFExporter::Options& options, Exporters::Progress* progress) {
        std::optional<RecordingTrimmer::TrimError> error;
        const auto composition = RecordingTrimmer::makeComposition(source, ranges, &error);
        if (!composition)
            return Exporters::Result { std::nullopt, error->localizedDescription() };
        const GIFExporter::Result result = GIFExporter::exportComposition(
            *composition, output, options, &progress->fraction, &progress->cancelled);
        return Exporters::Result { result.path, result.error ? result.error->localizedDescription() : QString() };
    };
    exporters.exportAutoZoom = [](const QString& source, const QString& output,
                                   const AutoZoomComposer::Options& options, const MediaTimeRange& range,
                                   Exporters::Progress* progress) {
        const AutoZoomComposer::Result result = AutoZoomComposer::exportVideo(
            source, output, options, range, &progress->fraction, &progress->cancelled);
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
    : CutEditorModel(videoPath, std::move(engine), tickMs, Ticking::whileShown, parent)
    , settings_(settings)
    , exporters_(std::move(exporters))
    , stills_(new StillFrameDecoder(videoPath, this))
{
    progressPoll_.setInterval(progressPollMs);
    connect(&progressPoll_, &QTimer::timeout, this, &TrimEditorModel::pollProgress);
    connect(this, &CutEditorModel::currentTimeChanged, this, &TrimEditorModel::showStillAtPlayhead);
    connect(this, &CutEditorModel::isPlayingChanged, this, &TrimEditorModel::showStillAtPlayhead);
    // A picture decoded for a pause that has ended since would hide the playing picture.
    connect(stills_, &StillFrameDecoder::frameDecoded, this, [this](double, const QImage& picture) {
        if (!isPlaying())
            engine_->showStill(picture);
    });
}

TrimEditorModel::~TrimEditorModel()
{
    // The export runs on with nobody to see its result: it stops instead.
    if (runningProgress_)
        runningProgress_->cancelled = true;
}

// ---------------------------------------------------------------- lifecycle

void TrimEditorModel::appear()
{
    engine_->load(videoPath());
    startTicking();
    shown_ = true;
    showStillAtPlayhead();
    autoZoomFactor_ = settings_.autoZoomFactor();
    autoZoomHoldSeconds_ = settings_.autoZoomHoldSeconds();
    autoZoomTransitionSeconds_ = settings_.autoZoomTransitionSeconds();
    autoZoomAvailable_ = AutoZoomComposer::hasSidecar(videoPath());
    autoZoomOn_ = autoZoomAvailable_ && settings_.autoZoomEnabled();
    emit optionsChanged();
}

void TrimEditorModel::showStillAtPlayhead()
{
    if (shown_ && !isPlaying())
        stills_->request(currentTime(), stillFrameBound);
}

QString TrimEditorModel::formatTime(double seconds)
{
    if (!std::isfinite(seconds) || seconds < 0)
        return QStringLiteral("00:00");
    return CutEditorModel::formatTime(seconds);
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
    exportProgress_ = runningProgress_->fraction.load();
    emit exportChanged();
}

double TrimEditorModel::progressBarValue() const
{
    return std::max(std::min(exportProgress_, 1.0), 0.03);
}

// ---------------------------------------------------------------- exports

void TrimEditorModel::startExport(const QString& message)
{
    exportProgress_ = 0;
    beginExport(message);
}

void TrimEditorModel::exportCutMP4()
{
    if (!canExport())
        return;
    startExport(L::t(QStringLiteral("자르는 중..."), QStringLiteral("Cutting...")));
    pausePlayback();
    if (autoZoomOn_ && cuts().isEmpty() && AutoZoomComposer::hasSidecar(videoPath())) {
        exportAutoZoomMP4();
        return;
    }
    const QString source = videoPath();
    const QString output = exporters_.cutOutputPath(source);
    const QList<MediaTimeRange> ranges = keepRanges();
    auto save = exporters_.saveKeepRanges;
    runExport([=](Exporters::Progress* progress) { return save(source, output, ranges, progress); }, {});
}

void TrimEditorModel::exportAutoZoomMP4()
{
    const QString source = videoPath();
    const QString output = exporters_.cutOutputPath(source);
    setExportMessage(L::t(QStringLiteral("자동 줌 적용 중..."), QStringLiteral("Applying auto zoom...")));
    const double start = trimIn() < 0 ? 0 : trimIn();
    const double end = trimOut() < trimIn() + shortestTrimSpan ? trimIn() + shortestTrimSpan : trimOut();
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
    startExport(L::t(QStringLiteral("GIF 변환 중..."), QStringLiteral("Converting to GIF...")));
    const QString source = videoPath();
    const QString output = exporters_.gifOutputPath(source);
    const QList<MediaTimeRange> ranges = keepRanges();
    GIFExporter::Options options;
    options.fps = int(gifFPS_);
    options.maxWidth = gifMaxWidth_;
    auto gif = exporters_.exportGIF;
    runExport([=](Exporters::Progress* progress) { return gif(source, output, ranges, options, progress); }, {});
}

void TrimEditorModel::cancelExport()
{
    if (!runningProgress_)
        return;
    runningProgress_->cancelled = true;
    runningProgress_.reset();
    progressPoll_.stop();
    exportProgress_ = 0;
    abandonExport(L::t(QStringLiteral("내보내기를 취소했습니다."), QStringLiteral("Export cancelled."),
        QStringLiteral("បានបោះបង់ការនាំចេញ។")));
}

void TrimEditorModel::runExport(Job job, const QString& failurePrefix)
{
    auto progress = std::make_shared<Exporters::Progress>();
    runningProgress_ = progress;
    progressPoll_.start();
    QPointer<TrimEditorModel> self(this);
    // The job holds only copies: a cancel or the editor's closing stops it (it removes what it
    // wrote), and its result is then dropped.
    exporters_.runInBackground([self, job = std::move(job), progress, failurePrefix] {
        const Exporters::Result result = job(progress.get());
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self, result, progress, failurePrefix] {
            if (!self || self->runningProgress_ != progress)
                return;
            self->progressPoll_.stop();
            self->runningProgress_.reset();
            if (result.path)
                self->exportProgress_ = 1;
            self->finishExport(result.path, failurePrefix + result.errorDescription,
                L::t(QStringLiteral("저장 완료"), QStringLiteral("Save Complete")));
        });
    });
}
