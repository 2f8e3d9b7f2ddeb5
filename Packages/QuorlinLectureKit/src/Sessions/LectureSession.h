#pragma once

#include <QuorlinLectureKit/Sessions/SessionDeckParts.h>
#include <QuorlinLectureKit/Sessions/SessionEvent.h>
#include <QuorlinLectureKit/Sessions/SessionFiles.h>
#include <QuorlinLectureKit/Sessions/SessionReadFailure.h>

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <cmath>
#include <optional>

// One recorded lecture: the deck it was given from, when it ran and its timed events, with the
// names of the audio and thumbnail files beside its JSON file.
struct LectureSession {
    std::optional<QString> sourceURL; // file-system path of the deck
    std::optional<QByteArray> sourceBookmarkData;
    std::optional<QString> sourceName;
    QDateTime startedAt;
    std::optional<QDateTime> endedAt;
    QList<SessionTimedEvent> events; // in the order they were logged
    std::optional<QString> audioFile;
    std::optional<double> audioStartOffset;
    std::optional<QString> thumbnailFile;
    std::optional<QString> title;
    std::optional<QStringList> tags;
    // The later decks of a session joined from lectures on different decks, in order; empty for a
    // session given on one deck (SessionDeckParts).
    QList<SessionDeckPart> deckParts;

    // Where the recording ends when that is after its last event (stored as "duration"): a
    // session recovered after a crash ends where its journal and audio end, a split's first part
    // at the cut. Absent for a session that ends with its last event.
    std::optional<double> storedDuration;

    // How long the session runs: the time of the last event, or the stored end when that is
    // later; 0 without either.
    double duration() const
    {
        const double last = events.isEmpty() ? 0.0 : events.last().elapsedSeconds;
        return storedDuration && *storedDuration > last ? *storedDuration : last;
    }
    // Makes the session run until `seconds`: stored only when that reaches past the last event
    // (else the last event ends it, and nothing is stored).
    void setDuration(double seconds)
    {
        const double last = events.isEmpty() ? 0.0 : events.last().elapsedSeconds;
        if (std::isfinite(seconds) && seconds > last)
            storedDuration = seconds;
        else
            storedDuration.reset();
    }

    bool operator==(const LectureSession&) const = default;

    // The longest a session may run, and so the largest time any of its members may hold (the
    // film of a session is refused past it too): a number past it in a file marks the file
    // damaged rather than driving hours of work.
    static constexpr double longestSeconds = 24.0 * 3600.0;

    // The one JSON form of a session (LectureSessionCoding.cpp): indented, keys sorted, optional
    // values left out, dates in UTC whole seconds ("2025-03-14T09:26:53Z"), bytes as Base64.
    // Encoding fails on a non-finite number or deck parts that do not fit the events; decoding
    // fails on anything the form does not allow.
    // Failures describe themselves in English through `error`.
    std::optional<QByteArray> encodedData(QString* error = nullptr) const;
    static std::optional<LectureSession> decoded(const QByteArray& json, QString* error = nullptr);
    // Reads a whole file of at most maximumFileSize bytes, then decodes it.
    static std::optional<LectureSession> load(const QString& path, QString* error = nullptr);
    // The same, saying why not in words for the user as well.
    static std::optional<LectureSession> load(const QString& path, SessionReadFailure& failure);
    // Encodes, then replaces the file whole (written aside, then renamed); a failure leaves an
    // earlier file as it was.
    bool write(const QString& path, QString* error = nullptr) const;

    static constexpr qint64 maximumFileSize = 256LL * 1024 * 1024;

    // Sidecar files, found beside the session JSON at `jsonPath` by their stored names, only the
    // session's own (SessionFiles::ownSidecar): nothing without a stored name or for a name that
    // is not the session's own; with `requireExisting`, nothing for a missing file.
    std::optional<QString> audioPath(const QString& jsonPath, bool requireExisting) const;
    std::optional<QString> thumbnailPath(const QString& jsonPath, bool requireExisting) const;
    // Audio, thumbnail, then (when asked for) the transcript, each only the session's own.
    QStringList sidecarPaths(const QString& jsonPath, bool requireExisting, bool includeTranscript) const;
    // The stored names that are treated as absent, because they are not the session's own.
    QList<SessionFiles::RefusedSidecar> refusedSidecars(const QString& jsonPath) const;
    // Deletes the session's own sidecar files that exist; failures are ignored; the JSON stays.
    void removeSidecars(const QString& jsonPath, bool includeTranscript) const;
};
