#include "Sessions/SessionSplitter.h"

#include "Replay/SessionReplayComposer.h"
#include "Sessions/LectureSession.h"
#include "Sessions/SessionAudioSplice.h"
#include "Sessions/SessionDeckParts.h"
#include "Sessions/SessionFiles.h"

#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Localization/PlainReasons.h>
#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinCore/Storage/ScratchFile.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

constexpr int audioBitRate = 128000;

struct PartNames {
    QString json1, json2, audio1, audio2, thumbnail1, thumbnail2;
};

PartNames partNames(const QString& folder, const QString& stem, int n)
{
    const QString suffix = n == 1 ? QString() : QStringLiteral("-%1").arg(n);
    const QDir dir(folder);
    const QString one = stem + QStringLiteral("-part1") + suffix;
    const QString two = stem + QStringLiteral("-part2") + suffix;
    return { dir.filePath(one + QStringLiteral(".json")), dir.filePath(two + QStringLiteral(".json")),
        dir.filePath(one + QStringLiteral(".m4a")), dir.filePath(two + QStringLiteral(".m4a")),
        dir.filePath(one + QStringLiteral(".png")), dir.filePath(two + QStringLiteral(".png")) };
}

// The first set of part names of which no file exists, so that parts of an earlier split (which
// the user may have edited since) are never overwritten.
PartNames freePartNames(const QString& folder, const QString& stem)
{
    for (int n = 1;; ++n) {
        const PartNames names = partNames(folder, stem, n);
        bool free = true;
        for (const QString& path :
            { names.json1, names.json2, names.audio1, names.audio2, names.thumbnail1, names.thumbnail2 })
            free = free && !QFileInfo::exists(path) && !QFileInfo(path).isSymLink();
        if (free)
            return names;
    }
}

// What part 2 must begin with to look as the lecture did at t.
QList<SessionTimedEvent> stateEvents(const QList<SessionTimedEvent>& part1Events, double t)
{
    const SessionReplaySnapshot state = SessionReplayComposer::compose(part1Events, t);
    QList<SessionTimedEvent> events;
    if (state.slideIndex != 0)
        events.append({ 0.0, SessionEvent::slideChanged(state.slideIndex) });
    for (auto page = state.drawings.cbegin(); page != state.drawings.cend(); ++page) {
        if (!page.value().isEmpty())
            events.append({ 0.0, SessionEvent::pageReplaced(page.key(), page.value()) });
    }
    if (state.timerRunning)
        events.append({ 0.0, SessionEvent::timer(SessionEvent::Kind::timerStarted) });
    return events;
}

SessionSplitResult failure(SessionSplitterError::Kind kind, const QString& reason = {})
{
    return { std::nullopt, SessionSplitterError { kind, reason } };
}

} // namespace

QString SessionSplitterError::localizedDescription() const
{
    switch (kind) {
    case Kind::audioFailure:
        return L::t(QStringLiteral("오디오를 나누지 못했습니다: "), QStringLiteral("Audio split failed: ")) + reason;
    case Kind::decode:
        return L::t(QStringLiteral("세션 파일을 읽을 수 없습니다"), QStringLiteral("The session file could not be read"),
            QStringLiteral("មិនអាចអានឯកសារវគ្គបានទេ"));
    case Kind::invalidSplitTime:
        return L::t(QStringLiteral("나눌 시점은 세션 길이 안에 있어야 합니다"),
            QStringLiteral("Split time must be within session duration"));
    case Kind::writeFailure:
        return L::t(
            QStringLiteral("나눈 세션 파일을 저장할 수 없습니다"), QStringLiteral("Cannot write split session files"));
    }
    return {};
}

QFuture<SessionSplitResult> SessionSplitter::split(
    const QString& sessionJSONPath, double t, ThumbnailProvider provider, QObject* providerContext)
{
    if (!provider || !providerContext)
        return QtConcurrent::run([sessionJSONPath, t, provider] { return splitNow(sessionJSONPath, t, provider); });
    return splitAsync(
        sessionJSONPath, t,
        [provider](const QList<SessionTimedEvent>& events, const std::optional<QString>& deck, const QString& output,
            ThumbnailDone done) { done(provider(events, deck, output)); },
        providerContext);
}

SessionSplitter::ThumbnailProvider SessionSplitter::waitingOn(
    AsyncThumbnailProvider provider, QObject* providerContext)
{
    if (!provider || !providerContext)
        return {};
    QPointer<QObject> context(providerContext);
    return [provider, context](const QList<SessionTimedEvent>& events, const std::optional<QString>& deck,
               const QString& output) -> std::optional<QString> {
        // The answer travels through a shared slot: the worker may stop waiting (time out)
        // before the provider answers, and a late answer then lands nowhere.
        struct Slot {
            std::mutex mutex;
            std::condition_variable answered;
            std::optional<std::optional<QString>> answer;
            void give(std::optional<QString> value)
            {
                const std::lock_guard lock(mutex);
                if (!answer)
                    answer = std::move(value);
                answered.notify_all();
            }
        };
        auto slot = std::make_shared<Slot>();
        QObject* target = context.data();
        if (!target)
            return std::nullopt;
        // A context destroyed before it answers answers none.
        const QMetaObject::Connection gone
            = QObject::connect(target, &QObject::destroyed, [slot] { slot->give(std::nullopt); });
        const bool posted = QMetaObject::invokeMethod(
            target,
            [provider, events, deck, output, slot] {
                provider(events, deck, output, [slot](std::optional<QString> name) { slot->give(std::move(name)); });
            },
            Qt::QueuedConnection);
        std::unique_lock lock(slot->mutex);
        if (posted)
            slot->answered.wait_for(lock, std::chrono::milliseconds(thumbnailWaitMilliseconds),
                [&slot] { return slot->answer.has_value(); });
        const std::optional<QString> answer = slot->answer.value_or(std::nullopt);
        lock.unlock();
        QObject::disconnect(gone);
        return answer;
    };
}

QFuture<SessionSplitResult> SessionSplitter::splitAsync(
    const QString& sessionJSONPath, double t, AsyncThumbnailProvider provider, QObject* providerContext)
{
    const ThumbnailProvider onWorker = waitingOn(std::move(provider), providerContext);
    return QtConcurrent::run([sessionJSONPath, t, onWorker] { return splitNow(sessionJSONPath, t, onWorker); });
}

SessionSplitResult SessionSplitter::splitNow(
    const QString& sessionJSONPath, double t, const ThumbnailProvider& provider)
{
    const std::optional<LectureSession> source = LectureSession::load(sessionJSONPath);
    if (!source)
        return failure(SessionSplitterError::Kind::decode);
    if (source->events.isEmpty() || !std::isfinite(t) || !(t > 0) || !(t < source->duration()))
        return failure(SessionSplitterError::Kind::invalidSplitTime);

    // A session joined from lectures on several decks: each half keeps the parts it holds, and
    // the second begins on the deck of the part shown at t, in that part's state.
    const QList<SessionDeckParts::Span> spans = SessionDeckParts::spans(*source);
    const qsizetype partAtCut = SessionDeckParts::partAt(*source, t);
    QList<SessionTimedEvent> events1;
    QList<SessionTimedEvent> events2;
    QList<SessionTimedEvent> partAtCutEvents;
    QList<qsizetype> parts1;
    QList<qsizetype> parts2;
    for (qsizetype k = 0; k < spans.size(); ++k) {
        for (qsizetype i = spans[k].firstEvent; i < spans[k].endEvent; ++i) {
            const SessionTimedEvent& event = source->events[i];
            if (event.elapsedSeconds <= t) {
                events1.append(event);
                parts1.append(k);
                if (k == partAtCut)
                    partAtCutEvents.append(event);
            } else {
                SessionTimedEvent shifted = event;
                shifted.elapsedSeconds -= t;
                events2.append(std::move(shifted));
                parts2.append(k);
            }
        }
    }
    const QList<SessionTimedEvent> state = stateEvents(spans.size() > 1 ? partAtCutEvents : events1, t);
    events2 = state + events2;
    parts2 = QList<qsizetype>(state.size(), partAtCut) + parts2;

    const QFileInfo info(sessionJSONPath);
    const QString folder = info.dir().path();
    const PartNames names = freePartNames(folder, info.completeBaseName());

    LectureSession part1 = *source;
    LectureSession part2 = *source;
    part1.events = events1;
    part2.events = events2;
    // Part 1 runs to the cut, as its audio does; part 2 from there to where the source ends
    // (which may be past the source's last event, as in a recovered session).
    part1.setDuration(t);
    part2.setDuration(source->duration() - t);
    const QDateTime cut = source->startedAt.addMSecs(std::llround(t * 1000));
    part1.endedAt = cut;
    part2.startedAt = cut;
    part1.audioFile.reset();
    part2.audioFile.reset();
    part1.thumbnailFile.reset();
    part2.thumbnailFile.reset();
    part1.deckParts = SessionDeckParts::recut(*source, parts1, 0, 0, t);
    part2.deckParts = SessionDeckParts::recut(*source, parts2, partAtCut, t, INFINITY);
    part2.sourceURL = spans[partAtCut].sourceURL;
    part2.sourceName = spans[partAtCut].sourceName;
    part2.sourceBookmarkData = spans[partAtCut].sourceBookmarkData;
    if (source->title) {
        part1.title = *source->title + QStringLiteral(" (1/2)");
        part2.title = *source->title + QStringLiteral(" (2/2)");
    }

    if (const auto audio = source->audioPath(sessionJSONPath, true)) {
        QString reason;
        SystemFailure why = SystemFailure::other;
        const auto format = SessionAudioSplice::format(*audio, &reason, &why);
        if (!format) {
            quorlinLog(QStringLiteral("Quorlin: split audio failed detail=%1").arg(reason));
            return failure(SessionSplitterError::Kind::audioFailure, PlainReasons::of(why));
        }
        const int channels = std::clamp(format->second, 1, 2);
        const struct {
            SessionAudioSplice::Run run;
            const QString& path;
            LectureSession& part;
        } pieces[]
            = { { { *audio, 0, t, 0 }, names.audio1, part1 }, { { *audio, t, std::nullopt, 0 }, names.audio2, part2 } };
        for (const auto& piece : pieces) {
            const SessionAudioSplice::Outcome outcome
                = SessionAudioSplice::write({ piece.run }, piece.path, format->first, channels, audioBitRate);
            if (outcome.error) {
                quorlinLog(QStringLiteral("Quorlin: split audio failed detail=%1").arg(*outcome.error));
                return failure(SessionSplitterError::Kind::audioFailure, PlainReasons::of(outcome.failure));
            }
            if (outcome.file)
                outcome.file->keep();
            if (outcome.written)
                piece.part.audioFile = QFileInfo(piece.path).fileName();
        }
    }

    if (const auto thumbnail = source->thumbnailPath(sessionJSONPath, true)) {
        if (SessionFiles::copyNew(*thumbnail, names.thumbnail1))
            part1.thumbnailFile = QFileInfo(names.thumbnail1).fileName();
    }
    if (provider) {
        // The second half's thumbnail: the moment of the cut on its deck.
        const std::optional<QString> answer
            = provider(spans.size() > 1 ? partAtCutEvents : events1, spans[partAtCut].sourceURL, names.thumbnail2);
        // Only the file asked for: any other name would be another file of the folder.
        if (answer && *answer == QFileInfo(names.thumbnail2).fileName())
            part2.thumbnailFile = answer;
    }

    const std::optional<QByteArray> json1 = part1.encodedData();
    if (!json1 || !SessionFiles::writeNew(names.json1, *json1))
        return failure(SessionSplitterError::Kind::writeFailure);
    const std::optional<QByteArray> json2 = part2.encodedData();
    if (!json2 || !SessionFiles::writeNew(names.json2, *json2))
        return failure(SessionSplitterError::Kind::writeFailure);
    return { std::pair { names.json1, names.json2 }, std::nullopt };
}
