#include "Sessions/SessionTranscriber.h"

#include "Sessions/SessionFiles.h"

#include <QuorlinCore/Defaults/UserDefaults.h>
#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Storage/RegularFile.h>
#include <QuorlinPlatform/Speech/SpeechRecognizer.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>
#include <QThreadPool>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <memory>

namespace SessionTranscriber {

namespace {

QString utcText(const QDateTime& date)
{
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

std::optional<QDateTime> strictDate(const QJsonValue& value)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})Z$"));
    const QRegularExpressionMatch match = form.match(value.toString());
    if (!value.isString() || !match.hasMatch())
        return std::nullopt;
    const QDateTime date(QDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt()),
        QTime(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt()), QTimeZone::utc());
    if (!date.isValid())
        return std::nullopt;
    return date;
}

} // namespace

std::optional<Segment> Transcript::segmentAt(double time) const
{
    std::optional<Segment> found;
    for (const Segment& segment : segments) {
        if (segment.t <= time)
            found = segment;
    }
    return found;
}

QString TranscribeError::description() const
{
    switch (kind) {
    case Kind::recognizerUnavailable:
        return L::t(QStringLiteral("음성 인식을 사용할 수 없습니다: "), QStringLiteral("Recognizer unavailable: "))
            + detail;
    case Kind::permissionDenied:
    case Kind::permissionDeniedAfterInitialRequest:
        return L::t(
            QStringLiteral("음성 인식 권한이 없습니다"), QStringLiteral("Speech recognition permission denied"));
    case Kind::noSession:
        return L::t(QStringLiteral("불러온 세션이 없습니다"), QStringLiteral("No session loaded"));
    case Kind::noAudio:
        return L::t(QStringLiteral("세션에 오디오가 없습니다"), QStringLiteral("Session has no audio track"));
    case Kind::writeFailure:
        return L::t(QStringLiteral("녹취록을 저장할 수 없습니다"), QStringLiteral("Cannot write transcript"));
    case Kind::recognizerFailed:
        return detail;
    }
    return detail;
}

bool requestPermission()
{
    UserDefaults::standard().setValue(QStringLiteral("speechRecognitionPermissionRequestAttempted"), true);
    return true;
}

QList<Segment> phrases(const QList<SpeechRecognizer::Segment>& words)
{
    QList<Segment> cut;
    const SpeechRecognizer::Segment* previous = nullptr;
    for (const SpeechRecognizer::Segment& word : words) {
        const QString text = word.text.trimmed();
        if (text.isEmpty())
            continue;
        const bool joins = previous && !cut.isEmpty() && word.utterance == previous->utterance
            && word.start - (previous->start + previous->duration) < phrasePause
            && cut.last().text.size() + 1 + text.size() <= phraseCharacters;
        if (joins) {
            Segment& phrase = cut.last();
            phrase.text += QLatin1Char(' ') + text;
            phrase.d = std::max(phrase.d, word.start + word.duration - phrase.t);
        } else {
            cut.append({ word.start, word.duration, text });
        }
        previous = &word;
    }
    return cut;
}

Result transcribeNow(SpeechRecognizer& recognizer, const QString& audioPath, const QStringList& preferredLocales)
{
    if (!requestPermission())
        return TranscribeError { TranscribeError::Kind::permissionDenied, {} };
    if (preferredLocales.isEmpty())
        return TranscribeError { TranscribeError::Kind::recognizerUnavailable, QStringLiteral("no locale succeeded") };
    TranscribeError last;
    for (const QString& locale : preferredLocales) {
        if (!recognizer.isAvailable(locale)) {
            last = { TranscribeError::Kind::recognizerUnavailable, locale };
            continue;
        }
        QString error;
        const std::optional<QList<SpeechRecognizer::Segment>> words = recognizer.recognize(audioPath, locale, &error);
        if (!words) {
            last = { TranscribeError::Kind::recognizerFailed, error };
            continue;
        }
        Transcript transcript;
        transcript.locale = locale;
        transcript.sessionName = QFileInfo(audioPath).completeBaseName();
        transcript.segments = phrases(*words);
        transcript.createdAt = QDateTime::currentDateTimeUtc();
        return transcript;
    }
    return last;
}

void transcribe(const QString& audioPath, const QStringList& preferredLocales, QObject* context,
    std::function<void(Result)> done, std::function<std::unique_ptr<SpeechRecognizer>()> makeRecognizer)
{
    if (!makeRecognizer)
        makeRecognizer = [] { return SpeechRecognizer::create(); };
    QPointer<QObject> receiver(context);
    QThreadPool::globalInstance()->start(
        [audioPath, preferredLocales, receiver, done = std::move(done), makeRecognizer = std::move(makeRecognizer)] {
            std::unique_ptr<SpeechRecognizer> recognizer = makeRecognizer();
            Result result = transcribeNow(*recognizer, audioPath, preferredLocales);
            if (!receiver)
                return;
            QMetaObject::invokeMethod(
                receiver.data(),
                [receiver, done, result = std::move(result)] {
                    if (receiver)
                        done(result);
                },
                Qt::QueuedConnection);
        });
}

std::optional<QByteArray> encoded(const Transcript& transcript, QString* error)
{
    QJsonArray segments;
    for (const Segment& segment : transcript.segments) {
        if (!std::isfinite(segment.t) || !std::isfinite(segment.d)) {
            if (error)
                *error = QStringLiteral("Unable to encode a non-finite number in JSON.");
            return std::nullopt;
        }
        segments.append(QJsonObject { { QStringLiteral("d"), segment.d }, { QStringLiteral("t"), segment.t },
            { QStringLiteral("text"), segment.text } });
    }
    if (!transcript.createdAt.isValid()) {
        if (error)
            *error = QStringLiteral("Invalid date.");
        return std::nullopt;
    }
    const QJsonObject root { { QStringLiteral("createdAt"), utcText(transcript.createdAt) },
        { QStringLiteral("locale"), transcript.locale }, { QStringLiteral("segments"), segments },
        { QStringLiteral("sessionName"), transcript.sessionName } };
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

std::optional<Transcript> decoded(const QByteArray& json, QString* error)
{
    auto fail = [error](const QString& why) -> std::optional<Transcript> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return fail(QStringLiteral("The transcript is not a JSON object."));
    const QJsonObject root = document.object();
    Transcript transcript;
    if (!root.value(QStringLiteral("locale")).isString() || !root.value(QStringLiteral("sessionName")).isString())
        return fail(QStringLiteral("The transcript lacks its locale or session name."));
    transcript.locale = root.value(QStringLiteral("locale")).toString();
    transcript.sessionName = root.value(QStringLiteral("sessionName")).toString();
    const std::optional<QDateTime> created = strictDate(root.value(QStringLiteral("createdAt")));
    if (!created)
        return fail(QStringLiteral("Expected date string to be ISO8601-formatted."));
    transcript.createdAt = *created;
    if (!root.value(QStringLiteral("segments")).isArray())
        return fail(QStringLiteral("The transcript lacks its segments."));
    for (const QJsonValue& value : root.value(QStringLiteral("segments")).toArray()) {
        const QJsonObject object = value.toObject();
        if (!value.isObject() || !object.value(QStringLiteral("t")).isDouble()
            || !object.value(QStringLiteral("d")).isDouble() || !object.value(QStringLiteral("text")).isString())
            return fail(QStringLiteral("A segment lacks \"t\", \"d\" or \"text\"."));
        transcript.segments.append({ object.value(QStringLiteral("t")).toDouble(),
            object.value(QStringLiteral("d")).toDouble(), object.value(QStringLiteral("text")).toString() });
    }
    return transcript;
}

std::optional<QString> save(const Transcript& transcript, const QString& sessionJSONPath, QString* error)
{
    const std::optional<QByteArray> bytes = encoded(transcript, error);
    if (!bytes)
        return std::nullopt;
    // Never over a session stored under the transcript's name (SessionFiles::ownTranscript).
    const std::optional<QString> own = SessionFiles::ownTranscript(sessionJSONPath, false);
    if (!own) {
        if (error)
            *error = QStringLiteral("Another session is stored under the transcript's name.");
        return std::nullopt;
    }
    const QString path = *own;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(*bytes) != bytes->size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    return path;
}

std::optional<Transcript> load(const QString& sessionJSONPath)
{
    const std::optional<QString> own = SessionFiles::ownTranscript(sessionJSONPath, true);
    const std::unique_ptr<QFile> opened = own ? RegularFile::openForReading(*own) : nullptr;
    if (!opened || opened->size() > maximumFileSize)
        return std::nullopt;
    QFile& file = *opened;
    // A buffer of what the file holds, not of the bound (set up whole on every read).
    const QByteArray bytes = file.read(std::min(file.size(), maximumFileSize) + 1);
    if (bytes.size() > maximumFileSize)
        return std::nullopt;
    return decoded(bytes);
}

} // namespace SessionTranscriber
