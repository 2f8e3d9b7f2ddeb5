#pragma once

#include <QuorlinLectureKit/Export/SessionVideoExportModelProviding.h>
#include <QuorlinLectureKit/Replay/SessionActivityAnalyzer.h>
#include <QuorlinLectureKit/Replay/SessionReplayComposer.h>
#include <QuorlinLectureKit/Sessions/LectureSession.h>
#include <QuorlinLectureKit/Sessions/SessionFiles.h>
#include <QuorlinLectureKit/Sessions/SessionTranscriber.h>
#include <QuorlinPlatform/Media/MediaPlaybackEngine.h>

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QTimer;
class ReplayDeckParts;
class SessionLibrary;
class SlideDeckLoader;

struct SessionReplayToolbarSummary {
    qint64 eventCount = 0;
    double duration = 0.0;
};

struct SessionReplayToolbarState {
    std::optional<QString> loadedSessionName;
    // The file a background load is reading (no session is shown meanwhile).
    std::optional<QString> loadingSessionName;
    bool deckMissing = false;
    std::optional<SessionReplayToolbarSummary> sessionSummary;
    bool canRunTranscription = false;
    bool canShowTranscriptPanel = false;
    bool canExportVideo = false;
    QString transcriptionSystemImage() const
    {
        return canShowTranscriptPanel ? QStringLiteral("text.bubble.fill") : QStringLiteral("text.bubble");
    }
};

struct SessionReplayTimelineControlsState {
    bool isPlaying = false;
    double currentTime = 0.0;
    double duration = 0.0;
    double timelineDuration = 0.001;
    bool canUsePlaybackControls = false;
    bool showsAudioIndicator = false;
    bool canSplitAtCurrentTime = false;
    QString playPauseSystemImage() const
    {
        return isPlaying ? QStringLiteral("pause.fill") : QStringLiteral("play.fill");
    }
};

struct SessionReplayTranscriptPanelState {
    QString locale;
    QList<SessionTranscriber::Segment> segments;
    double scrollTrigger = 0.0;
    std::optional<qsizetype> currentSegmentIndex;
    std::optional<double> currentSegmentStartTime;
    bool isCurrent(const SessionTranscriber::Segment& segment) const
    {
        return currentSegmentStartTime && *currentSegmentStartTime == segment.t;
    }
};

struct SessionReplayPageActivityBar {
    qint64 pageIndex = 0; // on the session's page line (its own page without deck parts)
    // The deck part the page belongs to (0 for a session of one deck) and its page in that deck.
    qint64 deckPart = 0;
    qint64 deckPage = 0;
    // Whether the session has pages of several deck parts: the bar then names its part too.
    bool namesDeckPart = false;
    qint64 drawings = 0;
    qint64 bookmarks = 0;
    double dwellSeconds = 0.0;
    double intensity = 0.0; // 0…1, drawings against the busiest page
    double widthFraction = 0.02; // share of the dwell time, at least 0.02
    qint64 id() const { return pageIndex; }
    // The bar's caption: its page counted from 1, after its part's number counted from 1 when the
    // session has several ("2·3": the second deck's third page).
    QString label() const;
};

// A deck the loaded session names that cannot be shown: the first part giving it, and what to
// call it when asking for its new place.
struct SessionReplayMissingDeck {
    qsizetype part = 0;
    QString name;
    bool operator==(const SessionReplayMissingDeck&) const = default;
};

struct SessionReplaySplitRequest {
    QUrl url;
    double time = 0.0;
};

// The replay state of one loaded lecture session: the decoded record, a deck loader of its own,
// the audio player, the transcript beside the JSON and the replay clock (session time in
// seconds; the audio file's start is time 0). Every value the window shows is derived afresh
// from this state on each read. It is what the video exporter reads of a session. GUI thread only.
//
// A session joined from lectures on different decks (LectureSession::deckParts) is composed on
// one page line (SessionDeckParts): the slide index of a snapshot names the part and its page,
// each page is drawn from its part's deck (deckForPage, deckPageIndex), and a part's ink stays on
// its own pages. For a session of one deck the page line is its own pages.
class SessionReplayModel : public QObject, public SessionVideoExportModelProviding {
    Q_OBJECT
public:
    using PlayerFactory = std::function<std::unique_ptr<MediaPlaybackEngine>()>;

    static constexpr double tickInterval = 1.0 / 30.0;
    static constexpr double scrubBurstSeconds = 0.06;
    // How many beats the clock waits for sound that stands still before it runs on its own (0.3 s).
    static constexpr int maximumAudioWaitTicks = 9;

    // Without a factory the platform's player is used.
    explicit SessionReplayModel(QObject* parent = nullptr, PlayerFactory playerFactory = {});
    ~SessionReplayModel() override;

    // Published state.
    const std::optional<LectureSession>& session() const { return session_; }
    double currentTime() const { return currentTime_; }
    bool isPlaying() const { return isPlaying_; }
    const std::optional<QString>& sessionFileName() const { return sessionFileName_; }
    SlideDeckLoader* deck() const { return deck_.get(); }
    const std::optional<QUrl>& audioURL() const { return audioURL_; }
    const std::optional<SessionTranscriber::Transcript>& transcript() const { return transcript_; }
    const std::optional<QUrl>& sessionURL() const { return sessionURL_; }
    MediaPlaybackEngine* audioPlayer() const { return audioPlayer_.get(); }
    // Why the loaded session replays without its sound (no sound server answers, its audio cannot
    // be read); none while it sounds, or has no audio. The pictures play either way.
    const std::optional<MediaPlaybackEngine::SoundFailure>& silentReason() const { return silentReason_; }
    // The side-file names the loaded session stores that are not its own (another session's
    // file, no plain name of its kind): treated as absent, and told when the session is opened.
    const QList<SessionFiles::RefusedSidecar>& refusedSidecars() const { return refusedSidecars_; }

    // Session and deck.
    // Reads and decodes the session on the calling thread (the exporter's models, reloads).
    void load(const QUrl& url);
    // Opens a session without blocking: the shown session is put away at once, the file is read
    // and decoded on a worker thread, and the result is published on this object's thread. A
    // later load of either kind supersedes it; a superseded result is dropped.
    void loadInBackground(const QUrl& url);
    // The session a background load is reading, until its result (or failure) is published.
    const std::optional<QUrl>& loadingURL() const { return loadingURL_; }
    bool isLoading() const { return loadingURL_.has_value(); }
    // Goes up with every load begun (or cancelled): a caller that opens a session later can tell
    // whether another was opened meanwhile.
    quint64 loadGeneration() const { return loadGeneration_; }
    // Blocks until no session file is being read on a worker, superseded reads included (their
    // results still arrive as events, and are dropped there); false when the time ran out.
    static bool waitForBackgroundReads(int timeoutMs);
    void relocateDeck(const QUrl& url, const std::optional<QByteArray>& bookmarkData = std::nullopt);
    // Relocates the deck of one part of a session on several decks (the first part's is
    // relocateDeck's): every part that named the same deck shows the chosen file's pages once it
    // has opened. Like relocateDeck, nothing is written into the session file.
    void relocateDeck(qsizetype part, const QUrl& url);
    // The decks of the loaded session that cannot be shown, one entry per deck, in the order of
    // the parts; the first deck while it has not opened with a page (opening included).
    QList<SessionReplayMissingDeck> missingDecks() const;
    // What to call the deck of a part: the name stored with it, else its file's name; none for a
    // part given without a deck.
    std::optional<QString> deckPartName(qsizetype part) const;
    // Whether the session shows pages of several deck parts (its page line is not its own pages).
    bool hasDeckParts() const { return deckParts_ != nullptr; }
    // Puts the shown session away (its file was deleted): no session, no deck, no load running.
    void unload();
    bool isLoadedSession(const QString& name) const;
    QString annotationExportStem() const;
    bool updateLoadedBookmark(SessionLibrary& library, double time, const QString& newTitle,
        std::optional<SessionBookmarkCategory> newCategory);
    // Whether a stored deck path may be opened: an absolute path to an existing regular file of
    // a deck type (the path comes from the file, and a converter runs on it).
    static bool isOpenableDeckPath(const QString& path);

    // Playback.
    void togglePlay();
    void seek(double time);
    void play();
    void pause();
    // One beat of the clock (the 1/30 s timer calls it; tests call it by hand).
    void tick();
    // The end of a scrub burst (its one-shot timer calls it; tests call it by hand).
    void endScrubBurst();
    bool isScrubBurstPending() const;
    bool isClockRunning() const;

    // Transcription: `done` gets nothing on success, else the error; it runs on the GUI thread.
    void startTranscription(std::function<void(std::optional<SessionTranscriber::TranscribeError>)> done);
    static bool shouldSuppressTranscriptionError(const SessionTranscriber::TranscribeError& error);
    bool shouldShowTranscriptPanel(bool wanted) const { return wanted && transcript_.has_value(); }
    std::optional<SessionReplayTranscriptPanelState> transcriptPanelState() const;
    std::optional<SessionTranscriber::Segment> currentTranscriptSegment() const;
    std::optional<qsizetype> currentTranscriptSegmentIndex() const;

    // Derived values.
    double duration() const override;
    bool deckLoaded() const;
    // A deck is being opened for the session (deckLoadEnded follows, whether it opens or not).
    bool isDeckLoading() const;
    // The deck a page of the page line is drawn from (deck() for a session of one deck) and the
    // page's index in it; none for a page of a part without a deck.
    SlideDeckLoader* deckForPage(qint64 page) const;
    qint64 deckPageIndex(qint64 page) const;
    // Every deck of the session that is open or opening.
    QList<SlideDeckLoader*> decks() const;
    // The first deck cannot be shown, or a later part's cannot.
    bool deckMissing() const;
    bool hasExportableEvents() const override;
    std::optional<QUrl> exportAudioURL() const override { return audioURL_; }
    double audioStartOffset() const override;
    SessionReplayToolbarState toolbarState() const;
    SessionReplayTimelineControlsState timelineControlsState() const;
    bool canSplitAtCurrentTime() const;
    std::optional<SessionReplaySplitRequest> currentSplitRequest() const;
    QList<SessionPageActivity> pageActivities() const;
    QList<SessionReplayPageActivityBar> pageActivityBars() const;
    static QList<SessionReplayPageActivityBar> pageActivityBars(const QList<SessionPageActivity>& activities);
    // Page activities, bars, markers and first-shown times are of the page line: for a session on
    // several decks each part's pages are pages of their own, and each later part's start is marked.
    QList<SessionTimelineMarker> timelineMarkers() const;
    // When the page first comes on screen (page 0 at the start; else its first slide change, or
    // the first ink put on it); none for a page the session never showed.
    std::optional<double> firstShownTime(qint64 pageIndex) const;
    double timelineFraction(const SessionTimelineMarker& marker) const;
    SessionReplayDrawingSnapshot compose(double time) const override;
    // The moment with the ink of the page shown only (what the canvas draws).
    SessionReplayDrawingSnapshot composeShownPage(double time) const;
    SessionReplayDrawingSnapshot currentDrawingSnapshot() const { return composeShownPage(currentTime_); }
    QRectF slideContentRect(int page, const QRectF& rect) const override;
    std::optional<QImage> slideImage(int page, const QSizeF& targetSize) const;
    std::optional<QImage> slideImage(int page, const QSizeF& targetSize) override
    {
        return std::as_const(*this).slideImage(page, targetSize);
    }
    // The loaded session's events (none without a session).
    QList<SessionTimedEvent> exportEvents() const override;
    // While the deck opens or draws the page, its picture comes later.
    bool isSlideImagePending(int page) const override;

signals:
    // Before any published property changes.
    void objectWillChange();
    void sessionChanged();
    void currentTimeChanged(double time);
    void isPlayingChanged(bool playing);
    void deckChanged();
    // A deck load ended, with a deck or without one.
    void deckLoadEnded();
    void audioURLChanged();
    // The loaded session turned out to replay without sound (silentReason() says why): once per
    // loaded session.
    void silentReasonChanged();
    void refusedSidecarsChanged();
    void transcriptChanged();
    // A background load began or ended (published, failed or superseded).
    void loadingChanged();
    // A load (either kind) found no readable session at `url`; the shown session was cleared.
    // `reason` is in the interface language (the log has the reader's own words).
    void loadFailed(const QUrl& url, const QString& reason);

public:
    // A session read and decoded off the GUI thread, with its sidecars found (SessionReplayModel.cpp).
    struct PreparedSession;

private:
    static PreparedSession prepare(const QUrl& url);
    void beginLoad();
    void cancelBackgroundLoad();
    void startHintedDeck(const QString& path);
    void publish(PreparedSession prepared, const std::optional<QString>& hintedDeck);
    void setCurrentTime(double time);
    void setPlaying(bool playing);
    void setDeck(std::unique_ptr<SlideDeckLoader> deck);
    void startDeckLoad(const QUrl& url, const std::optional<QByteArray>& bookmarkData);
    void dropPlayer();
    void makePlayer(const QString& audioPath);
    void startDeckParts();
    bool firstDeckMissing() const;
    const QList<SessionTimedEvent>& pageLineEvents() const;
    void clearLoadedSession();
    void playScrubBurst();

    PlayerFactory playerFactory_;
    std::optional<LectureSession> session_;
    // The shown page's events at hand for each frame (built with session_).
    SessionReplayComposer::ShownPageIndex shownPageIndex_;
    double currentTime_ = 0.0;
    bool isPlaying_ = false;
    std::optional<QString> sessionFileName_;
    std::unique_ptr<SlideDeckLoader> deck_;
    std::optional<QUrl> audioURL_;
    std::optional<SessionTranscriber::Transcript> transcript_;
    QList<SessionFiles::RefusedSidecar> refusedSidecars_;
    QTimer* playbackTimer_ = nullptr;
    std::unique_ptr<MediaPlaybackEngine> audioPlayer_;
    std::optional<MediaPlaybackEngine::SoundFailure> silentReason_;
    std::optional<QUrl> sessionURL_;
    QTimer* scrubBurstTimer_ = nullptr;
    // The sound's position at the last beat (the clock waits while it stands still).
    double lastHeardPosition_ = 0.0;
    int audioWaitTicks_ = 0;
    // Each deck load carries the generation it started in; a superseded one is dropped.
    quint64 deckGeneration_ = 0;
    std::unique_ptr<SlideDeckLoader> pendingDeck_;
    // The decks of the later parts of a session on several decks (SessionReplayModelDecks.cpp).
    std::unique_ptr<ReplayDeckParts> deckParts_;
    // Each background load carries the generation it started in, like the deck loads.
    quint64 loadGeneration_ = 0;
    std::optional<QUrl> loadingURL_;
    std::optional<QString> loadingDeckHint_;
    QPointer<QObject> loadWatcher_;
};
