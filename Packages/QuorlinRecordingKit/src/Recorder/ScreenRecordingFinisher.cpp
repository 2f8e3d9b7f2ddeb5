// The recorder's file finishing: the writers close, the click sidecar is written beside the
// video, the microphone is mixed into the file in place, and files that hold nothing go.
#include "Recorder/ScreenRecordingFinisher.h"

#include "Recorder/ScreenRecordingSession.h"

#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinPlatform/Media/AudioMixdown.h>

#include <QFile>
#include <QFileInfo>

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
    else if (session.writer && session.writer->status() == ScreenVideoWriter::Status::writing)
        session.writer->finishWriting();
    if (session.writer) {
        closed.finished = session.writer->status() == ScreenVideoWriter::Status::completed;
        closed.writerError = session.writer->errorDescription();
        closed.writerStatus = int(session.writer->status());
    }
    if (session.microphone)
        closed.microphoneWritten = session.microphone->hasAudio() && session.microphone->finish();
    closed.diagnostics = session.diagnostics.isEmpty() ? std::nullopt : std::optional<QString>(session.diagnostics);
    if (session.lateTicksRepeated > 0)
        quorlinLog(QStringLiteral("Quorlin Recording: %1 of %2 frames repeat the one before for late ticks")
                       .arg(session.lateTicksRepeated)
                       .arg(session.writer ? session.writer->videoFramesWritten() : 0));
    return closed;
}

std::optional<QString> ScreenRecordingFinisher::finishFile(const ScreenRecordingSession& session, const Closed& closed)
{
    if (!closed.finished) {
        // No frame ever came: only the file holding the name is there, empty or with the
        // header this recording wrote.
        if (closed.nothingRecorded || QFileInfo(session.outputPath).size() == 0)
            QFile::remove(session.outputPath);
        if (session.microphonePath && !closed.microphoneWritten)
            QFile::remove(*session.microphonePath);
        return std::nullopt;
    }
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
    if (closed.microphoneWritten && session.microphonePath && QFileInfo::exists(*session.microphonePath)) {
        const AudioMixdown::Result mix
            = AudioMixdown::mixAudioTracksInPlace(session.outputPath, session.microphonePath);
        if (mix.outcome == AudioMixdown::Outcome::replaced) {
            QFile::remove(*session.microphonePath);
        } else if (mix.outcome == AudioMixdown::Outcome::failed) {
            quorlinLog(QStringLiteral("Quorlin Recording: microphone mux failed — %1").arg(mix.error));
            if (mix.keptBackup)
                quorlinLog(QStringLiteral("Quorlin Recording: the recording was kept at %1").arg(*mix.keptBackup));
        }
    }
    return session.outputPath;
}

void ScreenRecordingFinisher::keepPartial(const ScreenRecordingSession& session, qint64 framesWritten)
{
    if (framesWritten > 0) {
        if (session.microphonePath && QFileInfo::exists(*session.microphonePath)) {
            const AudioMixdown::Result mix
                = AudioMixdown::mixAudioTracksInPlace(session.outputPath, session.microphonePath);
            if (mix.outcome == AudioMixdown::Outcome::replaced)
                QFile::remove(*session.microphonePath);
        }
    } else {
        QFile::remove(session.outputPath);
        if (session.microphonePath)
            QFile::remove(*session.microphonePath);
    }
}
