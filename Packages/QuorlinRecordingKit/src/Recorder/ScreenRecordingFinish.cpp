// The recorder's file finishing: every stop ends here, the last picture is held to the stop's
// time, the file is finished off the GUI thread, the microphone is mixed in, and the outcome
// is reported.
#include "Recorder/ScreenRecordingManager.h"

#include "Recorder/ScreenRecordingSession.h"
#include "Recorder/SerialQueue.h"

#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinCore/Storage/CaptureFileNaming.h>
#include <QuorlinCore/Storage/CaptureStorage.h>
#include <QuorlinPlatform/Audio/CaptureDeviceCatalog.h>
#include <QuorlinPlatform/Capture/DisplayFrameSource.h>
#include <QuorlinPlatform/Media/AudioFileWriter.h>
#include <QuorlinPlatform/Media/AudioMixdown.h>
#include <QuorlinPlatform/Platform/PlatformMode.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTimer>
#include <QUuid>

#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

using namespace ScreenRecording;

// ---- Stop ----

void ScreenRecordingManager::stop()
{
    stopRecording(QStringLiteral("user"), std::nullopt);
}

std::optional<std::shared_ptr<ScreenRecordingManager::Session>> ScreenRecordingManager::takeSessionToStop()
{
    if (!isRecording_.exchange(false))
        return std::nullopt;
    handledStreamStop_ = true;
    stopping_ = true;
    std::lock_guard lock(mutex_);
    return session_;
}

void ScreenRecordingManager::closeSources()
{
    if (frameSource_)
        frameSource_->stopStream();
    if (systemAudio_)
        systemAudio_->close();
    if (microphone_)
        microphone_->close();
}

void ScreenRecordingManager::stopRecording(const QString& reason, std::optional<QString> streamMessage)
{
    const std::optional<std::shared_ptr<Session>> taken = takeSessionToStop();
    if (!taken)
        return;
    const std::shared_ptr<Session> session = *taken;
    const double stoppedAt = pauseStart_.value_or(environment_.clock());
    closeSources();
    systemAudio_.reset();
    microphone_.reset();
    std::thread([this, session, stoppedAt, reason, streamMessage] {
        // The last picture holds until the stop, so audio after the last change is kept.
        outputQueue_->sync([this, session, stoppedAt] {
            if (session && session->sessionStarted && !session->lastPicture.isNull()) {
                const bool wasPaused = isPaused_.load();
                isPaused_ = false;
                repeatStillPictureUntil(stoppedAt);
                const double time = stoppedAt - pauseOffset_.load();
                if (time > session->lastAppendedVideoPTS + 1.0 / rawValue(session->frameRate))
                    appendRepeatedPicture(stoppedAt);
                isPaused_ = wasPaused;
            }
        });
        finishStop(session, streamMessage, reason);
    }).detach();
}

void ScreenRecordingManager::finishStop(
    std::shared_ptr<Session> session, std::optional<QString> streamMessage, const QString& reason)
{
    bool finished = false;
    bool hadWriter = false;
    std::optional<QString> writerError;
    int writerStatus = 0;
    std::optional<QString> diagnostics;
    QList<ClickEvent> clicks;
    bool microphoneWritten = false;
    outputQueue_->sync([&] {
        if (!session)
            return;
        hadWriter = session->writer != nullptr;
        if (session->writer && session->writer->status() == ScreenVideoWriter::Status::writing)
            session->writer->finishWriting();
        if (session->writer) {
            finished = session->writer->status() == ScreenVideoWriter::Status::completed;
            writerError = session->writer->errorDescription();
            writerStatus = int(session->writer->status());
        }
        if (session->microphone)
            microphoneWritten = session->microphone->hasAudio() && session->microphone->finish();
        diagnostics = session->diagnostics.isEmpty() ? std::nullopt : std::optional<QString>(session->diagnostics);
        if (session->lateTicksRepeated > 0)
            quorlinLog(QStringLiteral("Quorlin Recording: %1 of %2 frames repeat the one before for late ticks")
                           .arg(session->lateTicksRepeated)
                           .arg(session->writer ? session->writer->videoFramesWritten() : 0));
        std::lock_guard lock(mutex_);
        clicks = session->clicks;
    });
    const std::optional<QString> error = stopErrorText(finished, hadWriter, writerError, writerStatus, diagnostics);
    std::optional<QString> finishedPath;
    if (session && finished) {
        finishedPath = session->outputPath;
        if (!clicks.isEmpty()) {
            ClicksSidecar sidecar;
            sidecar.version = 1;
            sidecar.videoFile = QFileInfo(session->outputPath).fileName();
            sidecar.videoScaleX = session->scaleX;
            sidecar.videoScaleY = session->scaleY;
            sidecar.videoScale = (session->scaleX + session->scaleY) * 0.5;
            sidecar.clicks = clicks;
            QString reason;
            if (!sidecar.save(ClicksSidecar::sidecarPath(session->outputPath), &reason))
                quorlinLog(QStringLiteral("Quorlin Recording: sidecar save failed — %1").arg(reason));
        }
        if (microphoneWritten && session->microphonePath && QFileInfo::exists(*session->microphonePath)) {
            const AudioMixdown::Result mix
                = AudioMixdown::mixAudioTracksInPlace(session->outputPath, session->microphonePath);
            if (mix.outcome == AudioMixdown::Outcome::replaced) {
                QFile::remove(*session->microphonePath);
            } else if (mix.outcome == AudioMixdown::Outcome::failed) {
                quorlinLog(QStringLiteral("Quorlin Recording: microphone mux failed — %1").arg(mix.error));
                if (mix.keptBackup)
                    quorlinLog(QStringLiteral("Quorlin Recording: the recording was kept at %1").arg(*mix.keptBackup));
            }
        }
    } else if (session) {
        // No frame ever came: only the empty file holding the name is there.
        if (QFileInfo(session->outputPath).size() == 0)
            QFile::remove(session->outputPath);
        if (session->microphonePath && !microphoneWritten)
            QFile::remove(*session->microphonePath);
    }
    if (finishedPath)
        quorlinLog(QStringLiteral("Quorlin Recording: stop reason=%1 file=%2").arg(reason, *finishedPath));
    outputQueue_->sync([this] { cleanup(); });
    post([this, finishedPath, error, streamMessage] {
        stopping_ = false;
        if (onStateChange)
            onStateChange(false);
        if (finishedPath) {
            if (onFinished)
                onFinished(*finishedPath);
        } else if (error) {
            if (onError)
                onError(*error);
        }
        if (streamMessage && onError)
            onError(*streamMessage);
    });
}

bool ScreenRecordingManager::stopAndWait(double timeoutSeconds)
{
    stop();
    QElapsedTimer timer;
    timer.start();
    while (stopping_.load() && timer.elapsed() < qint64(timeoutSeconds * 1000))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // The last reports may still be queued.
    QCoreApplication::processEvents();
    return !stopping_.load();
}

void ScreenRecordingManager::streamDidStop(StreamStopReason reason, const QString& description)
{
    if (!isRecording_.load() || handledStreamStop_.exchange(true))
        return;
    const bool userInitiated = isUserInitiatedStreamStop(reason, description);
    const QString message = streamStoppedText(description);
    quorlinLog(QStringLiteral("Quorlin Recording: stream stopped — %1").arg(description));
    const QString stopReason = reason == StreamStopReason::user ? QStringLiteral("user")
        : reason == StreamStopReason::system                    ? QStringLiteral("system")
                                                                : QStringLiteral("failed");
    // The part recorded so far ends as any recording does, with its last picture held to the end.
    stopRecording(stopReason, userInitiated ? std::nullopt : std::optional<QString>(message));
}
