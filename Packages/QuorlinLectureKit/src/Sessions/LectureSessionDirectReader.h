#pragma once

#include <QuorlinLectureKit/Sessions/LectureSession.h>
#include <QuorlinLectureKit/Sessions/SessionReadFailure.h>

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

class QIODevice;

// The two readers of a session file. LectureSession::decoded tries the direct one first and
// leaves everything it does not vouch for to the document reader.
namespace LectureSessionCoding {

// Parses the whole file into a QJsonDocument and reads it member by member; a failure names the
// member that failed (in `error` for the log, in `failure` also for the user).
std::optional<LectureSession> decodedFromDocument(
    const QByteArray& json, QString* error = nullptr, SessionReadFailure* failure = nullptr);

// The first time of the session outside what a session can hold (an event time or the stored end
// outside 0 to LectureSession::longestSeconds, an audio offset beyond that either way, or not a
// number): such a session is damaged, and nothing works from it.
std::optional<SessionReadFailure> timesOutOfRange(const LectureSession& session);

// Reads the events of a well-formed file straight from its bytes (strokes make up nearly all of
// a long lecture's file), without building a document of it. The few members of the top level and
// any event it does not read itself (escaped or non-ASCII text, unusual forms) go through the
// document reader, so the result is always the one decodedFromDocument gives. Nothing when the
// file is malformed or holds anything it cannot vouch for; the caller then asks
// decodedFromDocument, which also words the failure.
std::optional<LectureSession> decodedDirectly(const QByteArray& json);
// The same, reading `device` from where it stands a piece at a time (a long lecture's file is
// never held whole); nothing also when it holds more than `maximumSize` bytes or cannot be read,
// or when `stop` (asked before each piece) answers true: the reader is no longer wanted.
std::optional<LectureSession> decodedDirectly(
    QIODevice& device, qint64 maximumSize, const std::function<bool()>& stop = {});

} // namespace LectureSessionCoding
