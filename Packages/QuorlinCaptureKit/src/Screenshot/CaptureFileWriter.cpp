#include <QuorlinCaptureKit/Screenshot/CaptureFileWriter.h>

#include <QuorlinCore/Storage/CaptureFileNaming.h>
#include <QuorlinCore/Storage/FileMoves.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

using Reason = CaptureFileFailure::Reason;

void setError(CaptureFileFailure* failure, const QString& text, Reason reason = Reason::other)
{
    failure->reason = reason;
    failure->systemText = text;
}

// A plain name that stays inside the folder it is joined to.
bool isPlainName(const QString& name)
{
    return CaptureFileNaming::isPlainName(name);
}

// The system's words and the reason for the error number now in errno.
void setSystemError(CaptureFileFailure* failure)
{
    const int error = errno;
    setError(failure, QString::fromLocal8Bit(std::strerror(error)), CaptureFileFailure::reasonFor(error));
}

} // namespace

QString CaptureFileWriter::numberedName(const QString& fileName, int n)
{
    return CaptureFileNaming::numberedName(fileName, n);
}

std::optional<QString> CaptureFileWriter::writeNewFile(
    const QString& folder, const QString& fileName, const QByteArray& data, QString* error)
{
    CaptureFileFailure failure;
    std::optional<QString> written = writeNewFile(folder, fileName, data, failure);
    if (!written && error)
        *error = failure.systemText;
    return written;
}

std::optional<QString> CaptureFileWriter::writeNewFile(
    const QString& folder, const QString& fileName, const QByteArray& data, CaptureFileFailure& failureOut)
{
    CaptureFileFailure* const error = &failureOut;
    if (!isPlainName(fileName)) {
        setError(error, QStringLiteral("not a plain file name: %1").arg(fileName));
        return std::nullopt;
    }
    const QDir dir(folder);
    // The bytes go to a hidden temporary file in the same folder first; only a complete file is
    // given its name, so a program killed while writing leaves no empty or partial capture.
    QByteArray temporary = QFile::encodeName(dir.absoluteFilePath(QStringLiteral(".quorlin-capture-XXXXXX")));
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        setSystemError(error);
        return std::nullopt;
    }
    // Called once the reason is taken: the clean-up may change errno.
    const auto discard = [&] {
        ::close(fd);
        ::unlink(temporary.constData());
        return std::nullopt;
    };
    for (qsizetype written = 0; written < data.size();) {
        const ssize_t n = ::write(fd, data.constData() + written, static_cast<size_t>(data.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            setSystemError(error);
        else if (n == 0)
            setError(error, QStringLiteral("nothing written"));
        if (n <= 0)
            return discard();
        written += n;
    }
    if (::fchmod(fd, mode_t(FileMoves::newFileMode())) != 0 || ::fdatasync(fd) != 0) {
        setSystemError(error);
        return discard();
    }
    if (::close(fd) != 0) {
        setSystemError(error);
        ::unlink(temporary.constData());
        return std::nullopt;
    }

    for (int n = 1; n <= maximumAttempts; ++n) {
        const QString path = dir.absoluteFilePath(numberedName(fileName, n));
        if (QFileInfo(path).absolutePath() != dir.absolutePath()) {
            ::unlink(temporary.constData());
            setError(error, QStringLiteral("file name leaves the folder: %1").arg(fileName));
            return std::nullopt;
        }
        if (FileMoves::moveWithoutReplacing(QFile::decodeName(temporary), path))
            return path;
        // Taken (a file, a folder or a link of that name): try the next number.
        if (errno == EEXIST)
            continue;
        setSystemError(error);
        ::unlink(temporary.constData());
        return std::nullopt;
    }
    ::unlink(temporary.constData());
    setError(error, QStringLiteral("no free file name for %1").arg(fileName));
    return std::nullopt;
}
