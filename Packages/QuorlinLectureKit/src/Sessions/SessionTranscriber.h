#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

#include <QuorlinPlatform/Speech/SpeechRecognizer.h>

// Turns a session's audio into timed text and keeps it beside the session JSON as
// "<stem>.transcript.json". The locales are tried in order; the first that recognizes wins.
namespace SessionTranscriber {

struct Segment {
    double t = 0.0; // seconds from the start of the audio file (not session time)
    double d = 0.0;
    QString text;
    bool operator==(const Segment&) const = default;
};

struct Transcript {
    QString locale;
    QString sessionName; // the audio file's name without its extension
    QDateTime createdAt;
    QList<Segment> segments;
    bool operator==(const Transcript&) const = default;

    // The last segment starting at or before `time`.
    std::optional<Segment> segmentAt(double time) const;
};

struct TranscribeError {
    enum class Kind {
        recognizerUnavailable,
        permissionDenied,
        permissionDeniedAfterInitialRequest,
        noSession,
        noAudio,
        writeFailure,
        recognizerFailed // the recognizer's own error, passed on
    };
    Kind kind = Kind::recognizerUnavailable;
    QString detail; // the locale of recognizerUnavailable; the recognizer's text of recognizerFailed
    QString description() const;
};

using Result = std::variant<Transcript, TranscribeError>;

// The recognized words cut into phrases, one segment each: a phrase ends with its utterance, at a
// pause of `phrasePause` or more between words, and before it would pass `phraseCharacters`
// characters (two lines of the transcript panel). Words are in time order.
inline constexpr double phrasePause = 0.3;
inline constexpr qsizetype phraseCharacters = 60;
QList<Segment> phrases(const QList<SpeechRecognizer::Segment>& words);

// Runs on the calling thread (it blocks while recognizing): the permission step, then each locale.
Result transcribeNow(SpeechRecognizer& recognizer, const QString& audioPath, const QStringList& preferredLocales);
// The same on a worker thread; `done` runs on `context`'s thread unless `context` is gone by then.
void transcribe(const QString& audioPath, const QStringList& preferredLocales, QObject* context,
    std::function<void(Result)> done, std::function<std::unique_ptr<SpeechRecognizer>()> makeRecognizer = {});

// There is no speech permission on Linux: always granted; the attempt is still recorded under
// "speechRecognitionPermissionRequestAttempted".
bool requestPermission();

// The transcript file of a session JSON, replaced whole; the path written, or nothing with `error`.
std::optional<QString> save(const Transcript& transcript, const QString& sessionJSONPath, QString* error = nullptr);
std::optional<Transcript> load(const QString& sessionJSONPath);
std::optional<QByteArray> encoded(const Transcript& transcript, QString* error = nullptr);
std::optional<Transcript> decoded(const QByteArray& json, QString* error = nullptr);

// Outside transcript files are read up to this size.
inline constexpr qint64 maximumFileSize = 64LL * 1024 * 1024;

} // namespace SessionTranscriber
