#pragma once

#include <QuorlinLectureKit/Sessions/SessionEvent.h>

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

// Why a split failed, described in the interface language.
struct SessionSplitterError {
    enum class Kind { audioFailure, decode, invalidSplitTime, writeFailure };
    Kind kind = Kind::decode;
    QString reason; // audioFailure only

    QString localizedDescription() const;
    bool operator==(const SessionSplitterError&) const = default;
};

struct SessionSplitResult {
    // The part 1 and part 2 session JSON files, on success.
    std::optional<std::pair<QString, QString>> parts;
    std::optional<SessionSplitterError> error;
};

// Cuts a recorded session in two at a moment t of its time line (0 < t < its duration). Part 1
// keeps the events up to and including t, part 2 the later ones shifted back by t and begins in
// the state reached at t: the slide shown (when not the first), the ink of every inked page and a
// running lecture timer, all at 0 s. The audio is cut at the sample of t and each part encoded as
// AAC (M4A); part 1 gets a copy of the thumbnail, part 2 the provider's. The parts are named
// "<stem>-part1" and "<stem>-part2" beside the source, or "-part1-2"/"-part2-2" … when a former
// split's parts are there: no split overwrites another. The source is never changed. Of a session
// joined from lectures on several decks, each part keeps its decks (LectureSession::deckParts):
// part 2 names the deck shown at t as its own and begins in that deck part's state.
class SessionSplitter {
public:
    SessionSplitter() = delete;

    // Given part 1's events (times unshifted; of a session on several decks, those of the deck
    // part shown at the cut), that deck's path and where part 2's thumbnail goes; answers the
    // name of the file it wrote there, or nothing.
    using ThumbnailProvider = std::function<std::optional<QString>(const QList<SessionTimedEvent>& part1Events,
        const std::optional<QString>& deckPath, const QString& outputPath)>;

    // The same answer given later: the provider starts its work and returns; `done` may be called
    // from any later turn of the provider's thread (or at once).
    using ThumbnailDone = std::function<void(std::optional<QString> fileName)>;
    using AsyncThumbnailProvider = std::function<void(const QList<SessionTimedEvent>& part1Events,
        const std::optional<QString>& deckPath, const QString& outputPath, ThumbnailDone done)>;
    // How long the split waits for part 2's thumbnail before it goes on without one.
    static constexpr int thumbnailWaitMilliseconds = 180000;

    // Runs on the thread pool; the provider is called on `providerContext`'s thread (the GUI
    // thread) through its event loop, never blocking it: only the worker waits for the answer
    // (which a destroyed context gives as none). The caller must not block that thread on the
    // future.
    static QFuture<SessionSplitResult> split(
        const QString& sessionJSONPath, double t, ThumbnailProvider provider = {}, QObject* providerContext = nullptr);
    static QFuture<SessionSplitResult> splitAsync(
        const QString& sessionJSONPath, double t, AsyncThumbnailProvider provider, QObject* providerContext);
    // An asynchronous provider as a worker thread calls it: it runs on `providerContext`'s thread
    // through its event loop while the worker waits (at most thumbnailWaitMilliseconds) for its
    // answer; a destroyed context answers none. Empty without a provider or a context.
    static ThumbnailProvider waitingOn(AsyncThumbnailProvider provider, QObject* providerContext);
    // The same, blocking; the provider runs on the calling thread.
    static SessionSplitResult splitNow(
        const QString& sessionJSONPath, double t, const ThumbnailProvider& provider = {});
};
