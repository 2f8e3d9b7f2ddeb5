#pragma once

#include <QuorlinLectureKit/Sessions/SessionEvent.h>

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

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

    // The time of the last event; 0 without events.
    double duration() const { return events.isEmpty() ? 0.0 : events.last().elapsedSeconds; }
};
