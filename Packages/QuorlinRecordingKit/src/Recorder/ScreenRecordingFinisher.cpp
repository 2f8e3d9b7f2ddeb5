// The recorder's file finishing: the writers close, the click sidecar is written beside the
// video, the microphone is mixed into the file in place, and files that hold nothing go.
#include "Recorder/ScreenRecordingFinisher.h"

#include "Recorder/ScreenRecordingSession.h"

#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinCore/Storage/CaptureFileNaming.h>
#include <QuorlinPlatform/Media/AudioMixdown.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// What the writers left, once the video writer is done with.
void noteWriters(ScreenRecordingSession& session, ScreenRecordingFinisher::Closed& closed)
{
    if (session.writer) {
        closed.finished = session.writer->status() == ScreenVideoWriter::Status::completed;
        closed.playablePart = !closed.finished && session.writer->hasPlayablePart();
        closed.writerError = session.writer->errorDescription();
        closed.writerStatus = int(session.writer->status());
        closed.failure = session.writer->failure();
    }
    // A side file that failed (the disk filled) keeps its whole fragments, which are mixed in too.
    if (session.microphone)
        closed.microphoneWritten = session.microphone->hasAudio()
            && (session.microphone->finish() || session.microphone->failure() != MediaWriteFailure::none);
    closed.diagnostics = session.diagnostics.isEmpty() ? std::nullopt : std::optional<QString>(session.diagnostics);
    if (session.lateTicksRepeated > 0)
        quorlinLog(QStringLiteral("Quorlin Recording: %1 of %2 frames repeat the one before for late ticks")
                       .arg(session.lateTicksRepeated)
                       .arg(session.writer ? session.writer->videoFramesWritten() : 0));
}

// The mix-down of earlier versions summed the sound in a hidden scratch file beside the video
// (".<video name>-mixing-<identifier>.f32"), left behind, as large as the sound, when the process
// ended during the mix. Nothing makes them now: the ones in the folder go.
void removeOldMixScratch(const QString& folder)
{
    static const QRegularExpression name(QStringLiteral(
        "^\\..+-mixing-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.f32$"));
    const QFileInfoList found = QDir(folder).entryInfoList(
        { QStringLiteral(".*-mixing-*.f32") }, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& file : found) {
        if (name.match(file.fileName()).hasMatch() && QFile::remove(file.absoluteFilePath()))
            quorlinLog(QStringLiteral("Quorlin Recording: removed an old mix scratch file %1").arg(file.fileName()));
    }
}

// Finishes a writer that is writing; one that cannot (the disk filled as the last fragment went
// out) stops where it is, its whole fragments kept.
void finishOrKeepFragments(ScreenVideoWriter& writer)
{
    if (writer.status() == ScreenVideoWriter::Status::writing && !writer.finishWriting())
        writer.cancelWriting();
}

} // namespace

ScreenRecordingFinisher::Closed ScreenRecordingFinisher::closeWriters(ScreenRecordingSession& session)
{
    Closed closed;
    closed.hadWriter = session.writer != nullptr;
    // A file without a picture plays nowhere: it is not finished as if it held a recording. (A
    // writer that failed says why instead.)
    closed.nothingRecorded = session.writer && session.writer->videoFramesWritten() == 0
        && session.writer->status() != ScreenVideoWriter::Status::failed;
    if (closed.nothingRecorded)
        session.writer->cancelWriting();
    else if (session.writer)
        finishOrKeepFragments(*session.writer);
    noteWriters(session, closed);
    return closed;
}

ScreenRecordingFinisher::Closed ScreenRecordingFinisher::closeAfterFailure(ScreenRecordingSession& session)
{
    Closed closed;
    closed.hadWriter = session.writer != nullptr;
    closed.afterFailure = true;
    if (session.writer) {
        if (session.writer->failure() == MediaWriteFailure::none && session.writer->videoFramesWritten() > 0)
            finishOrKeepFragments(*session.writer);
        else
            session.writer->cancelWriting();
    }
    noteWriters(session, closed);
    return closed;
}

ScreenRecordingFinisher::Finished ScreenRecordingFinisher::finishFile(
    const ScreenRecordingSession& session, const Closed& closed, const AudioMixdown::Options& mix)
{
    Finished result;
    if (!closed.finished && !closed.playablePart) {
        // No picture that plays reached the file (no frame came, or the disk filled before the
        // first second was out): only the file holding the name is there, empty or with the header
        // this recording wrote.
        QFile::remove(session.outputPath);
        if (session.microphonePath && (!closed.microphoneWritten || closed.afterFailure))
            QFile::remove(*session.microphonePath);
        else if (session.microphonePath && QFileInfo::exists(*session.microphonePath)) {
            // The voice reached its side file before any picture came: it is the user's, and
            // stays under a name they see.
            result.voiceFile = keepVoiceBeside(session.outputPath, *session.microphonePath);
            quorlinLog(
                QStringLiteral("Quorlin Recording: voice kept without a picture file=%1").arg(*result.voiceFile));
        }
        return result;
    }
    result.file = session.outputPath;
    if (!closed.clicks.isEmpty()) {
        ClicksSidecar sidecar;
        sidecar.version = 1;
        sidecar.videoFile = QFileInfo(session.outputPath).fileName();
        sidecar.videoScaleX = session.scaleX;
        sidecar.videoScaleY = session.scaleY;
        sidecar.videoScale = (session.scaleX + session.scaleY) * 0.5;
        sidecar.clicks = closed.clicks;
        QString reason;
        if (!sidecar.save(ClicksSidecar::sidecarPath(session.outputPath), &reason))
            quorlinLog(QStringLiteral("Quorlin Recording: sidecar save failed — %1").arg(reason));
    }
    removeOldMixScratch(QFileInfo(session.outputPath).absolutePath());
    if (closed.microphoneWritten && session.microphonePath && QFileInfo::exists(*session.microphonePath)) {
        const VoiceMix voice = mixVoiceInto(session.outputPath, *session.microphonePath, mix);
        result.leftForNextStart = voice.result == VoiceMix::Result::leftForNextStart;
        result.voiceFile = voice.voiceFile;
        result.voiceFailure = voice.failure;
    }
    return result;
}

ScreenRecordingFinisher::VoiceMix ScreenRecordingFinisher::mixVoiceInto(
    const QString& videoPath, const QString& microphonePath, const AudioMixdown::Options& options)
{
    VoiceMix voice;
    AudioMixdown::Options mixing = options;
    // The side file goes as the mix takes the video's place: a process that ends in between
    // leaves either the voice beside the video or the video that holds it, never both.
    mixing.removeExternalWhenReplaced = true;
    const AudioMixdown::Result mix = AudioMixdown::mixAudioTracksInPlace(videoPath, microphonePath, mixing);
    if (mix.outcome == AudioMixdown::Outcome::replaced) {
        QFile::remove(microphonePath);
        return voice;
    }
    if (mix.outcome == AudioMixdown::Outcome::cancelled) {
        quorlinLog(QStringLiteral("Quorlin Recording: mix left for the next start file=%1").arg(videoPath));
        voice.result = VoiceMix::Result::leftForNextStart;
        return voice;
    }
    quorlinLog(QStringLiteral("Quorlin Recording: microphone mux failed — %1")
                   .arg(mix.error.isEmpty() ? QStringLiteral("the side file holds no sound it can read") : mix.error));
    if (mix.keptBackup)
        quorlinLog(QStringLiteral("Quorlin Recording: the recording was kept at %1").arg(*mix.keptBackup));
    // The voice is the user's: it stays, under a name they see, beside the video.
    voice.result = VoiceMix::Result::keptApart;
    voice.voiceFile = keepVoiceBeside(videoPath, microphonePath);
    voice.failure = mix.failure;
    quorlinLog(QStringLiteral("Quorlin Recording: voice kept apart file=%1").arg(*voice.voiceFile));
    return voice;
}

QString ScreenRecordingFinisher::voiceFileName(const QString& videoPath)
{
    return QFileInfo(videoPath).completeBaseName() + QStringLiteral(" (voice).m4a");
}

QString ScreenRecordingFinisher::keepVoiceBeside(const QString& videoPath, const QString& microphonePath)
{
    const QDir folder = QFileInfo(videoPath).absoluteDir();
    const QString name = voiceFileName(videoPath);
    for (int n = 1; n <= CaptureFileNaming::maximumAttempts; ++n) {
        const QString target = folder.filePath(CaptureFileNaming::numberedName(name, n));
        // A rename never replaces a file, and needs no room on the disk.
        if (QFile::rename(microphonePath, target))
            return target;
        const QFileInfo taken(target);
        if (!taken.exists() && !taken.isSymLink()) {
            quorlinLog(QStringLiteral("Quorlin Recording: the voice could not be moved to %1").arg(target));
            break;
        }
    }
    return microphonePath;
}
