#include "Recorder/RecordingJournal.h"

#include "Recorder/RecordingSideFiles.h"

#include <QuorlinCore/Logging/QuorlinLog.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QUuid>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemReason()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool writeNoteBytes(int descriptor, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(descriptor, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

// The note's bytes, read from its open descriptor (bounded).
std::optional<QByteArray> readNote(int descriptor)
{
    struct stat status { };
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)
        || status.st_size > RecordingJournal::maximumNoteBytes)
        return std::nullopt;
    QByteArray bytes(qsizetype(status.st_size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t read = ::pread(descriptor, bytes.data() + done, size_t(bytes.size() - done), done);
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0)
            break;
        done += read;
    }
    bytes.truncate(done);
    return bytes;
}

// Whether the note's file still has a name (its owner may have finished it just now).
bool stillNamed(int descriptor)
{
    struct stat status { };
    return ::fstat(descriptor, &status) == 0 && status.st_nlink > 0;
}

} // namespace

RecordingJournal::Entry::Entry(int descriptor, QString path, Record record)
    : descriptor_(descriptor)
    , path_(std::move(path))
    , record_(std::move(record))
{
}

RecordingJournal::Entry::~Entry()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

void RecordingJournal::Entry::finished()
{
    if (descriptor_ < 0)
        return;
    // The name goes while the lock is still held: nobody takes the note in between.
    ::unlink(QFile::encodeName(path_).constData());
    ::close(descriptor_);
    descriptor_ = -1;
}

QString RecordingJournal::defaultFolder()
{
    QString data = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (data.isEmpty())
        data = QDir::homePath() + QStringLiteral("/.local/share/quorlin");
    return data + QStringLiteral("/unfinished-recordings");
}

RecordingJournal::RecordingJournal(QString folder)
    : folder_(std::move(folder))
{
}

QByteArray RecordingJournal::encode(const Record& record)
{
    QJsonObject object;
    object.insert(QStringLiteral("version"), 1);
    object.insert(QStringLiteral("video"), record.videoPath);
    if (record.microphonePath)
        object.insert(QStringLiteral("microphone"), *record.microphonePath);
    object.insert(QStringLiteral("pid"), qint64(::getpid()));
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<RecordingJournal::Record> RecordingJournal::decode(const QByteArray& bytes)
{
    if (bytes.size() > maximumNoteBytes)
        return std::nullopt;
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    if (object.value(QStringLiteral("version")).toInt() != 1 || !object.value(QStringLiteral("video")).isString())
        return std::nullopt;
    Record record;
    record.videoPath = object.value(QStringLiteral("video")).toString();
    const QFileInfo video(record.videoPath);
    // A recording's video: an absolute ".mp4" path, by a name its side files can be named after.
    if (!QDir::isAbsolutePath(record.videoPath) || video.suffix() != QLatin1String("mp4")
        || QDir::cleanPath(record.videoPath) != record.videoPath || video.completeBaseName().isEmpty())
        return std::nullopt;
    const QJsonValue microphone = object.value(QStringLiteral("microphone"));
    if (microphone.isString()) {
        // Only the side file of this very video, in its folder.
        const QFileInfo side(microphone.toString());
        const std::optional<RecordingSideFiles::Parsed> parsed = RecordingSideFiles::parse(side.fileName());
        if (!parsed || parsed->kind != RecordingSideFiles::Kind::microphone || parsed->stem != video.completeBaseName()
            || side.absolutePath() != video.absolutePath()
            || QDir::cleanPath(microphone.toString()) != microphone.toString())
            return std::nullopt;
        record.microphonePath = microphone.toString();
    } else if (!microphone.isUndefined() && !microphone.isNull()) {
        return std::nullopt;
    }
    return record;
}

std::unique_ptr<RecordingJournal::Entry> RecordingJournal::begin(const Record& record, QString* error) const
{
    const auto fail = [&](const QString& reason) -> std::unique_ptr<Entry> {
        if (error)
            *error = reason;
        return nullptr;
    };
    if (!QDir().mkpath(folder_))
        return fail(QStringLiteral("cannot make the folder %1").arg(folder_));
    const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // Written whole under a hidden name, then named: a note is never read half written. The lock
    // stays with the file through the rename.
    const QString writing = QDir(folder_).filePath(QStringLiteral(".%1.writing").arg(name));
    const QString path = QDir(folder_).filePath(name + QStringLiteral(".json"));
    const int descriptor
        = ::open(QFile::encodeName(writing).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0)
        return fail(systemReason());
    const QByteArray bytes = encode(record);
    // Not synced to the disk: the start of a recording does not wait on it. A power loss that takes
    // the note leaves the side files, which are found by their names all the same.
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0 || !writeNoteBytes(descriptor, bytes)
        || ::rename(QFile::encodeName(writing).constData(), QFile::encodeName(path).constData()) != 0) {
        const QString reason = systemReason();
        ::unlink(QFile::encodeName(writing).constData());
        ::close(descriptor);
        return fail(reason);
    }
    return std::make_unique<Entry>(descriptor, path, record);
}

RecordingJournal::Scan RecordingJournal::scan() const
{
    Scan scan;
    const QDir folder(folder_);
    const QFileInfoList files
        = folder.entryInfoList({ QStringLiteral("*.json"), QStringLiteral(".*.writing") }, QDir::Files | QDir::Hidden);
    for (const QFileInfo& file : files) {
        const QByteArray path = QFile::encodeName(file.absoluteFilePath());
        const int descriptor = ::open(path.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (descriptor < 0)
            continue;
        const bool held = ::flock(descriptor, LOCK_EX | LOCK_NB) != 0;
        const bool note = file.fileName().endsWith(QLatin1String(".json"));
        const std::optional<QByteArray> bytes = note ? readNote(descriptor) : std::nullopt;
        const std::optional<Record> record = bytes ? decode(*bytes) : std::nullopt;
        if (held) {
            if (record)
                scan.running.push_back(*record);
            ::close(descriptor);
            continue;
        }
        if (!stillNamed(descriptor)) {
            ::close(descriptor);
            continue;
        }
        if (!record) {
            // Half written (the process ended as it wrote it), or not one of ours.
            quorlinLog(
                QStringLiteral("Quorlin Recording: removed an unreadable recording note %1").arg(file.fileName()));
            ::unlink(path.constData());
            ::close(descriptor);
            continue;
        }
        scan.unfinished.push_back(std::make_unique<Entry>(descriptor, file.absoluteFilePath(), *record));
    }
    return scan;
}
