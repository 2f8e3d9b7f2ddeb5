#pragma once

#include <QuorlinLectureKit/Sessions/LectureSession.h>

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// How the replay reads a session file (on any thread): bounded like the session reader, and
// without holding a long lecture's file whole.
namespace SessionFileReading {

// How much of the file's end readEnd gives.
inline constexpr qint64 endSize = 64 * 1024;

// The whole file; nothing when it cannot be read or holds more than LectureSession::maximumFileSize.
std::optional<QByteArray> readWhole(const QString& path);
// The file's last endSize bytes, where the members sorted after the events lie.
std::optional<QByteArray> readEnd(const QString& path);
// The session the file holds, read a piece at a time; only a file the direct reader leaves to the
// document reader (an unusual or damaged one) is read whole. On failure `failure` says why.
// `stop`, asked before each piece, ends the read with nothing once it answers true (the session
// is no longer wanted: another was opened, or Quorlin quits).
std::optional<LectureSession> read(
    const QString& path, SessionReadFailure& failure, const std::function<bool()>& stop = {});
// The deck path a session file states, read from its bytes (or its end) without decoding them:
// the string after the last "sourceURL" key (the key sorts after the events, so it lies near the
// end). Only a hint.
std::optional<QString> statedDeckPath(const QByteArray& bytes);

} // namespace SessionFileReading
