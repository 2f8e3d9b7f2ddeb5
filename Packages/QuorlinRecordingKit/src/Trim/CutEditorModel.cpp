#include <QuorlinRecordingKit/Trim/CutEditorModel.h>

#include <QuorlinRecordingKit/Trim/CutRanges.h>

#include <QuorlinCore/Localization/L.h>
#include <QuorlinPlatform/Media/MediaPlaybackEngine.h>

#include <QFileInfo>

#include <algorithm>
#include <cmath>

CutEditorModel::CutEditorModel(const QString& mediaPath, std::unique_ptr<MediaPlaybackEngine> engine, int tickMs,
    Ticking ticking, QObject* parent)
    : QObject(parent)
    , engine_(std::move(engine))
    , mediaPath_(mediaPath)
    , ticking_(ticking)
{
    ticker_.setInterval(tickMs);
    connect(&ticker_, &QTimer::timeout, this, &CutEditorModel::tick);
    connect(
        engine_.get(), &MediaPlaybackEngine::durationChanged, this, [this](double seconds) { setDuration(seconds); });
}

CutEditorModel::~CutEditorModel()
{
    ticker_.stop();
    engine_->pause();
}

// ---------------------------------------------------------------- lifecycle

void CutEditorModel::teardownPlayer()
{
    ticker_.stop();
    engine_->pause();
    setPlaying(false);
    pausedSeek_.reset();
}

void CutEditorModel::setDuration(double seconds)
{
    duration_ = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
    trimIn_ = 0;
    trimOut_ = duration_;
    emit durationChanged();
    emit trimChanged();
}

void CutEditorModel::setEdit(double trimIn, double trimOut, QList<CutRange> cuts)
{
    setTrim(trimIn, trimOut);
    setCuts(std::move(cuts));
}

// ---------------------------------------------------------------- cut rules

QList<CutRange> CutEditorModel::clampedMergedCuts(const QList<CutRange>& cuts, double trimIn, double trimOut)
{
    return CutRanges::clampedMerged(cuts, trimIn, trimOut);
}

QList<CutRange> CutEditorModel::clampedMergedCuts(const QList<CutRange>& cuts) const
{
    return clampedMergedCuts(cuts, trimIn_, trimOut_);
}

double CutEditorModel::cutDuration() const
{
    return CutRanges::totalLength(normalizedCuts());
}

double CutEditorModel::keepDuration() const
{
    return std::max(0.0, std::max(0.0, trimOut_ - trimIn_) - cutDuration());
}

QList<MediaTimeRange> CutEditorModel::keepRanges() const
{
    return CutRanges::keepRanges(normalizedCuts(), trimIn_, trimOut_, duration_);
}

std::optional<CutRange> CutEditorModel::cutContaining(double t) const
{
    return CutRanges::containing(normalizedCuts(), t, cutSkipPadding);
}

void CutEditorModel::insertCutAtCurrentTime()
{
    double h = (trimOut_ - trimIn_) * 0.125;
    h = std::isnan(h) || h < 0.1 ? 0.1 : std::min(h, 0.5);
    const double s = std::max(trimIn_, currentTime_ - h);
    const double e = std::min(trimOut_, currentTime_ + h);
    if (!(s + shortestNewCut < e))
        return;
    QList<CutRange> cuts = cuts_;
    cuts.append(CutRange::make(s, e));
    setCuts(clampedMergedCuts(cuts));
}

void CutEditorModel::moveCut(const QUuid& id, double start)
{
    const qsizetype index = indexOfCut(id);
    if (index < 0)
        return;
    QList<CutRange> cuts = cuts_;
    CutRange& cut = cuts[index];
    const double length = std::max(cut.end - cut.start, shortestCutLength);
    const double s = std::max(trimIn_, std::min(start, trimOut_ - length));
    cut.start = s;
    cut.end = s + length;
    setCuts(std::move(cuts));
}

void CutEditorModel::moveCutStart(const QUuid& id, double t)
{
    const qsizetype index = indexOfCut(id);
    if (index < 0)
        return;
    QList<CutRange> cuts = cuts_;
    cuts[index].start = std::max(trimIn_, std::min(t, cuts[index].end - shortestCutLength));
    setCuts(std::move(cuts));
}

void CutEditorModel::moveCutEnd(const QUuid& id, double t)
{
    const qsizetype index = indexOfCut(id);
    if (index < 0)
        return;
    QList<CutRange> cuts = cuts_;
    cuts[index].end = std::max(cuts[index].start + shortestCutLength, std::min(t, trimOut_));
    setCuts(std::move(cuts));
}

// ---------------------------------------------------------------- edit actions

void CutEditorModel::setInHere()
{
    setTrim(std::min(currentTime_, trimOut_ - shortestTrimSpan), trimOut_);
    setCuts(clampedMergedCuts(cuts_));
}

void CutEditorModel::setOutHere()
{
    setTrim(trimIn_, std::max(currentTime_, trimIn_ + shortestTrimSpan));
    setCuts(clampedMergedCuts(cuts_));
}

void CutEditorModel::removeCuts()
{
    setCuts({});
}

void CutEditorModel::reset()
{
    setTrim(0, duration_);
    setCuts({});
}

// ---------------------------------------------------------------- playback

void CutEditorModel::seek(double t)
{
    const double c = std::max(0.0, std::min(std::isnan(t) ? 0.0 : t, duration_));
    setCurrentTime(c);
    engine_->seek(c);
    if (!isPlaying_)
        pausedSeek_ = c;
}

void CutEditorModel::togglePlayback()
{
    if (isPlaying_ || engine_->isPlaying()) {
        pauseWhereHeard();
        return;
    }
    if (currentTime_ < trimIn_ || currentTime_ >= trimOut_) {
        seek(trimIn_);
    } else if (const auto cut = cutContaining(currentTime_)) {
        skipOverCut(*cut);
    } else if (pausedSeek_ && !(std::abs(engine_->position() - *pausedSeek_) <= seekLandingTolerance)) {
        // The engine is not where the playhead was put: the seek is asked again, so that playback
        // starts at the playhead.
        engine_->seek(*pausedSeek_);
    }
    pausedSeek_.reset();
    engine_->play();
    setPlaying(true);
}

void CutEditorModel::skipOverCut(const CutRange& cut)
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

void CutEditorModel::tick()
{
    // Paused, the playhead is where the last seek put it. The engine shows a seek only once it
    // has landed (a media framework's position stays where it was until then, seconds later on a
    // busy machine): taking its reading meanwhile put the playhead back where a drag began.
    if (!isPlaying_ && pausedSeek_) {
        setCurrentTime(*pausedSeek_);
        return;
    }
    const double position = engine_->position();
    const double t = std::isfinite(position) ? position : 0;
    setCurrentTime(t);
    if (!isPlaying_)
        return;
    if (const auto cut = cutContaining(t)) {
        skipOverCut(*cut);
    } else if (t >= std::max(0.0, trimOut_ - stopBeforeOut)) {
        engine_->pause();
        setPlaying(false);
        seek(trimIn_);
    }
}

QString CutEditorModel::formatTime(double seconds)
{
    if (!std::isfinite(seconds) || seconds < 0)
        return QStringLiteral("00:00.0");
    // Tenths counted on the whole value: 1.2 is twelve tenths, not 1 + 0.19999… × 10.
    const qint64 tenths = qint64(std::floor(seconds * 10 + 1e-6));
    const qint64 whole = tenths / 10;
    return QString::asprintf("%02lld:%02lld.%lld", whole / 60, whole % 60, tenths % 10);
}

// ---------------------------------------------------------------- timeline gestures

void CutEditorModel::clickTrack(double t)
{
    seek(std::max(std::min(t, duration_), 0.0));
}

void CutEditorModel::dragPlayhead(double t)
{
    seek(std::max(std::min(t, duration_), 0.0));
}

void CutEditorModel::dragTrimIn(double t)
{
    setTrim(std::max(0.0, std::min(t, trimOut_ - shortestTrimSpan)), trimOut_);
    setCuts(clampedMergedCuts(cuts_));
    seek(trimIn_);
}

void CutEditorModel::dragTrimOut(double t)
{
    setTrim(trimIn_, std::max(trimIn_ + shortestTrimSpan, std::min(t, duration_)));
    setCuts(clampedMergedCuts(cuts_));
    seek(trimOut_);
}

void CutEditorModel::dragCut(const QUuid& id, double deltaSeconds)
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

void CutEditorModel::endCutDrag(const QUuid& id)
{
    cutDragOrigins_.remove(id);
    setCuts(clampedMergedCuts(cuts_));
}

void CutEditorModel::dragCutStart(const QUuid& id, double t)
{
    const qsizetype index = indexOfCut(id);
    if (index < 0)
        return;
    const double s = std::max(trimIn_, std::min(t, cuts_[index].end - shortestCutLength));
    moveCutStart(id, s);
    seek(s);
}

void CutEditorModel::dragCutEnd(const QUuid& id, double t)
{
    const qsizetype index = indexOfCut(id);
    if (index < 0)
        return;
    const double e = std::max(cuts_[index].start + shortestCutLength, std::min(t, trimOut_));
    moveCutEnd(id, e);
    seek(e);
}

void CutEditorModel::endCutEdgeDrag()
{
    setCuts(clampedMergedCuts(cuts_));
}

// ---------------------------------------------------------------- export state

void CutEditorModel::pausePlayback()
{
    pauseWhereHeard();
}

void CutEditorModel::pauseWhereHeard()
{
    engine_->pause();
    setPlaying(false);
    if (ticking_ != Ticking::whilePlaying)
        return;
    // The playhead stops where the sound did, and the next play starts there. Ticking only while
    // playing, it would keep its last reading from before the pause (late by as long as the
    // interface was busy: most of a second on a busy machine), while the engine went on to where
    // the sound stopped, and the next play sounded from a place the playhead did not show.
    const double heard = engine_->position();
    if (std::isfinite(heard))
        seek(heard);
}

void CutEditorModel::beginExport(const QString& message)
{
    isExporting_ = true;
    exportMessage_ = message;
    emit exportChanged();
}

void CutEditorModel::setExportMessage(const QString& message)
{
    exportMessage_ = message;
    emit exportChanged();
}

void CutEditorModel::abandonExport(const QString& message)
{
    isExporting_ = false;
    exportMessage_ = message;
    emit exportChanged();
}

void CutEditorModel::finishExport(
    const std::optional<QString>& path, const QString& error, const QString& savedTitle)
{
    TrimExportAlert alert;
    if (path) {
        const QFileInfo saved(*path);
        exportMessage_ = L::t(QStringLiteral("저장됨: "), QStringLiteral("Saved: ")) + saved.fileName();
        alert.title = savedTitle;
        alert.message = saved.fileName() + QLatin1Char('\n') + saved.absolutePath();
        alert.path = *path;
    } else {
        exportMessage_ = L::t(QStringLiteral("실패: "), QStringLiteral("Failed: ")) + error;
        alert.title = L::t(QStringLiteral("저장 실패"), QStringLiteral("Save Failed"));
        alert.message = error;
    }
    isExporting_ = false;
    exportAlert_ = alert;
    emit exportChanged();
    emit exportAlertChanged();
    if (path)
        emit exported(*path);
}

void CutEditorModel::dismissExportAlert()
{
    if (!exportAlert_)
        return;
    exportAlert_.reset();
    emit exportAlertChanged();
}

void CutEditorModel::dismissExportAlert(const QUuid& id)
{
    if (exportAlert_ && exportAlert_->id == id)
        dismissExportAlert();
}

// ---------------------------------------------------------------- state

void CutEditorModel::setCurrentTime(double t)
{
    if (t == currentTime_)
        return;
    currentTime_ = t;
    emit currentTimeChanged();
}

void CutEditorModel::setPlaying(bool playing)
{
    if (ticking_ == Ticking::whilePlaying) {
        if (playing)
            ticker_.start();
        else
            ticker_.stop();
    }
    if (playing == isPlaying_)
        return;
    isPlaying_ = playing;
    emit isPlayingChanged();
}

void CutEditorModel::setCuts(QList<CutRange> cuts)
{
    if (cuts == cuts_)
        return;
    cuts_ = std::move(cuts);
    emit cutsChanged();
}

void CutEditorModel::setTrim(double in, double out)
{
    if (in == trimIn_ && out == trimOut_)
        return;
    trimIn_ = in;
    trimOut_ = out;
    emit trimChanged();
}

qsizetype CutEditorModel::indexOfCut(const QUuid& id) const
{
    for (qsizetype i = 0; i < cuts_.size(); ++i) {
        if (cuts_[i].id == id)
            return i;
    }
    return -1;
}
