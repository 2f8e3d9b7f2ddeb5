#include "Sessions/SessionMerger.h"

#include "Replay/SessionReplayComposer.h"
#include "Sessions/LectureSession.h"
#include "Sessions/LectureSessionFileNames.h"
#include "Sessions/SessionAudioSplice.h"
#include "Sessions/SessionFiles.h"

#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Localization/PlainReasons.h>
#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinCore/Storage/ScratchFile.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

namespace {

struct Source {
    QString path;
    LectureSession session;
    double offset = 0; // where it starts on the merged time line
};

bool stemIsFree(const QString& folder, const QString& stem)
{
    for (const QString& path : { LectureSessionFileNames::sessionPath(folder, stem),
             LectureSessionFileNames::audioPath(folder, stem), LectureSessionFileNames::thumbnailPath(folder, stem),
             LectureSessionFileNames::transcriptPath(folder, stem) }) {
        if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
            return false;
    }
    return true;
}

QString freeStem(const QString& folder, const QDateTime& now)
{
    QString stem = LectureSessionFileNames::sessionStem(now, QStringLiteral("merged"));
    for (int n = 2; !stemIsFree(folder, stem); ++n)
        stem = LectureSessionFileNames::sessionStem(now, QStringLiteral("merged-%1").arg(n));
    return stem;
}

// The merged title of one join: absent when neither side has a title.
std::optional<QString> joinedTitle(const LectureSession& base, const LectureSession& follow)
{
    if (!base.title && !follow.title)
        return std::nullopt;
    const QString a = base.title.value_or(base.sourceName.value_or(QStringLiteral("Session 1")));
    const QString b = follow.title.value_or(follow.sourceName.value_or(QStringLiteral("Session 2")));
    return a + QStringLiteral(" + ") + b;
}

SessionMergeResult failure(SessionMergerError::Kind kind, const QString& text = {})
{
    return { std::nullopt, SessionMergerError { kind, text, std::nullopt, std::nullopt } };
}

// The files one merge has written so far: removed unless the merge gets to its end.
class WrittenFiles {
public:
    WrittenFiles() = default;
    WrittenFiles(const WrittenFiles&) = delete;
    WrittenFiles& operator=(const WrittenFiles&) = delete;
    ~WrittenFiles()
    {
        for (const QString& path : std::as_const(paths_))
            QFile::remove(path);
    }
    void add(const QString& path) { paths_.append(path); }
    void keep() { paths_.clear(); }

private:
    QStringList paths_;
};

} // namespace

QString SessionMergerError::localizedDescription() const
{
    switch (kind) {
    case Kind::audioComposition:
        if (sourceFile) {
            return L::t(QStringLiteral("소리 파일 \u201C%1\u201D을(를) 읽지 못해 오디오를 합치지 못했습니다: %2."),
                QStringLiteral("Audio merge failed: the sound file \u201C%1\u201D could not be read because %2."),
                QStringLiteral("មិនអាចបញ្ចូលសំឡេងបានទេ ព្រោះមិនអាចអានឯកសារសំឡេង \u201C%1\u201D បាន៖ %2។"))
                .arg(*sourceFile, text);
        }
        return L::t(QStringLiteral("오디오를 합치지 못했습니다: %1."), QStringLiteral("Audio merge failed: %1."),
            QStringLiteral("មិនអាចបញ្ចូលសំឡេងបានទេ៖ %1។"))
            .arg(text);
    case Kind::missingSource:
        return L::t(QStringLiteral("원본 세션을 찾을 수 없습니다"), QStringLiteral("Source session not found"));
    case Kind::decode:
        if (readFailure) {
            return L::t(QStringLiteral("세션 파일 “%1”을(를) 읽을 수 없습니다: %2"),
                QStringLiteral("The session file “%1” could not be read: %2"),
                QStringLiteral("មិនអាចអានឯកសារវគ្គ “%1” បានទេ៖ %2"))
                .arg(text, readFailure->localizedReason());
        }
        return L::t(QStringLiteral("세션 파일을 읽을 수 없습니다"), QStringLiteral("The session file could not be read"),
            QStringLiteral("មិនអាចអានឯកសារវគ្គបានទេ"));
    case Kind::encode:
        return L::t(QStringLiteral("병합한 세션을 저장할 수 없습니다"), QStringLiteral("Cannot encode merged session"));
    case Kind::fileSystem:
        return L::t(QStringLiteral("병합한 세션을 저장하지 못했습니다: %1."),
            QStringLiteral("The merged session could not be saved: %1."),
            QStringLiteral("មិនអាចរក្សាទុកវគ្គដែលបានបញ្ចូលគ្នាបានទេ៖ %1។"))
            .arg(text);
    case Kind::differentDecks:
        return L::t(QStringLiteral("이 세션들은 발표 자료가 %1번보다 많이 바뀌어 한 세션으로 병합할 수 없습니다. "
                                   "북에 넣고 하나의 영상으로 내보내세요."),
            QStringLiteral("These sessions change decks more than %1 times and cannot be merged into one session: "
                           "put them in a book and export it as a combined film instead."))
            .arg(SessionDeckParts::maximumParts - 1);
    case Kind::tooLong:
        return L::t(QStringLiteral("병합한 세션이 24시간보다 길어지므로 병합할 수 없습니다."),
            QStringLiteral("These sessions cannot be merged: together they would run longer than 24 hours."),
            QStringLiteral("មិនអាចបញ្ចូលវគ្គទាំងនេះបានទេ៖ រួមគ្នាវានឹងវែងជាង 24 ម៉ោង។"));
    case Kind::cancelled:
        return L::t(QStringLiteral("병합을 취소했습니다."), QStringLiteral("The merge was cancelled."),
            QStringLiteral("បានបោះបង់ការបញ្ចូលគ្នា។"));
    }
    return {};
}

QFuture<SessionMergeResult> SessionMerger::merge(
    const QString& baseJSONPath, const QString& followJSONPath, Options options)
{
    return mergeAll({ baseJSONPath, followJSONPath }, std::move(options));
}

QFuture<SessionMergeResult> SessionMerger::mergeAll(const QStringList& sessionJSONPaths, Options options)
{
    return QtConcurrent::run(
        [sessionJSONPaths, options = std::move(options)] { return mergeAllNow(sessionJSONPaths, options); });
}

SessionMergeResult SessionMerger::mergeNow(
    const QString& baseJSONPath, const QString& followJSONPath, const Options& options)
{
    return mergeAllNow({ baseJSONPath, followJSONPath }, options);
}

SessionMergeResult SessionMerger::mergeAllNow(const QStringList& sessionJSONPaths, const Options& options)
{
    if (sessionJSONPaths.size() < 2)
        return failure(SessionMergerError::Kind::missingSource);
    const auto stopped = [&options] { return options.cancelled && options.cancelled->load(); };
    QList<Source> sources;
    for (const QString& path : sessionJSONPaths) {
        SessionReadFailure why;
        std::optional<LectureSession> session = LectureSession::load(path, why);
        if (!session)
            return { std::nullopt, SessionMergerError { SessionMergerError::Kind::decode, QFileInfo(path).fileName(), why, std::nullopt } };
        sources.append({ path, std::move(*session), 0 });
    }

    // The joins one after another: each follower after everything so far. The result is the one
    // a chain of two-way merges gives, made in one pass (and one audio encoding).
    LectureSession merged = sources.first().session;
    for (qsizetype i = 1; i < sources.size(); ++i) {
        const LectureSession& follow = sources[i].session;
        const double d = merged.duration();
        sources[i].offset = d;
        // The follower's lecture began on clean pages: the ink left so far is cleared where it
        // begins (an event every reader knows), so it never shows under the follower's.
        const SessionReplaySnapshot before = SessionReplayComposer::compose(merged.events, d);
        const qsizetype boundary = merged.events.size();
        for (auto page = before.drawings.cbegin(); page != before.drawings.cend(); ++page) {
            if (!page.value().isEmpty())
                merged.events.append({ d, SessionEvent::pageCleared(page.key()) });
        }
        // The follower's decks in turn, each a part where it differs from the deck before it (the
        // clearing events belong to the follower's first part).
        const qsizetype start = merged.events.size();
        const QList<SessionDeckParts::Span> spans = SessionDeckParts::spans(follow);
        for (qsizetype k = 0; k < spans.size(); ++k) {
            const std::optional<QString> current
                = merged.deckParts.isEmpty() ? merged.sourceURL : merged.deckParts.last().sourceURL;
            if (sameDeck(current, spans[k].sourceURL))
                continue;
            merged.deckParts.append({ k == 0 ? boundary : start + spans[k].firstEvent,
                std::max(0.0, d) + (k == 0 ? 0.0 : spans[k].fromSeconds), spans[k].sourceURL, spans[k].sourceName });
        }
        if (merged.deckParts.size() > SessionDeckParts::maximumParts - 1)
            return failure(SessionMergerError::Kind::differentDecks);
        for (SessionTimedEvent event : follow.events) {
            event.elapsedSeconds += d;
            merged.events.append(std::move(event));
        }
        // The joined session lasts as long as both: a follower that runs on past its last event
        // (a recovered lecture) keeps its end, and the next one follows after it.
        merged.setDuration(d + follow.duration());
        merged.title = joinedTitle(merged, follow);
    }
    // Each session is within bounds (LectureSession::load); together they must be as well, or
    // the new session could not be read back.
    if (!(merged.duration() <= LectureSession::longestSeconds))
        return failure(SessionMergerError::Kind::tooLong);
    if (stopped())
        return failure(SessionMergerError::Kind::cancelled);

    const QString folder = QFileInfo(sessionJSONPaths.first()).dir().path();
    const QDateTime now = options.now ? options.now() : QDateTime::currentDateTimeUtc();
    const QString stem = freeStem(folder, now);

    // Audio: each session's audio from its place on the merged time line up to where the next
    // session with audio begins (a longer recording would run over it), the last one up to the
    // merged session's end: no source costs more than the stretch of time it stands for.
    QList<std::pair<qsizetype, QString>> audio;
    for (qsizetype i = 0; i < sources.size(); ++i) {
        if (const auto path = sources[i].session.audioPath(sources[i].path, true))
            audio.append({ i, *path });
    }
    merged.audioFile.reset();
    const QString audioPath = LectureSessionFileNames::audioPath(folder, stem);
    const auto stretchEnd
        = [&](qsizetype k) { return k + 1 < audio.size() ? sources[audio[k + 1].first].offset : merged.duration(); };
    SessionAudioSplice::Control control;
    control.progress = options.progress.get();
    control.expectedSeconds = merged.duration();
    control.cancelled = options.cancelled.get();
    SessionAudioSplice::Outcome outcome;
    if (audio.size() == 1 && audio.first().first == 0) {
        // Only the first session has audio: nothing to join, so no re-encoding.
        outcome = SessionAudioSplice::copyWithin(
            audio.first().second, stretchEnd(0), audioPath, sampleRate, channels, bitRate, control);
    } else if (!audio.isEmpty()) {
        QList<SessionAudioSplice::Run> runs;
        for (qsizetype k = 0; k < audio.size(); ++k) {
            SessionAudioSplice::Run run;
            run.path = audio[k].second;
            run.at = sources[audio[k].first].offset;
            run.sourceUntil = std::max(0.0, stretchEnd(k) - run.at);
            runs.append(run);
        }
        outcome = SessionAudioSplice::write(runs, audioPath, sampleRate, channels, bitRate, control);
    }
    if (outcome.cancelled)
        return failure(SessionMergerError::Kind::cancelled);
    if (outcome.error) {
        // Every part's audio is in the merged session, or there is no merged session.
        quorlinLog(QStringLiteral("Quorlin: merge audio failed source=%1 detail=%2")
                       .arg(quorlinQuoted(outcome.unreadableSource.value_or(QString())), *outcome.error));
        SessionMergerError error { SessionMergerError::Kind::audioComposition, PlainReasons::of(outcome.failure),
            std::nullopt, std::nullopt };
        if (outcome.unreadableSource)
            error.sourceFile = QFileInfo(*outcome.unreadableSource).fileName();
        return { std::nullopt, error };
    }
    if (outcome.written)
        merged.audioFile = QFileInfo(audioPath).fileName();
    if (stopped())
        return failure(SessionMergerError::Kind::cancelled);

    WrittenFiles written;
    // The base's own picture, copied under the merged stem; the stored name never passes on.
    const std::optional<QString> baseThumbnail = merged.thumbnailPath(sessionJSONPaths.first(), true);
    merged.thumbnailFile.reset();
    if (baseThumbnail) {
        const QString thumbnailPath = LectureSessionFileNames::thumbnailPath(folder, stem);
        const bool copied = SessionFiles::copyNew(*baseThumbnail, thumbnailPath);
        if (copied)
            written.add(thumbnailPath);
        merged.thumbnailFile = copied ? std::optional(QFileInfo(thumbnailPath).fileName()) : std::nullopt;
    }

    const std::optional<QByteArray> json = merged.encodedData();
    if (!json)
        return failure(SessionMergerError::Kind::encode);
    const QString jsonPath = LectureSessionFileNames::sessionPath(folder, stem);
    QString reason;
    if (!SessionFiles::writeNew(jsonPath, *json, &reason))
        return failure(SessionMergerError::Kind::fileSystem, reason);
    written.keep();
    if (outcome.file)
        outcome.file->keep();
    if (options.progress)
        options.progress->store(1.0);
    return { jsonPath, std::nullopt };
}
