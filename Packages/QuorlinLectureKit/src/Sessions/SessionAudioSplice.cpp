#include "Sessions/SessionAudioSplice.h"

#include <QuorlinCore/Storage/FileMoves.h>
#include <QuorlinPlatform/Media/AudioFileReader.h>
#include <QuorlinPlatform/Media/AudioFileWriter.h>
#include <QuorlinPlatform/Media/AudioSpliceWriter.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace SessionAudioSplice {

namespace {

// Seconds of silence written between two looks at the cancel flag.
constexpr int silencePieceSeconds = 10;

} // namespace

std::optional<std::pair<int, int>> format(const QString& path, QString* error)
{
    AudioFileReader::OpenResult opened = AudioFileReader::open(path, AudioFileReader::sessionAudioFormats);
    if (!opened.reader) {
        *error = opened.error.isEmpty() ? QStringLiteral("no audio track") : opened.error;
        return std::nullopt;
    }
    return std::pair { opened.reader->info().sampleRate, opened.reader->info().channels };
}

Outcome write(const QList<Run>& runs, const QString& outputPath, int sampleRate, int channels, int bitRate,
    const Control& control)
{
    const QFileInfo output(outputPath);
    QString temporaryPath;
    {
        QTemporaryFile reserve(output.dir().filePath(QStringLiteral(".quorlin-audio-XXXXXX.m4a")));
        reserve.setAutoRemove(false);
        if (!reserve.open())
            return { false, reserve.errorString() };
        temporaryPath = reserve.fileName();
    }
    const auto fail = [&](const QString& why) {
        QFile::remove(temporaryPath);
        return Outcome { false, why };
    };
    const auto stopped = [&control] { return control.cancelled && control.cancelled->load(); };
    const auto stop = [&] {
        Outcome outcome = fail(QStringLiteral("cancelled"));
        outcome.cancelled = true;
        return outcome;
    };

    std::unique_ptr<AudioFileWriter> writer
        = AudioFileWriter::create(temporaryPath, sampleRate, channels, bitRate, AudioFileWriter::Layout::plain);
    if (!writer)
        return fail(QStringLiteral("encoder"));
    AudioSpliceWriter splice(*writer, sampleRate);
    const qint64 expected = std::llround(std::max(0.0, control.expectedSeconds) * sampleRate);
    const auto report = [&] {
        if (control.progress && expected > 0)
            control.progress->store(std::clamp(double(splice.written()) / double(expected), 0.0, 1.0));
    };
    const auto writerError = [&] { return writer->errorDescription().value_or(QStringLiteral("encoder")); };
    for (const Run& run : runs) {
        if (stopped())
            return stop();
        AudioFileReader::OpenResult opened = AudioFileReader::open(run.path, AudioFileReader::sessionAudioFormats);
        if (!opened.reader)
            return fail(opened.error.isEmpty() ? QStringLiteral("no audio track") : opened.error);
        AudioFileReader& reader = *opened.reader;
        const int rate = reader.info().sampleRate;
        const qint64 start = std::llround(run.at * sampleRate);
        // Silence a piece at a time, so that a long stretch of it can be stopped and followed.
        while (start > splice.written()) {
            if (stopped())
                return stop();
            if (!splice.appendSilence(std::min<qint64>(start - splice.written(), qint64(silencePieceSeconds) * sampleRate)))
                return fail(writerError());
            report();
        }
        const qint64 a = std::max<qint64>(0, std::llround(run.sourceFrom * rate));
        const bool copied = run.sourceUntil ? splice.copy(reader, a, std::llround(*run.sourceUntil * rate))
                                            : splice.copyToEnd(reader, a);
        if (!copied)
            return fail(writer->errorDescription().value_or(QStringLiteral("decode")));
        report();
    }
    if (stopped())
        return stop();
    if (splice.written() == 0 || !writer->hasAudio()) {
        writer.reset();
        QFile::remove(temporaryPath);
        return { false, std::nullopt };
    }
    if (!writer->finish())
        return fail(writerError());
    writer.reset();
    if (!FileMoves::moveWithoutReplacing(temporaryPath, outputPath))
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    return { true, std::nullopt };
}

} // namespace SessionAudioSplice
