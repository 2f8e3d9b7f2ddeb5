#include "Bundles/SessionBundleExporter.h"

#include "Bundles/StoredZipArchive.h"
#include "Sessions/LectureSession.h"
#include "Sessions/LectureSessionFileNames.h"
#include "Sessions/SessionFiles.h"

#include <QuorlinCore/Localization/PlainReasons.h>
#include <QuorlinCore/Logging/QuorlinLog.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStorageInfo>
#include <QUuid>

#include <cmath>

namespace SessionBundleExporter {

namespace {

const QString sessionEntry = QStringLiteral("session.json");
const QString audioEntry = QStringLiteral("audio.m4a");
const QString thumbnailEntry = QStringLiteral("thumbnail.png");
const QString transcriptEntry = QStringLiteral("transcript.json");
const QString manifestEntry = QStringLiteral("manifest.json");

// Fresh suffixes tried when names are taken (each is new, so this is only ever reached by a race).
constexpr int importAttempts = 64;
// Bytes of a stem's name part, so that the longest sidecar name stays within the file system's 255.
constexpr qsizetype stemByteLimit = 200;

std::optional<QByteArray> readSidecar(const std::optional<QString>& path, std::optional<SessionBundleError>* error)
{
    if (!path || !QFileInfo(*path).isFile())
        return std::nullopt;
    QString reason;
    std::optional<QByteArray> bytes = SessionFiles::readWhole(*path, StoredZipArchive::maximumEntrySize, &reason);
    if (!bytes)
        *error = SessionBundleError::packageFailure(reason);
    return bytes;
}

// The stem an imported session is filed under: the last component of the original name without
// its extension, never empty, never hidden, and short enough for every sidecar name.
QString importStem(const QString& originalName)
{
    QString name = originalName.mid(originalName.lastIndexOf(QLatin1Char('/')) + 1);
    name.remove(QChar(0));
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        name.truncate(dot);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("session");
    if (name.startsWith(QLatin1Char('.')))
        name[0] = QLatin1Char('_');
    // "x.transcript" would file the session under the name of the transcript of a session "x".
    if (name.endsWith(QLatin1String(".transcript"), Qt::CaseInsensitive))
        name += QStringLiteral("-session");
    while (name.toUtf8().size() > stemByteLimit)
        name.chop(name.size() >= 2 && name.at(name.size() - 1).isLowSurrogate() ? 2 : 1);
    return name;
}

QString importSuffix()
{
    return QStringLiteral("-imported-") + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8).toUpper();
}

} // namespace

QString proposedBundleName(const QString& sessionJSONPath)
{
    return QFileInfo(sessionJSONPath).completeBaseName() + QLatin1Char('.') + QLatin1String(bundleExtension);
}

std::optional<SessionBundleError> exportBundle(const QString& sessionJSONPath, const QString& destination)
{
    const std::optional<QByteArray> json = SessionFiles::readWhole(sessionJSONPath, LectureSession::maximumFileSize);
    const std::optional<LectureSession> session = json ? LectureSession::decoded(*json) : std::nullopt;
    if (!session)
        return SessionBundleError::noSession();

    // Only the session's own files go in (SessionFiles): a stored name that is another session's
    // file, or no plain name of its kind, is left out, and so is its name in the manifest. An own
    // name whose file is missing is still named there.
    QList<StoredZipArchive::File> files { { sessionEntry, *json } };
    QJsonObject manifest;
    manifest.insert(QStringLiteral("version"), 1);
    manifest.insert(QStringLiteral("originalName"), QFileInfo(sessionJSONPath).fileName());
    const struct {
        std::optional<QString> path;
        bool namedWhenMissing;
        const QString& entry;
        QString manifestKey;
    } sidecars[] = {
        { session->audioPath(sessionJSONPath, false), true, audioEntry, QStringLiteral("originalAudio") },
        { session->thumbnailPath(sessionJSONPath, false), true, thumbnailEntry, QStringLiteral("originalThumbnail") },
        { SessionFiles::ownTranscript(sessionJSONPath, true), false, transcriptEntry,
            QStringLiteral("originalTranscript") },
    };
    for (const auto& sidecar : sidecars) {
        std::optional<SessionBundleError> error;
        std::optional<QByteArray> bytes = readSidecar(sidecar.path, &error);
        if (error)
            return error;
        if (bytes)
            files.append({ sidecar.entry, std::move(*bytes) });
        if (sidecar.path && (bytes || sidecar.namedWhenMissing))
            manifest.insert(sidecar.manifestKey, QFileInfo(*sidecar.path).fileName());
    }
    files.append({ manifestEntry, QJsonDocument(manifest).toJson(QJsonDocument::Indented) });

    // The archive goes to a temporary name and replaces the destination only when complete.
    return StoredZipArchive::write(files, destination);
}

// The import itself; importBundle() logs what it refused.
static ImportResult importInto(const QString& bundlePath, const QString& folder)
{
    if (!QDir().mkpath(folder))
        return { {}, SessionBundleError { SessionBundleError::Kind::unpackFailure,
            PlainReasons::of(SystemFailure::noPermission), 0, QStringLiteral("cannot create the folder ") + folder } };
    // What the entries will take is known before any is decoded: more than the folder's free
    // space is refused there, rather than filling the disk.
    const QStorageInfo volume(folder);
    const std::optional<qint64> room
        = volume.isValid() && volume.bytesAvailable() >= 0 ? std::optional(volume.bytesAvailable()) : std::nullopt;
    StoredZipArchive::ReadResult archive = StoredZipArchive::readEntries(bundlePath, room);
    if (archive.error)
        return { {}, archive.error };
    const StoredZipArchive::Entries& entries = archive.entries;
    if (!entries.contains(manifestEntry))
        return { {}, SessionBundleError::damaged(QStringLiteral("missing manifest.json")) };
    const QJsonObject manifest = QJsonDocument::fromJson(entries.value(manifestEntry)).object();
    const QJsonValue version = manifest.value(QStringLiteral("version"));
    const QJsonValue originalName = manifest.value(QStringLiteral("originalName"));
    if (!version.isDouble() || version.toDouble() != std::floor(version.toDouble()) || !originalName.isString())
        return { {}, SessionBundleError::damaged(QStringLiteral("unreadable manifest.json")) };
    if (!entries.contains(sessionEntry))
        return { {}, SessionBundleError::damaged(QStringLiteral("missing session.json")) };

    const QString originalStem = importStem(originalName.toString());
    const std::optional<LectureSession> session = LectureSession::decoded(entries.value(sessionEntry));
    const bool hasAudio = entries.contains(audioEntry);
    const bool hasThumbnail = entries.contains(thumbnailEntry);
    const bool hasTranscript = entries.contains(transcriptEntry);

    for (int attempt = 0; attempt < importAttempts; ++attempt) {
        const QString stem = attempt == 0 ? originalStem : originalStem + importSuffix();
        const QString jsonPath = LectureSessionFileNames::sessionPath(folder, stem);
        const QString audioPath = LectureSessionFileNames::audioPath(folder, stem);
        const QString thumbnailPath = LectureSessionFileNames::thumbnailPath(folder, stem);
        const QString transcriptPath = LectureSessionFileNames::transcriptPath(folder, stem);
        // Any of the four names taken means another session lives under this stem.
        if (QFileInfo::exists(jsonPath) || QFileInfo::exists(audioPath) || QFileInfo::exists(thumbnailPath)
            || QFileInfo::exists(transcriptPath))
            continue;

        QByteArray json = entries.value(sessionEntry);
        if (session) {
            // A sidecar name the bundle carries no file for would point at whatever else has that
            // name here (and a later delete would remove it): it is dropped.
            LectureSession imported = *session;
            imported.audioFile = hasAudio ? std::optional(QFileInfo(audioPath).fileName()) : std::nullopt;
            imported.thumbnailFile = hasThumbnail ? std::optional(QFileInfo(thumbnailPath).fileName()) : std::nullopt;
            QString reason;
            const std::optional<QByteArray> encoded = imported.encodedData(&reason);
            if (!encoded)
                return { {}, SessionBundleError::unpackFailure(reason) };
            json = *encoded;
        }
        QString reason;
        if (!SessionFiles::writeNew(jsonPath, json, &reason)) {
            if (QFileInfo::exists(jsonPath))
                continue; // taken since the test above
            return { {}, SessionBundleError::unpackFailure(reason) };
        }
        const struct {
            bool present;
            const QString& entry;
            const QString& path;
        } sidecars[] = { { hasAudio, audioEntry, audioPath }, { hasThumbnail, thumbnailEntry, thumbnailPath },
            { hasTranscript, transcriptEntry, transcriptPath } };
        for (const auto& sidecar : sidecars) {
            if (sidecar.present && !SessionFiles::writeNew(sidecar.path, entries.value(sidecar.entry), &reason))
                return { {}, SessionBundleError::unpackFailure(reason) };
        }
        return { jsonPath, std::nullopt };
    }
    return { {}, SessionBundleError { SessionBundleError::Kind::unpackFailure, PlainReasons::of(SystemFailure::busy), 0,
        QStringLiteral("no free session name in ") + folder } };
}

ImportResult importBundle(const QString& bundlePath, const QString& folder)
{
    ImportResult result = importInto(bundlePath, folder);
    if (result.error)
        quorlinLog(QStringLiteral("Quorlin: bundle import refused file=%1 reason=%2 detail=%3")
                       .arg(quorlinQuoted(bundlePath), result.error->localizedDescription(), result.error->detail));
    return result;
}

} // namespace SessionBundleExporter
