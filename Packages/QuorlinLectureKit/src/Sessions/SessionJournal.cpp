#include "Sessions/SessionJournal.h"

#include "Sessions/SessionEventCoding.h"

#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinCore/Storage/RegularFile.h>

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLockFile>

#include <cmath>
#include <memory>

namespace {

const QString sessionKey = QStringLiteral("session");
const QString eventKey = QStringLiteral("event");
const QString audioStartOffsetKey = QStringLiteral("audioStartOffset");

QString lockPath(const QString& journalPath)
{
    return journalPath + QStringLiteral(".lock");
}

// A line is looked at in pieces of this size at most: QIODevice::readLine(n) takes a buffer of n
// bytes whatever the line's length, and one of the whole limit for each short line of a journal
// cost a 64 MB allocation a line.
constexpr qint64 linePiece = 64 * 1024;

// One line of at most `limit` bytes, its line break included. `whole` is false for a line cut
// off by the end of the file; `tooLong` is set (and the rest of the line passed over) for a
// longer one.
QByteArray readBoundedLine(QFile& file, qint64 limit, qint64& budget, bool& whole, bool& tooLong)
{
    whole = false;
    tooLong = false;
    const qint64 most = std::min(limit, budget) + 1;
    const qint64 start = file.pos();
    // Most lines fit in one piece. A longer one is looked through piece by piece, keeping only the
    // last piece, and read again in one go once it is seen to end within the limit: no line is
    // built up from pieces (a copy of all of it each time its buffer grows).
    QByteArray line = file.readLine(std::min(linePiece, most));
    qint64 length = line.size();
    while (!line.isEmpty() && !line.endsWith('\n') && length < most && !file.atEnd()) {
        line = file.readLine(std::min(linePiece, most - length));
        length += line.size();
    }
    budget -= length;
    if (line.endsWith('\n')) {
        if (length > line.size())
            line = file.seek(start) ? file.read(length) : QByteArray();
        // Read again, it is whole unless the file changed in between.
        whole = line.size() == length && line.endsWith('\n');
        return line;
    }
    if (file.atEnd() || budget <= 0)
        return line;
    // Longer than the limit: skip to the next line break.
    tooLong = true;
    while (budget > 0 && !file.atEnd()) {
        const QByteArray rest = file.readLine(std::min<qint64>(budget, 1 << 20) + 1);
        budget -= rest.size();
        if (rest.isEmpty() || rest.endsWith('\n'))
            break;
    }
    return {};
}

} // namespace

SessionJournal::SessionJournal() = default;

SessionJournal::~SessionJournal()
{
    close();
}

QString SessionJournal::fileSuffix()
{
    return QStringLiteral(".journal");
}

QString SessionJournal::audioPathFor(const QString& journalPath)
{
    QString path = journalPath;
    if (path.endsWith(fileSuffix()))
        path.chop(fileSuffix().size());
    return path + QStringLiteral(".m4a");
}

bool SessionJournal::open(const QString& path, const LectureSession& session)
{
    close();
    LectureSession header = session;
    header.events.clear();
    QString error;
    const std::optional<QByteArray> encoded = header.encodedData(&error);
    if (!encoded) {
        quorlinLog(QStringLiteral("Quorlin: session journal failed — %1").arg(error));
        return false;
    }
    auto lock = std::make_unique<QLockFile>(lockPath(path));
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        quorlinLog(QStringLiteral("Quorlin: session journal failed — %1 is locked").arg(path));
        return false;
    }
    file_.setFileName(path);
    // Unbuffered: each line is handed to the system when it is appended, so it survives the
    // process.
    if (!file_.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
        quorlinLog(QStringLiteral("Quorlin: session journal failed — %1").arg(file_.errorString()));
        return false;
    }
    file_.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    lock_ = std::move(lock);
    appendLine(QJsonObject { { sessionKey, QJsonDocument::fromJson(*encoded).object() } });
    return true;
}

void SessionJournal::appendEvent(const SessionTimedEvent& event)
{
    if (!file_.isOpen())
        return;
    if (const std::optional<QJsonObject> encoded = SessionEventCoding::encoded(event))
        appendLine(QJsonObject { { eventKey, *encoded } });
}

void SessionJournal::appendAudioStartOffset(double seconds)
{
    if (file_.isOpen() && std::isfinite(seconds))
        appendLine(QJsonObject { { audioStartOffsetKey, seconds } });
}

void SessionJournal::appendLine(const QJsonObject& object)
{
    QByteArray line = QJsonDocument(object).toJson(QJsonDocument::Compact);
    line.append('\n');
    if (file_.write(line) != line.size())
        quorlinLog(QStringLiteral("Quorlin: session journal failed — %1").arg(file_.errorString()));
}

void SessionJournal::close()
{
    if (file_.isOpen())
        file_.close();
    if (lock_)
        lock_->unlock();
    lock_.reset();
}

void SessionJournal::remove()
{
    const QString path = file_.fileName();
    const bool wasOpen = file_.isOpen();
    close();
    if (wasOpen && !path.isEmpty())
        QFile::remove(path);
}

bool SessionJournal::isInUse(const QString& path)
{
    QLockFile lock(lockPath(path));
    // A lock is stale only when its process is gone (then it is taken over here), never by age:
    // a lecture runs for hours.
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0))
        return lock.error() == QLockFile::LockFailedError;
    lock.unlock();
    return false;
}

std::optional<SessionJournal::Contents> SessionJournal::read(const QString& path, QString* error)
{
    const auto failed = [&](const QString& why) -> std::optional<Contents> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    const QFileInfo info(path);
    if (!info.isFile() || info.isSymLink())
        return failed(QStringLiteral("not a file"));
    // Only a regular file, opened without waiting: a FIFO put there meanwhile is refused too.
    QString reason;
    const std::unique_ptr<QFile> opened = RegularFile::openForReading(path, &reason);
    if (!opened)
        return failed(reason);
    QFile& file = *opened;

    Contents contents;
    bool haveSession = false;
    qint64 budget = maximumFileSize;
    while (budget > 0 && !file.atEnd() && contents.session.events.size() < maximumEvents) {
        bool whole = false;
        bool tooLong = false;
        const QByteArray line = readBoundedLine(file, maximumLineSize, budget, whole, tooLong);
        if (!whole) {
            // Cut off while written, or too long: the line is left out.
            if (tooLong || !line.isEmpty())
                ++contents.skippedLines;
            if (!haveSession && !tooLong)
                break;
            continue;
        }
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(line, &parseError);
        if (parseError.error != QJsonParseError::NoError || !document.isObject() || document.object().size() != 1) {
            ++contents.skippedLines;
            if (!haveSession)
                break;
            continue;
        }
        const QJsonObject object = document.object();
        if (!haveSession) {
            if (!object.value(sessionKey).isObject())
                break;
            const std::optional<LectureSession> session
                = LectureSession::decoded(QJsonDocument(object.value(sessionKey).toObject()).toJson());
            if (!session)
                break;
            contents.session = *session;
            contents.session.events.clear();
            haveSession = true;
            continue;
        }
        if (object.value(eventKey).isObject()) {
            if (std::optional<SessionTimedEvent> event = SessionEventCoding::decoded(object.value(eventKey).toObject());
                event && event->elapsedSeconds >= 0) {
                if (event->elapsedSeconds <= LectureSession::longestSeconds)
                    contents.session.events.append(std::move(*event));
                else
                    ++contents.eventsPastLongest;
                continue;
            }
        } else if (object.value(audioStartOffsetKey).isDouble()) {
            const double offset = object.value(audioStartOffsetKey).toDouble();
            if (std::abs(offset) <= LectureSession::longestSeconds) {
                contents.session.audioStartOffset = offset;
                continue;
            }
        }
        ++contents.skippedLines;
    }
    if (!haveSession)
        return failed(QStringLiteral("not a session journal"));
    return contents;
}
