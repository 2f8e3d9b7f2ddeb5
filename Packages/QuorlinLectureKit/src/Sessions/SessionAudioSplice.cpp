#include "Sessions/SessionAudioSplice.h"

#include <QuorlinCore/Storage/FileMoves.h>
#include <QuorlinCore/Storage/ScratchFile.h>
#include <QuorlinPlatform/Media/AudioFileReader.h>
#include <QuorlinPlatform/Media/AudioFileWriter.h>
#include <QuorlinPlatform/Media/AudioSpliceWriter.h>
#include <QuorlinPlatform/Platform/RegularFileDescriptor.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SessionAudioSplice {

namespace {

// Seconds of silence written between two looks at the cancel flag.
constexpr int silencePieceSeconds = 10;
// How much longer than its part a file copied byte for byte may run.
constexpr double copyLeewaySeconds = 1.0;
// Room for a container's index and headers beyond the samples themselves.
constexpr qint64 containerBytes = 1024 * 1024;
// The most bytes a second of sound takes in a file of plain samples: 32 bits a sample.
constexpr qint64 bytesPerSample = 4;
constexpr qint64 copyPieceBytes = 1024 * 1024;

QString errnoText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

Outcome spliceWriteFailure(SystemFailure failure, const QString& detail)
{
    Outcome outcome;
    outcome.error = detail;
    outcome.failure = failure;
    return outcome;
}

Outcome spliceReadFailure(const QString& source, SystemFailure failure, const QString& detail)
{
    Outcome outcome = spliceWriteFailure(failure, detail);
    outcome.unreadableSource = source;
    return outcome;
}

Outcome cancelledOutcome()
{
    Outcome outcome;
    outcome.error = QStringLiteral("cancelled");
    outcome.cancelled = true;
    return outcome;
}

bool cancelRequested(const Control& control)
{
    return control.cancelled && control.cancelled->load();
}

std::unique_ptr<ScratchFile> scratchBeside(const QString& outputPath)
{
    return ScratchFile::create(
        QFileInfo(outputPath).dir().path(), QStringLiteral(".quorlin-audio-"), QStringLiteral(".m4a"));
}

// Gives the finished scratch file the output's name (and the mode of a new file of the user's).
Outcome moveIntoPlace(std::unique_ptr<ScratchFile> scratch, const QString& outputPath)
{
    FileMoves::applyNewFileMode(scratch->path());
    if (!scratch->moveTo(outputPath)) {
        const int code = errno;
        return spliceWriteFailure(
            SystemFailures::ofErrno(code), QStringLiteral("move into place: %1").arg(errnoText(code)));
    }
    Outcome outcome;
    outcome.written = true;
    outcome.file = std::move(scratch);
    return outcome;
}

// Byte for byte, at most `limit` bytes of the open source.
Outcome copyBytes(
    int source, qint64 limit, const QString& sourcePath, const QString& outputPath, const Control& control)
{
    std::unique_ptr<ScratchFile> scratch = scratchBeside(outputPath);
    if (!scratch) {
        const int code = errno;
        return spliceWriteFailure(
            SystemFailures::ofErrno(code), QStringLiteral("scratch file: %1").arg(errnoText(code)));
    }
    const int target
        = ::open(QFile::encodeName(scratch->path()).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
    if (target < 0) {
        const int code = errno;
        return spliceWriteFailure(SystemFailures::ofErrno(code), QStringLiteral("open copy: %1").arg(errnoText(code)));
    }
    std::vector<char> piece(size_t(std::min(limit, copyPieceBytes)) + 1);
    qint64 copied = 0;
    while (copied < limit) {
        if (cancelRequested(control)) {
            ::close(target);
            return cancelledOutcome();
        }
        const ssize_t read
            = ::read(source, piece.data(), size_t(std::min<qint64>(qint64(piece.size()), limit - copied)));
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0) {
            const int code = errno;
            ::close(target);
            return spliceReadFailure(
                sourcePath, SystemFailures::ofErrno(code), QStringLiteral("read: %1").arg(errnoText(code)));
        }
        if (read == 0)
            break;
        for (ssize_t done = 0; done < read;) {
            const ssize_t written = ::write(target, piece.data() + done, size_t(read - done));
            if (written < 0 && errno == EINTR)
                continue;
            if (written < 0) {
                const int code = errno;
                ::close(target);
                return spliceWriteFailure(
                    SystemFailures::ofErrno(code), QStringLiteral("write: %1").arg(errnoText(code)));
            }
            done += written;
        }
        copied += read;
        if (control.progress)
            control.progress->store(std::clamp(double(copied) / double(limit), 0.0, 1.0));
    }
    // The bytes are on the disk before the file takes its name (a full disk may only show here).
    if (::fsync(target) != 0 || ::close(target) != 0) {
        const int code = errno;
        return spliceWriteFailure(SystemFailures::ofErrno(code), QStringLiteral("flush: %1").arg(errnoText(code)));
    }
    return moveIntoPlace(std::move(scratch), outputPath);
}

} // namespace

std::optional<std::pair<int, int>> format(const QString& path, QString* error, SystemFailure* failure)
{
    AudioFileReader::OpenResult opened = AudioFileReader::open(path, AudioFileReader::sessionAudioFormats);
    if (!opened.reader) {
        *error = opened.error.isEmpty() ? QStringLiteral("no audio track") : opened.error;
        if (failure)
            *failure = opened.failure;
        return std::nullopt;
    }
    return std::pair { opened.reader->info().sampleRate, opened.reader->info().channels };
}

Outcome write(const QList<Run>& runs, const QString& outputPath, int sampleRate, int channels, int bitRate,
    const Control& control)
{
    std::unique_ptr<ScratchFile> scratch = scratchBeside(outputPath);
    if (!scratch) {
        const int code = errno;
        return spliceWriteFailure(
            SystemFailures::ofErrno(code), QStringLiteral("scratch file: %1").arg(errnoText(code)));
    }
    std::unique_ptr<AudioFileWriter> writer
        = AudioFileWriter::create(scratch->path(), sampleRate, channels, bitRate, AudioFileWriter::Layout::plain);
    if (!writer)
        return spliceWriteFailure(SystemFailure::unsupported, QStringLiteral("encoder"));
    AudioSpliceWriter splice(*writer, sampleRate);
    const qint64 expected = std::llround(std::max(0.0, control.expectedSeconds) * sampleRate);
    const auto report = [&] {
        if (control.progress && expected > 0)
            control.progress->store(std::clamp(double(splice.written()) / double(expected), 0.0, 1.0));
    };
    // Every block written is followed and may be the last: a cancel stops the work within one.
    splice.keepGoing = [&] {
        report();
        return !cancelRequested(control);
    };
    const auto writerFailed = [&](const QString& what) {
        return spliceWriteFailure(systemFailureOf(writer->failure()), writer->errorDescription().value_or(what));
    };
    for (const Run& run : runs) {
        if (cancelRequested(control))
            return cancelledOutcome();
        // The cancel flag also breaks off any read of the file under way.
        AudioFileReader::OpenResult opened
            = AudioFileReader::open(run.path, AudioFileReader::sessionAudioFormats, control.cancelled);
        if (!opened.reader) {
            if (cancelRequested(control))
                return cancelledOutcome();
            return spliceReadFailure(
                run.path, opened.failure, opened.error.isEmpty() ? QStringLiteral("no audio track") : opened.error);
        }
        AudioFileReader& reader = *opened.reader;
        const int rate = reader.info().sampleRate;
        const qint64 start = std::llround(run.at * sampleRate);
        // Silence a piece at a time, so that a long stretch of it can be followed.
        while (start > splice.written()) {
            if (!splice.appendSilence(
                    std::min<qint64>(start - splice.written(), qint64(silencePieceSeconds) * sampleRate))) {
                if (splice.stopped() || cancelRequested(control))
                    return cancelledOutcome();
                return writerFailed(QStringLiteral("silence"));
            }
        }
        const qint64 a = std::max<qint64>(0, std::llround(run.sourceFrom * rate));
        const bool copied = run.sourceUntil ? splice.copy(reader, a, std::llround(*run.sourceUntil * rate))
                                            : splice.copyToEnd(reader, a);
        if (splice.stopped() || cancelRequested(control))
            return cancelledOutcome();
        if (!copied) {
            if (writer->failure() != MediaWriteFailure::none)
                return writerFailed(QStringLiteral("write"));
            return spliceReadFailure(run.path, SystemFailure::damaged, QStringLiteral("decode"));
        }
        report();
    }
    if (cancelRequested(control))
        return cancelledOutcome();
    if (splice.written() == 0 || !writer->hasAudio())
        return {};
    if (!writer->finish())
        return writerFailed(QStringLiteral("finish"));
    writer.reset();
    return moveIntoPlace(std::move(scratch), outputPath);
}

Outcome copyWithin(const QString& sourcePath, double seconds, const QString& outputPath, int sampleRate, int channels,
    int bitRate, const Control& control)
{
    const RegularFileDescriptor source = RegularFileDescriptor::open(sourcePath);
    if (!source.isOpen()) {
        const SystemFailure failure = source.failure() == RegularFileDescriptor::Failure::missing
            ? SystemFailure::missing
            : source.failure() == RegularFileDescriptor::Failure::notRegular
            ? SystemFailure::notRegularFile
            : SystemFailures::ofErrno(source.systemError());
        return spliceReadFailure(sourcePath, failure, source.reason());
    }
    struct stat info { };
    if (::fstat(source.descriptor(), &info) != 0) {
        const int code = errno;
        return spliceReadFailure(sourcePath, SystemFailures::ofErrno(code), errnoText(code));
    }
    // What the file says of its sound, read from the descriptor that is copied.
    AudioFileReader::OpenResult opened = AudioFileReader::open(
        QString::fromLocal8Bit(source.procPath()), AudioFileReader::sessionAudioFormats, control.cancelled);
    if (!opened.reader) {
        if (cancelRequested(control))
            return cancelledOutcome();
        return spliceReadFailure(
            sourcePath, opened.failure, opened.error.isEmpty() ? QStringLiteral("no audio track") : opened.error);
    }
    const AudioStreamInfo stream = opened.reader->info();
    opened.reader.reset();
    const double part = std::isfinite(seconds) ? std::max(0.0, seconds) : 0.0;
    const double length = stream.duration;
    const qint64 size = qint64(info.st_size);
    const double bytesPerSecond = double(stream.sampleRate) * double(stream.channels) * double(bytesPerSample);
    const bool plainCopy = length > 0 && length <= part + copyLeewaySeconds
        && double(size) <= (length + copyLeewaySeconds) * bytesPerSecond + double(containerBytes);
    if (plainCopy) {
        // From the start of the file, whatever the reader looked at.
        if (::lseek(source.descriptor(), 0, SEEK_SET) != 0) {
            const int code = errno;
            return spliceReadFailure(sourcePath, SystemFailures::ofErrno(code), errnoText(code));
        }
        return copyBytes(source.descriptor(), size, sourcePath, outputPath, control);
    }
    Control encoding = control;
    encoding.expectedSeconds = part;
    return write({ Run { sourcePath, 0, part, 0 } }, outputPath, sampleRate, channels, bitRate, encoding);
}

} // namespace SessionAudioSplice
