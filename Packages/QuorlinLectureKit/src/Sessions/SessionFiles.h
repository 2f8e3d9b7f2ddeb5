#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// File helpers shared by the writers of session, bundle and book files.
namespace SessionFiles {

// A plain file name that stays in the folder it is joined to: not empty, not "." or "..", and
// without "/", "\" or NUL.
bool isBareFileName(const QString& name);

// A sidecar file of the session JSON at `jsonPath` by its stored name: only a plain name, in the
// JSON's folder, and only when a file is there.
std::optional<QString> existingSidecar(const std::optional<QString>& name, const QString& jsonPath);

// Reasons given in `error` are plain words of the interface language (PlainReasons); the
// system's own words go to the log.

// Replaces `path` whole: written aside, then renamed; an earlier file stays on failure.
bool writeWhole(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// Writes a file that must not exist yet, whole (written aside, then linked into place without
// replacing anything). False when the name is taken or the write fails; nothing is left behind.
bool writeNew(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// Copies the regular file `source` (nothing else is opened, and the open never waits) to
// `destination`, which must not exist yet: written aside, then linked into place without replacing
// anything. False when the source is not a readable regular file, the name is taken or a write
// fails; nothing is left behind.
bool copyNew(const QString& source, const QString& destination, QString* error = nullptr);

// The whole file when it is a regular file of at most `limit` bytes (nothing else is opened).
std::optional<QByteArray> readWhole(const QString& path, qint64 limit, QString* error = nullptr);

} // namespace SessionFiles
