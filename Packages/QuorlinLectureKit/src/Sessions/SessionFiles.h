#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// File helpers shared by the writers of session, bundle and book files.
namespace SessionFiles {

// A plain file name that stays in the folder it is joined to: not empty, not "." or "..", and
// without "/", "\" or NUL.
bool isBareFileName(const QString& name);

// The one rule of which files are a session's own. The session JSON names its audio and its
// thumbnail ("audioFile", "thumbnailFile"); its transcript is found by the JSON's own name. A
// stored name is outside data: it stands for a file only when it is a plain name of its kind that
// is no other session's, and is treated as absent otherwise (nothing is read, played, copied,
// exported or deleted through it):
// - a bare file name: not empty, not hidden (so not "." or ".."), without "/", "\" or NUL;
// - with an extension of its kind (sidecarExtensions), in any case;
// - not another session's: its name without the extension is the JSON's own stem, or no session
//   JSON of that stem lies in the folder (a session whose JSON was renamed keeps its files, while
//   "<other>.m4a" beside "<other>.json" is that session's);
// - not a link that leads out of the folder.
// Every place that turns a stored sidecar name into a path goes through here.
enum class SidecarKind { audio, thumbnail };

// Why a stored sidecar name is treated as absent.
enum class SidecarRefusal {
    notPlain, // empty, hidden, a path, or a character no plain name holds
    wrongKind, // not an extension of its kind (a session's JSON, a thumbnail named as audio, …)
    anotherSessions, // the file of another session of the folder
    leadsElsewhere, // a link to a file outside the folder
};

// The extensions a sidecar of `kind` may have, lower case; the first is the one writers give.
QStringList sidecarExtensions(SidecarKind kind);

// Nothing when `name`, stored in the session JSON at `jsonPath`, names one of its own files.
std::optional<SidecarRefusal> sidecarRefusal(const QString& jsonPath, const QString& name, SidecarKind kind);

// The session's own sidecar by its stored name: nothing without a name, for a refused name, and
// (with `requireExisting`) when no regular file is there.
std::optional<QString> ownSidecar(
    const QString& jsonPath, const std::optional<QString>& name, SidecarKind kind, bool requireExisting = true);

// The session's transcript ("<stem>.transcript.json" beside the JSON), unless what lies there is a
// session of its own; with `requireExisting`, only when a file is there. Reads that file when it
// exists (a small one, normally): not on the GUI thread for a folder's worth.
std::optional<QString> ownTranscript(const QString& jsonPath, bool requireExisting = true);

// A stored sidecar name treated as absent, and why (LectureSession::refusedSidecars).
struct RefusedSidecar {
    QString name;
    SidecarKind kind = SidecarKind::audio;
    SidecarRefusal refusal = SidecarRefusal::notPlain;
    bool operator==(const RefusedSidecar&) const = default;
};
// "refused" log words: "not-plain", "wrong-kind", "another-session", "leads-elsewhere".
QString logName(SidecarRefusal refusal);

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
