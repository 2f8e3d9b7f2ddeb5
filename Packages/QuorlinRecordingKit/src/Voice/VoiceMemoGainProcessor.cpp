#include "Voice/VoiceMemoGainProcessor.h"

#include "Voice/VoiceRecordingGain.h"

#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinCore/Storage/CaptureFileNaming.h>
#include <QuorlinCore/Storage/FileMoves.h>
#include <QuorlinPlatform/Media/AudioFileReader.h>
#include <QuorlinPlatform/Media/AudioFileWriter.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>
#include <vector>

namespace {

QString hiddenName(const QFileInfo& info, const QString& kind)
{
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    return info.dir().filePath(QStringLiteral(".%1-%2-%3.m4a").arg(info.completeBaseName(), kind, uuid));
}

// Removes the temporary files whichever way the pass ends, except a backup that became the only
// copy of the memo.
struct TemporaryFiles {
    QString gain;
    QString backup;
    bool keepBackup = false;
    ~TemporaryFiles()
    {
        QFile::remove(gain);
        if (!keepBackup)
            QFile::remove(backup);
    }
};

} // namespace

float VoiceMemoGainProcessor::scaled(float sample, float gain)
{
    return std::max(std::min(gain * sample, 1.0f), -1.0f);
}

VoiceMemoGainProcessor::Outcome VoiceMemoGainProcessor::applyGain(
    double gain, const QString& path, VoiceRecordingQuality quality, const Environment& environment)
{
    Outcome outcome;
    if (!VoiceRecordingGain::rewrites(gain))
        return outcome;
    const float g = float(VoiceRecordingGain::clamped(gain));

    AudioFileReader::OpenResult opened = AudioFileReader::open(path);
    if (opened.status == AudioFileReader::OpenStatus::noAudio)
        return outcome;
    if (opened.status != AudioFileReader::OpenStatus::opened || !opened.reader) {
        outcome.error = opened.error.isEmpty()
            ? L::t(QStringLiteral("녹음 볼륨을 적용할 수 없습니다"), QStringLiteral("Couldn't apply recording volume."))
            : opened.error;
        return outcome;
    }
    AudioFileReader& reader = *opened.reader;
    const AudioStreamInfo info = reader.info();
    const int channels = std::clamp(info.channels, 1, AudioFileReader::maximumChannels);

    const QFileInfo memo(path);
    TemporaryFiles temporary { hiddenName(memo, QStringLiteral("gain")), hiddenName(memo, QStringLiteral("raw")) };
    QFile::remove(temporary.gain);
    QFile::remove(temporary.backup);

    // The memo's own format: its rate, one channel, the quality's bit rate; an index at the end.
    std::unique_ptr<AudioFileWriter> writer
        = AudioFileWriter::create(temporary.gain, info.sampleRate, 1, bitRate(quality), AudioFileWriter::Layout::plain);
    if (!writer) {
        outcome.error = L::t(QStringLiteral("녹음 볼륨을 저장할 수 없습니다"),
            QStringLiteral("Couldn't save the adjusted recording volume."));
        return outcome;
    }

    // Pump: decode a run, scale it (mixed to the writer's stereo input), append it.
    std::vector<float> decoded;
    std::vector<float> stereo;
    bool started = false;
    for (;;) {
        qint64 firstFrame = 0;
        const qsizetype frames = reader.read(decoded, &firstFrame);
        if (frames == 0)
            break;
        if (frames < 0) {
            outcome.error = L::t(QStringLiteral("녹음 파일을 끝까지 읽을 수 없습니다"),
                QStringLiteral("Couldn't read the voice recording completely."));
            return outcome;
        }
        stereo.resize(size_t(frames) * 2);
        const float* in = decoded.data();
        float* out = stereo.data();
        if (channels == 1) {
            for (qsizetype i = 0; i < frames; ++i)
                out[2 * i] = out[2 * i + 1] = scaled(in[i], g);
        } else {
            for (qsizetype i = 0; i < frames; ++i) {
                out[2 * i] = scaled(in[i * channels], g);
                out[2 * i + 1] = scaled(in[i * channels + 1], g);
            }
        }
        if (!writer->append(stereo.data(), frames, double(firstFrame) / info.sampleRate)) {
            outcome.error
                = writer->errorDescription().value_or(L::t(QStringLiteral("녹음 볼륨 적용 중 오류가 발생했습니다"),
                    QStringLiteral("An error occurred while applying recording volume.")));
            return outcome;
        }
        started = true;
    }
    // Nothing decoded: nothing to change.
    if (!started)
        return outcome;
    if (!writer->finish()) {
        outcome.error = writer->errorDescription().value_or(L::t(QStringLiteral("녹음 볼륨을 저장하지 못했습니다"),
            QStringLiteral("Couldn't save the adjusted recording volume.")));
        return outcome;
    }
    writer.reset();
    if (environment.beforeSwap)
        environment.beforeSwap(temporary.gain);

    // Swap: the memo aside, the gain file in; on a failure the memo goes back.
    std::function<bool(const QString&, const QString&)> move = environment.move;
    if (!move)
        move = &FileMoves::moveWithoutReplacing;
    const auto moveError = [](const QString& what) {
        return L::t(QStringLiteral("녹음 파일을 옮기지 못했습니다: "),
                   QStringLiteral("Couldn't move the voice recording: "))
            + what;
    };
    if (!move(path, temporary.backup)) {
        outcome.error = moveError(memo.fileName());
        return outcome;
    }
    if (move(temporary.gain, path))
        return outcome;
    outcome.error = moveError(QFileInfo(temporary.gain).fileName());
    if (move(temporary.backup, path))
        return outcome;

    // Both moves failed: the backup is the only copy. It stays, under a visible free name when one
    // can be had, else under its hidden one.
    temporary.keepBackup = true;
    QString kept = temporary.backup;
    for (int n = 2; n <= CaptureFileNaming::maximumAttempts; ++n) {
        const QString candidate = memo.dir().filePath(CaptureFileNaming::numberedName(memo.fileName(), n));
        if (QFileInfo::exists(candidate))
            continue;
        if (move(temporary.backup, candidate))
            kept = candidate;
        break;
    }
    outcome.keptCopy = kept;
    quorlinLog(QStringLiteral("Quorlin Voice: gain swap failed; the recording was kept at %1").arg(kept));
    return outcome;
}
