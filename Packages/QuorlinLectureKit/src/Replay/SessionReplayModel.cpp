#include "Replay/SessionReplayModel.h"

#include "Library/SessionLibrary.h"
#include "Replay/ReplayDeckParts.h"
#include "Sessions/LectureSessionFileNames.h"
#include "Sessions/SessionDeckParts.h"
#include "Sessions/SessionFileReading.h"
#include "Slides/SlideDeckKind.h"
#include "Slides/SlideDeckLoader.h"

#include <QuorlinCore/Foundation/ApplicationThreadPool.h>
#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinPlatform/Media/DecodedAudioPlaybackEngine.h>
#include <QuorlinPlatform/Media/MediaPlaybackEngine.h>

#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPromise>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

SessionReplayModel::SessionReplayModel(QObject* parent, PlayerFactory playerFactory)
    : QObject(parent)
    , playerFactory_(std::move(playerFactory))
{
    if (!playerFactory_)
        playerFactory_ = [] { return DecodedAudioPlaybackEngine::create(); };
    playbackTimer_ = new QTimer(this);
    playbackTimer_->setTimerType(Qt::PreciseTimer);
    playbackTimer_->setInterval(static_cast<int>(std::lround(tickInterval * 1000)));
    connect(playbackTimer_, &QTimer::timeout, this, &SessionReplayModel::tick);
    scrubBurstTimer_ = new QTimer(this);
    scrubBurstTimer_->setSingleShot(true);
    scrubBurstTimer_->setTimerType(Qt::PreciseTimer);
    scrubBurstTimer_->setInterval(static_cast<int>(std::lround(scrubBurstSeconds * 1000)));
    connect(scrubBurstTimer_, &QTimer::timeout, this, &SessionReplayModel::endScrubBurst);
}

SessionReplayModel::~SessionReplayModel()
{
    playbackTimer_->stop();
    scrubBurstTimer_->stop();
    if (audioPlayer_)
        audioPlayer_->pause();
}

// MARK: Loading

bool SessionReplayModel::isOpenableDeckPath(const QString& path)
{
    if (path.isEmpty() || path.contains(QChar(0)))
        return false;
    const QFileInfo info(path);
    if (!info.isAbsolute() || !info.isFile())
        return false;
    return SlideDeckKinds::fromExtension(info.suffix().toLower()).has_value();
}

void SessionReplayModel::clearLoadedSession()
{
    emit objectWillChange();
    session_.reset();
    shownPageIndex_ = {};
    sessionFileName_.reset();
    sessionURL_.reset();
    audioURL_.reset();
    transcript_.reset();
    const bool hadRefused = !refusedSidecars_.isEmpty();
    refusedSidecars_.clear();
    ++deckGeneration_;
    if (pendingDeck_)
        pendingDeck_.release()->deleteLater();
    deckParts_.reset();
    setDeck(nullptr);
    setCurrentTime(0);
    emit sessionChanged();
    emit audioURLChanged();
    if (hadRefused)
        emit refusedSidecarsChanged();
    emit transcriptChanged();
}

struct SessionReplayModel::PreparedSession {
    QUrl url;
    QString path;
    std::optional<LectureSession> session;
    std::optional<QString> audioPath;
    std::optional<SessionTranscriber::Transcript> transcript;
    QList<SessionFiles::RefusedSidecar> refusedSidecars;
    SessionReadFailure failure;
};

namespace {

// What a background load hands to the GUI thread: first (when the file names one) the deck to
// open while the events are decoded, then the decoded session.
struct BackgroundLoadStep {
    std::optional<QString> deckHint;
    std::shared_ptr<SessionReplayModel::PreparedSession> prepared;
};

// Only a PDF is opened ahead: no converter runs on a path the decoded file may not name.
std::optional<QString> openableDeckHint(const std::optional<QByteArray>& bytes)
{
    std::optional<QString> hint = bytes ? SessionFileReading::statedDeckPath(*bytes) : std::nullopt;
    if (hint
        && (!hint->endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)
            || !SessionReplayModel::isOpenableDeckPath(*hint)))
        hint.reset();
    return hint;
}

// Session files are decoded two at a time at most: a run of quick switches queues the older
// loads, which are skipped once superseded, instead of holding several large files in memory.
QThreadPool* sessionLoadPool()
{
    static QPointer<QThreadPool> pool;
    return applicationThreadPool(pool, 2);
}

} // namespace

bool SessionReplayModel::waitForBackgroundReads(int timeoutMs)
{
    return sessionLoadPool()->waitForDone(timeoutMs);
}

// Runs on any thread: files and plain values only.
SessionReplayModel::PreparedSession SessionReplayModel::prepare(const QUrl& url)
{
    PreparedSession prepared;
    prepared.url = url;
    prepared.path = url.toLocalFile();
    prepared.session = SessionFileReading::read(prepared.path, prepared.failure);
    if (!prepared.session)
        return prepared;
    // Audio: only the session's own file (SessionFiles), when it exists.
    prepared.audioPath = prepared.session->audioPath(prepared.path, true);
    prepared.refusedSidecars = prepared.session->refusedSidecars(prepared.path);
    prepared.transcript = SessionTranscriber::load(prepared.path);
    return prepared;
}

void SessionReplayModel::beginLoad()
{
    // A new session never inherits a running clock or a pending burst.
    pause();
    scrubBurstTimer_->stop();
    dropPlayer();
}

void SessionReplayModel::cancelBackgroundLoad()
{
    ++loadGeneration_;
    if (auto* watcher = static_cast<QFutureWatcher<BackgroundLoadStep>*>(loadWatcher_.data())) {
        watcher->disconnect(this);
        watcher->cancel();
        watcher->deleteLater();
    }
    loadWatcher_ = nullptr;
    loadingDeckHint_.reset();
    if (!loadingURL_)
        return;
    emit objectWillChange();
    loadingURL_.reset();
    emit loadingChanged();
}

void SessionReplayModel::startHintedDeck(const QString& path)
{
    ++deckGeneration_;
    if (pendingDeck_)
        pendingDeck_.release()->deleteLater();
    setDeck(nullptr);
    startDeckLoad(QUrl::fromLocalFile(path), std::nullopt);
}

void SessionReplayModel::load(const QUrl& url)
{
    cancelBackgroundLoad();
    beginLoad();
    const QString path = url.toLocalFile();
    // The deck opens on its worker threads while the events are decoded here: its path is read
    // ahead from the file's end, and the decoded session confirms it (or the load starts over).
    const std::optional<QString> hintedDeck
        = openableDeckHint(path.isEmpty() ? std::nullopt : SessionFileReading::readEnd(path));
    if (hintedDeck)
        startHintedDeck(*hintedDeck);
    publish(prepare(url), hintedDeck);
}

void SessionReplayModel::unload()
{
    cancelBackgroundLoad();
    beginLoad();
    clearLoadedSession();
}

void SessionReplayModel::loadInBackground(const QUrl& url)
{
    cancelBackgroundLoad();
    beginLoad();
    // The shown session goes at once: its ink is never drawn over the new deck, and no command
    // (transcribe, split, bookmark edits) acts on it while the new one loads.
    clearLoadedSession();
    emit objectWillChange();
    loadingURL_ = url;
    const quint64 generation = loadGeneration_;
    auto* watcher = new QFutureWatcher<BackgroundLoadStep>(this);
    loadWatcher_ = watcher;
    connect(watcher, &QFutureWatcherBase::resultReadyAt, this, [this, watcher, generation](int index) {
        if (generation != loadGeneration_ || loadWatcher_ != watcher)
            return; // superseded by a later load
        const BackgroundLoadStep step = watcher->resultAt(index);
        if (!step.prepared) {
            loadingDeckHint_ = step.deckHint;
            if (step.deckHint)
                startHintedDeck(*step.deckHint);
            return;
        }
        const std::optional<QString> hintedDeck = std::exchange(loadingDeckHint_, std::nullopt);
        loadWatcher_ = nullptr;
        watcher->deleteLater();
        emit objectWillChange();
        loadingURL_.reset();
        publish(std::move(*step.prepared), hintedDeck);
        emit loadingChanged();
    });
    emit loadingChanged();
    watcher->setFuture(QtConcurrent::run(sessionLoadPool(), [url](QPromise<BackgroundLoadStep>& promise) {
        if (promise.isCanceled())
            return;
        const QString path = url.toLocalFile();
        if (std::optional<QString> hint
            = openableDeckHint(path.isEmpty() ? std::nullopt : SessionFileReading::readEnd(path)))
            promise.addResult(BackgroundLoadStep { std::move(hint), nullptr });
        if (promise.isCanceled())
            return;
        auto prepared = std::make_shared<PreparedSession>(prepare(url));
        if (!promise.isCanceled())
            promise.addResult(BackgroundLoadStep { std::nullopt, std::move(prepared) });
    }));
}

void SessionReplayModel::publish(PreparedSession prepared, const std::optional<QString>& hintedDeck)
{
    if (!prepared.session) {
        quorlinLog(QStringLiteral("Quorlin: SessionReplayModel.load failed url=%1 error=%2")
                       .arg(quorlinQuoted(prepared.path), quorlinQuoted(prepared.failure.detail)));
        // Keeping the old file, audio and transcript would point later commands (transcribe,
        // split, bookmark edits) at a session that is no longer shown.
        clearLoadedSession();
        emit loadFailed(prepared.url, prepared.failure.localizedReason());
        return;
    }

    emit objectWillChange();
    session_ = std::move(prepared.session);
    startDeckParts();
    // Over the events as the page numbers of several decks have them (the session's own without).
    shownPageIndex_ = SessionReplayComposer::ShownPageIndex::of(pageLineEvents());
    sessionFileName_ = QFileInfo(prepared.path).fileName();
    sessionURL_ = prepared.url;
    currentTime_ = 0;
    emit currentTimeChanged(0);
    emit sessionChanged();

    // Deck: a fresh loader of our own, published once it holds a page.
    const std::optional<QString> deckPath
        = session_->sourceURL && isOpenableDeckPath(*session_->sourceURL) ? session_->sourceURL : std::nullopt;
    if (!hintedDeck || deckPath != hintedDeck) {
        ++deckGeneration_;
        if (pendingDeck_)
            pendingDeck_.release()->deleteLater();
        setDeck(nullptr);
        if (deckPath)
            startDeckLoad(QUrl::fromLocalFile(*deckPath), session_->sourceBookmarkData);
    }

    emit objectWillChange();
    audioURL_.reset();
    if (prepared.audioPath) {
        audioURL_ = QUrl::fromLocalFile(*prepared.audioPath);
        makePlayer(*prepared.audioPath);
    }
    emit audioURLChanged();

    emit objectWillChange();
    transcript_ = std::move(prepared.transcript);
    emit transcriptChanged();
    refusedSidecars_ = std::move(prepared.refusedSidecars);
    for (const SessionFiles::RefusedSidecar& refused : std::as_const(refusedSidecars_)) {
        quorlinLog(QStringLiteral("Quorlin: session side file refused url=%1 name=%2 reason=%3")
                       .arg(quorlinQuoted(prepared.path), quorlinQuoted(refused.name),
                           SessionFiles::logName(refused.refusal)));
    }
    emit refusedSidecarsChanged();
    quorlinLog(QStringLiteral("Quorlin: SessionReplayModel.load done url=%1 events=%2")
                   .arg(quorlinQuoted(prepared.path))
                   .arg(session_->events.size()));
}

void SessionReplayModel::relocateDeck(const QUrl& url, const std::optional<QByteArray>& bookmarkData)
{
    ++deckGeneration_;
    if (pendingDeck_)
        pendingDeck_.release()->deleteLater();
    startDeckLoad(url, bookmarkData);
}

void SessionReplayModel::startDeckLoad(const QUrl& url, const std::optional<QByteArray>& bookmarkData)
{
    const quint64 generation = deckGeneration_;
    pendingDeck_ = std::make_unique<SlideDeckLoader>();
    SlideDeckLoader* loader = pendingDeck_.get();
    connect(loader, &SlideDeckLoader::loadFinished, this, [this, loader, generation] {
        if (generation != deckGeneration_ || pendingDeck_.get() != loader)
            return; // superseded by a later load or relocation
        std::unique_ptr<SlideDeckLoader> finished = std::move(pendingDeck_);
        if (finished->pageCount() >= 1) {
            setDeck(std::move(finished));
        } else {
            finished.release()->deleteLater();
            setDeck(nullptr);
        }
        if (!isDeckLoading())
            emit deckLoadEnded();
    });
    loader->load(url, bookmarkData);
}

void SessionReplayModel::setDeck(std::unique_ptr<SlideDeckLoader> deck)
{
    if (!deck && !deck_)
        return;
    emit objectWillChange();
    if (deck_) {
        // The canvas may still be inside a paint that asked the old deck for a page.
        deck_->disconnect(this);
        deck_.release()->deleteLater();
    }
    deck_ = std::move(deck);
    if (deck_)
        deck_->setParent(nullptr);
    emit deckChanged();
}

void SessionReplayModel::dropPlayer()
{
    if (silentReason_) {
        silentReason_.reset();
        emit silentReasonChanged();
    }
    if (!audioPlayer_)
        return;
    // What it still reports is of a session put away.
    audioPlayer_->disconnect(this);
    audioPlayer_->pause();
    audioPlayer_.release()->deleteLater();
}

void SessionReplayModel::makePlayer(const QString& audioPath)
{
    audioPlayer_ = playerFactory_();
    if (!audioPlayer_)
        return;
    connect(audioPlayer_.get(), &MediaPlaybackEngine::soundUnavailable, this,
        [this](MediaPlaybackEngine::SoundFailure failure) {
            // Told once for the loaded session; the clock runs on without the sound.
            if (silentReason_)
                return;
            silentReason_ = failure;
            quorlinLog(QStringLiteral("Quorlin Replay: playing without sound reason=%1 url=%2")
                           .arg(failure == MediaPlaybackEngine::SoundFailure::noOutput ? QStringLiteral("no-output")
                                                                                        : QStringLiteral("unreadable"))
                           .arg(sessionURL_ ? quorlinQuoted(sessionURL_->toLocalFile()) : QString()));
            emit silentReasonChanged();
        });
    audioPlayer_->load(audioPath);
}

bool SessionReplayModel::isLoadedSession(const QString& name) const
{
    return sessionFileName_ && *sessionFileName_ == name;
}

QString SessionReplayModel::annotationExportStem() const
{
    QString stem = sessionFileName_.value_or(QStringLiteral("quorlin-annotation"));
    return stem.remove(QStringLiteral(".json"), Qt::CaseSensitive);
}

bool SessionReplayModel::updateLoadedBookmark(
    SessionLibrary& library, double time, const QString& newTitle, std::optional<SessionBookmarkCategory> newCategory)
{
    if (!sessionURL_)
        return false;
    const QUrl url = *sessionURL_;
    if (!library.updateBookmark(url, time, newTitle, newCategory))
        return false;
    load(url);
    return true;
}

// MARK: Clock

void SessionReplayModel::setCurrentTime(double time)
{
    if (time == currentTime_)
        return;
    emit objectWillChange();
    currentTime_ = time;
    emit currentTimeChanged(time);
}

void SessionReplayModel::setPlaying(bool playing)
{
    if (playing == isPlaying_)
        return;
    emit objectWillChange();
    isPlaying_ = playing;
    emit isPlayingChanged(playing);
}

void SessionReplayModel::togglePlay()
{
    if (isPlaying_)
        pause();
    else
        play();
}

void SessionReplayModel::play()
{
    const double end = duration();
    if (!(end > 0))
        return;
    if (currentTime_ >= end)
        setCurrentTime(0);
    // A burst started by a seek just before must not stop the audio that starts now.
    scrubBurstTimer_->stop();
    setPlaying(true);
    if (audioPlayer_) {
        audioPlayer_->seek(currentTime_);
        audioPlayer_->play();
    }
    lastHeardPosition_ = currentTime_;
    audioWaitTicks_ = 0;
    playbackTimer_->start();
}

void SessionReplayModel::pause()
{
    setPlaying(false);
    playbackTimer_->stop();
    if (audioPlayer_)
        audioPlayer_->pause();
}

void SessionReplayModel::tick()
{
    double next = currentTime_ + tickInterval;
    if (audioPlayer_ && audioPlayer_->isPlaying()) {
        // The clock follows the sound heard, so ink and voice stay together. While the sound
        // stands still (it starts a moment after play, or the output stalls) the clock waits a
        // few beats for it, then runs on its own until the sound moves again.
        const double heard = audioPlayer_->position();
        if (heard != lastHeardPosition_) {
            lastHeardPosition_ = heard;
            audioWaitTicks_ = 0;
            next = heard;
        } else if (++audioWaitTicks_ <= maximumAudioWaitTicks) {
            next = currentTime_;
        }
    }
    const double end = duration();
    if (!(end > next)) {
        setCurrentTime(end);
        pause();
        return;
    }
    setCurrentTime(next);
}

void SessionReplayModel::seek(double time)
{
    double target = std::min(time, duration());
    if (!(target >= 0))
        target = 0;
    setCurrentTime(target);
    if (audioPlayer_)
        audioPlayer_->seek(currentTime_);
    if (!isPlaying_ && audioPlayer_)
        playScrubBurst();
}

void SessionReplayModel::playScrubBurst()
{
    scrubBurstTimer_->stop();
    audioPlayer_->play();
    scrubBurstTimer_->start();
}

void SessionReplayModel::endScrubBurst()
{
    scrubBurstTimer_->stop();
    if (audioPlayer_ && !isPlaying_)
        audioPlayer_->pause();
}

bool SessionReplayModel::isScrubBurstPending() const
{
    return scrubBurstTimer_->isActive();
}

bool SessionReplayModel::isClockRunning() const
{
    return playbackTimer_->isActive();
}

// MARK: Transcription

void SessionReplayModel::startTranscription(
    std::function<void(std::optional<SessionTranscriber::TranscribeError>)> done)
{
    using Error = SessionTranscriber::TranscribeError;
    if (!audioURL_) {
        done(Error { Error::Kind::noAudio, {} });
        return;
    }
    if (!sessionURL_) {
        done(Error { Error::Kind::noSession, {} });
        return;
    }
    const QString sessionPath = sessionURL_->toLocalFile();
    QPointer<SessionReplayModel> self(this);
    SessionTranscriber::transcribe(audioURL_->toLocalFile(), { QStringLiteral("ko-KR"), QStringLiteral("en-US") }, this,
        [self, sessionPath, done](SessionTranscriber::Result result) {
            if (const auto* error = std::get_if<Error>(&result)) {
                done(*error);
                return;
            }
            const auto& transcript = std::get<SessionTranscriber::Transcript>(result);
            if (!SessionTranscriber::save(transcript, sessionPath)) {
                done(Error { Error::Kind::writeFailure, {} });
                return;
            }
            if (self && self->sessionURL_ && self->sessionURL_->toLocalFile() == sessionPath) {
                emit self->objectWillChange();
                self->transcript_ = transcript;
                emit self->transcriptChanged();
            }
            done(std::nullopt);
        });
}

bool SessionReplayModel::shouldSuppressTranscriptionError(const SessionTranscriber::TranscribeError& error)
{
    return error.kind == SessionTranscriber::TranscribeError::Kind::permissionDeniedAfterInitialRequest;
}

std::optional<SessionTranscriber::Segment> SessionReplayModel::currentTranscriptSegment() const
{
    if (!transcript_)
        return std::nullopt;
    const auto& segments = transcript_->segments;
    for (auto it = segments.crbegin(); it != segments.crend(); ++it) {
        if (it->t <= currentTime_)
            return *it;
    }
    return std::nullopt;
}

std::optional<qsizetype> SessionReplayModel::currentTranscriptSegmentIndex() const
{
    const auto current = currentTranscriptSegment();
    if (!current)
        return std::nullopt;
    const auto& segments = transcript_->segments;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        if (segments.at(i).t == current->t)
            return i;
    }
    return std::nullopt;
}

std::optional<SessionReplayTranscriptPanelState> SessionReplayModel::transcriptPanelState() const
{
    if (!transcript_)
        return std::nullopt;
    SessionReplayTranscriptPanelState state;
    state.locale = transcript_->locale;
    state.segments = transcript_->segments;
    state.scrollTrigger = currentTime_;
    state.currentSegmentIndex = currentTranscriptSegmentIndex();
    if (const auto current = currentTranscriptSegment())
        state.currentSegmentStartTime = current->t;
    return state;
}

// MARK: Derived values

double SessionReplayModel::duration() const
{
    if (!session_)
        return 0;
    // The session's own length (a recovered one runs on past its last event to the end of its
    // audio). A stored time that is not a number or below zero gives a session without length.
    const double length = session_->duration();
    return std::isfinite(length) && length > 0 ? length : 0;
}

bool SessionReplayModel::deckLoaded() const
{
    return deck_ && deck_->pageCount() > 0;
}

bool SessionReplayModel::deckMissing() const
{
    return firstDeckMissing() || (deckParts_ && !missingDecks().isEmpty());
}

bool SessionReplayModel::firstDeckMissing() const
{
    return session_ && session_->sourceURL && !deckLoaded();
}

bool SessionReplayModel::hasExportableEvents() const
{
    return session_ && !session_->events.isEmpty();
}

double SessionReplayModel::audioStartOffset() const
{
    const double offset = session_ ? session_->audioStartOffset.value_or(0) : 0;
    return std::isfinite(offset) && offset >= 0 ? offset : 0;
}

SessionReplayToolbarState SessionReplayModel::toolbarState() const
{
    SessionReplayToolbarState state;
    state.loadedSessionName = sessionFileName_;
    if (loadingURL_)
        state.loadingSessionName = QFileInfo(loadingURL_->toLocalFile()).fileName();
    state.deckMissing = deckMissing();
    if (session_)
        state.sessionSummary = SessionReplayToolbarSummary { session_->events.size(), duration() };
    state.canRunTranscription = audioURL_.has_value();
    state.canShowTranscriptPanel = transcript_.has_value();
    state.canExportVideo = duration() >= 0.5;
    return state;
}

bool SessionReplayModel::canSplitAtCurrentTime() const
{
    return session_ && currentTime_ >= 0.5 && currentTime_ <= duration() - 0.5;
}

SessionReplayTimelineControlsState SessionReplayModel::timelineControlsState() const
{
    SessionReplayTimelineControlsState state;
    state.isPlaying = isPlaying_;
    state.currentTime = currentTime_;
    state.duration = duration();
    state.timelineDuration = state.duration <= 0.001 ? 0.001 : state.duration;
    state.canUsePlaybackControls = session_.has_value();
    state.showsAudioIndicator = audioURL_.has_value();
    state.canSplitAtCurrentTime = canSplitAtCurrentTime();
    return state;
}

std::optional<SessionReplaySplitRequest> SessionReplayModel::currentSplitRequest() const
{
    if (!canSplitAtCurrentTime() || !sessionURL_)
        return std::nullopt;
    return SessionReplaySplitRequest { *sessionURL_, currentTime_ };
}

QList<SessionPageActivity> SessionReplayModel::pageActivities() const
{
    // On the page line, so that page p of one deck and page p of another are two pages.
    return session_ ? SessionActivityAnalyzer::pageActivities(pageLineEvents(), duration())
                    : QList<SessionPageActivity>();
}

QList<SessionReplayPageActivityBar> SessionReplayModel::pageActivityBars(const QList<SessionPageActivity>& activities)
{
    QList<SessionReplayPageActivityBar> bars;
    if (activities.isEmpty())
        return bars;
    qint64 busiest = 0;
    double totalDwell = 0;
    for (const SessionPageActivity& activity : activities) {
        busiest = std::max(busiest, activity.drawings);
        totalDwell += activity.dwellSeconds;
    }
    const double scale = busiest < 2 ? 1.0 : static_cast<double>(busiest);
    if (!(totalDwell > 1.0))
        totalDwell = 1.0;
    for (const SessionPageActivity& activity : activities) {
        SessionReplayPageActivityBar bar;
        bar.pageIndex = activity.pageIndex;
        bar.drawings = activity.drawings;
        bar.bookmarks = activity.bookmarks;
        bar.dwellSeconds = activity.dwellSeconds;
        bar.intensity = std::min(static_cast<double>(activity.drawings) / scale, 1.0);
        const double fraction = activity.dwellSeconds / totalDwell;
        bar.widthFraction = std::isfinite(fraction) ? std::max(fraction, 0.02) : 0.02;
        bars.append(bar);
    }
    return bars;
}

QList<SessionReplayPageActivityBar> SessionReplayModel::pageActivityBars() const
{
    QList<SessionReplayPageActivityBar> bars = pageActivityBars(pageActivities());
    for (SessionReplayPageActivityBar& bar : bars) {
        bar.deckPart = deckParts_ ? SessionDeckParts::partOfPage(bar.pageIndex) : 0;
        bar.deckPage = deckPageIndex(bar.pageIndex);
        bar.namesDeckPart = deckParts_ != nullptr;
    }
    return bars;
}

QString SessionReplayPageActivityBar::label() const
{
    const QString page = QString::number(deckPage + 1);
    return namesDeckPart ? QString::number(deckPart + 1) + QChar(0x00B7) + page : page;
}

QList<SessionTimelineMarker> SessionReplayModel::timelineMarkers() const
{
    // A session on several decks marks where each later part begins, its first page coming on.
    return session_ ? SessionActivityAnalyzer::timelineMarkers(pageLineEvents()) : QList<SessionTimelineMarker>();
}

std::optional<double> SessionReplayModel::firstShownTime(qint64 pageIndex) const
{
    if (!session_ || pageIndex < 0)
        return std::nullopt;
    if (pageIndex == shownPageIndex_.startPage)
        return 0.0;
    std::optional<double> inked;
    for (const SessionTimedEvent& timed : pageLineEvents()) {
        const SessionEvent& event = timed.event;
        if (event.index != pageIndex || !std::isfinite(timed.elapsedSeconds))
            continue;
        if (event.kind == SessionEvent::Kind::slideChanged)
            return std::max(0.0, timed.elapsedSeconds);
        if (!inked
            && (event.kind == SessionEvent::Kind::drawingAdded || event.kind == SessionEvent::Kind::pageReplaced))
            inked = std::max(0.0, timed.elapsedSeconds);
    }
    return inked;
}

double SessionReplayModel::timelineFraction(const SessionTimelineMarker& marker) const
{
    const double end = duration();
    return marker.elapsedSeconds / (end <= 0.001 ? 0.001 : end);
}

SessionReplayDrawingSnapshot SessionReplayModel::compose(double time) const
{
    if (!session_)
        return {};
    return SessionReplayComposer::composeDrawings(pageLineEvents(), time);
}

SessionReplayDrawingSnapshot SessionReplayModel::composeShownPage(double time) const
{
    if (!session_)
        return {};
    return SessionReplayComposer::composeShownPage(pageLineEvents(), shownPageIndex_, time);
}

QRectF SessionReplayModel::slideContentRect(int page, const QRectF& rect) const
{
    SlideDeckLoader* deck = deckForPage(page);
    if (!deck)
        return rect;
    const std::optional<QSizeF> aspect = deck->aspectRatio(int(deckPageIndex(page)));
    if (!aspect || aspect->width() <= 0 || aspect->height() <= 0)
        return rect;
    const QSizeF fitted = aspect->scaled(rect.size(), Qt::KeepAspectRatio);
    return QRectF(rect.center().x() - fitted.width() / 2, rect.center().y() - fitted.height() / 2, fitted.width(),
        fitted.height());
}

std::optional<QImage> SessionReplayModel::slideImage(int page, const QSizeF& targetSize) const
{
    SlideDeckLoader* deck = deckForPage(page);
    if (!deck)
        return std::nullopt;
    return deck->image(int(deckPageIndex(page)), targetSize);
}

QList<SessionTimedEvent> SessionReplayModel::exportEvents() const
{
    return session_ ? pageLineEvents() : QList<SessionTimedEvent> {};
}

bool SessionReplayModel::isSlideImagePending(int page) const
{
    if (isDeckLoading())
        return true;
    SlideDeckLoader* deck = deckForPage(page);
    return deck && (deck->isLoading() || deck->isPagePending(int(deckPageIndex(page))));
}
