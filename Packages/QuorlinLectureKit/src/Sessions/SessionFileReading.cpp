#include "Sessions/SessionFileReading.h"

#include "Sessions/LectureSessionDirectReader.h"

#include <QuorlinCore/Storage/RegularFile.h>

#include <QFile>

#include <algorithm>
#include <memory>

std::optional<QByteArray> SessionFileReading::readWhole(const QString& path)
{
    const std::unique_ptr<QFile> opened = RegularFile::openForReading(path);
    if (!opened || opened->size() > LectureSession::maximumFileSize)
        return std::nullopt;
    QFile& file = *opened;
    // A buffer of what the file holds (and a byte more, for a file that grew meanwhile): one of
    // the bound's size would be set up whole on every load, a quarter of a gigabyte.
    QByteArray bytes = file.read(std::min(file.size(), LectureSession::maximumFileSize) + 1);
    if (bytes.size() > LectureSession::maximumFileSize)
        return std::nullopt;
    return bytes;
}

std::optional<QByteArray> SessionFileReading::readEnd(const QString& path)
{
    const std::unique_ptr<QFile> file = RegularFile::openForReading(path);
    if (!file || file->size() > LectureSession::maximumFileSize
        || !file->seek(std::max<qint64>(0, file->size() - endSize)))
        return std::nullopt;
    return file->read(endSize);
}

std::optional<LectureSession> SessionFileReading::read(
    const QString& path, SessionReadFailure& failure, const std::function<bool()>& stop)
{
    // A session folder is anyone's to fill: only a regular file is read, and the open never waits.
    if (const std::unique_ptr<QFile> file = RegularFile::openForReading(path);
        file && file->size() <= LectureSession::maximumFileSize) {
        if (std::optional<LectureSession> session
            = LectureSessionCoding::decodedDirectly(*file, LectureSession::maximumFileSize, stop))
            return session;
    }
    if (stop && stop())
        return std::nullopt;
    // The whole file for the document reader, which words what is wrong; a file that cannot be
    // had whole, the session reader words why.
    const std::optional<QByteArray> bytes = readWhole(path);
    if (!bytes)
        return LectureSession::load(path, failure);
    return LectureSessionCoding::decodedFromDocument(*bytes, nullptr, &failure);
}

std::optional<QString> SessionFileReading::statedDeckPath(const QByteArray& bytes)
{
    static const QByteArray key("\"sourceURL\"");
    qsizetype at = bytes.lastIndexOf(key);
    if (at < 0)
        return std::nullopt;
    at += key.size();
    while (at < bytes.size() && (bytes[at] == ' ' || bytes[at] == '\n' || bytes[at] == '\r' || bytes[at] == '\t'))
        ++at;
    if (at >= bytes.size() || bytes[at] != ':')
        return std::nullopt;
    ++at;
    while (at < bytes.size() && (bytes[at] == ' ' || bytes[at] == '\n' || bytes[at] == '\r' || bytes[at] == '\t'))
        ++at;
    const qsizetype end = bytes.indexOf('"', at + 1);
    if (at >= bytes.size() || bytes[at] != '"' || end < 0 || end - at > 4096)
        return std::nullopt;
    const QByteArray value = bytes.mid(at + 1, end - at - 1);
    // Escapes are left to the decoder: a path with any is not guessed at.
    if (value.contains('\\'))
        return std::nullopt;
    return QString::fromUtf8(value);
}
