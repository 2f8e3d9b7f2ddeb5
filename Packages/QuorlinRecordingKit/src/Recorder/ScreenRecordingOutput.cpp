// The recorder's output queue: frames and audio written into the file as they come, the still
// picture repeated, the writer adapted to the first frame, and failures met while recording.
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

// ---- Output queue ----

void ScreenRecordingManager::handleFrame(const RecordingFrame& frame)
{
    if (!isRecording_.load())
        return;
    std::shared_ptr<Session> session;
    {
        std::lock_guard lock(mutex_);
        session = session_;
        // An unchanged frame is the last picture at its own time: clicks take the time of the
        // newest frame, changed or not. Taking only changed ones stamped a click on a still
        // screen up to half a second early, and one just after a still pause before the start.
        if (session)
            session->lastSampleTime = frame.timestamp;
    }
    if (!session || !session->writer)
        return;
    const bool changed = frame.changed && !frame.image.isNull();
    const bool followsChange = std::exchange(session->lastTickChanged, changed);
    if (!changed) {
        // Nothing changed: the last picture again now and then, so the time line goes on.
        repeatStillPictureUntil(frame.timestamp);
        return;
    }
    // Ticks that brought nothing after a change: the screen was last seen as the last picture.
    // Written again at their own times, they keep the frame rate instead of stretching one frame
    // over the gap. After a still stretch they stay out, as still ticks do.
    if (followsChange && frame.missedTicks > 0 && session->sessionStarted && !session->lastPicture.isNull()) {
        const int fps = std::max(1, rawValue(session->frameRate));
        const int count = std::min(frame.missedTicks, int(std::ceil(lateTickRepeatSeconds * fps)));
        for (int i = count; i >= 1; --i) {
            if (appendRepeatedPicture(frame.timestamp - double(i) / fps))
                ++session->lateTicksRepeated;
        }
    }
    const QSize size = frame.outputSize.isEmpty() ? frame.image.size() : frame.outputSize;
    if (!session->sessionStarted && size != QSize(session->expectedWidth, session->expectedHeight)
        && !adaptWriterToFirstFrame(size))
        return;
    appendPicture(frame.image, frame.timestamp);
}

bool ScreenRecordingManager::appendPicture(const QImage& image, double timestamp)
{
    return appendToWriter(&image, timestamp);
}

bool ScreenRecordingManager::appendRepeatedPicture(double timestamp)
{
    return appendToWriter(nullptr, timestamp);
}

void ScreenRecordingManager::repeatStillPictureUntil(double timestamp)
{
    std::shared_ptr<Session> session;
    {
        std::lock_guard lock(mutex_);
        session = session_;
    }
    if (!session || !session->sessionStarted || isPaused_.load() || session->lastPicture.isNull()
        || !valid(session->lastAppendedVideoPTS))
        return;
    // Whole frames, so that a repeat never lands on the time of the next tick's frame.
    const int fps = std::max(1, rawValue(session->frameRate));
    const double step = std::max(1.0, std::floor(stillFrameRepeatSeconds * fps + 1e-9)) / fps;
    const double until = timestamp - pauseOffset_.load();
    // Bounded: a clock that jumped far ahead gives at most a minute of repeats at once.
    for (int i = 0; i < int(60 / step); ++i) {
        const double next = session->lastAppendedVideoPTS + step;
        if (next > until + 1e-6)
            return;
        if (!appendRepeatedPicture(next + pauseOffset_.load()))
            return;
    }
}

bool ScreenRecordingManager::appendToWriter(const QImage* image, double timestamp)
{
    std::shared_ptr<Session> session;
    {
        std::lock_guard lock(mutex_);
        session = session_;
        if (session)
            session->lastSampleTime = timestamp;
    }
    if (!session)
        return false;
    if (isPaused_.load())
        return false;
    ScreenVideoWriter& writer = *session->writer;
    if (!session->sessionStarted) {
        if (!writer.startWriting()) {
            failRecordingFromOutputQueue(QStringLiteral("video start"), writer.errorDescription());
            return false;
        }
        std::lock_guard lock(mutex_);
        // Time paused before the first frame is no part of this recording.
        pauseOffset_ = 0.0;
        session->sessionStartPTS = timestamp;
        session->sessionStarted = true;
    }
    const auto status = writer.status();
    if (status == ScreenVideoWriter::Status::failed || status == ScreenVideoWriter::Status::cancelled) {
        failRecordingFromOutputQueue(QStringLiteral("video before append"), writer.errorDescription());
        return false;
    }
    if (status != ScreenVideoWriter::Status::writing)
        return false;
    const double time = timestamp - pauseOffset_.load();
    if (valid(session->lastAppendedVideoPTS) && time <= session->lastAppendedVideoPTS)
        return false;
    if (!image && session->lastPicture.isNull())
        return false;
    const QImage& picture = image ? *image : session->lastPicture;
    const bool appended = image ? writer.appendVideo(picture, time - session->sessionStartPTS)
                                : writer.appendRepeatedVideo(time - session->sessionStartPTS);
    if (!appended) {
        failRecordingFromOutputQueue(QStringLiteral("video append"),
            blankJoined({ writer.errorDescription().value_or(QString()),
                QStringLiteral("sample=%1x%2").arg(picture.width()).arg(picture.height()) }));
        return false;
    }
    session->lastAppendedVideoPTS = time;
    if (image)
        session->lastPicture = *image;
    return true;
}

bool ScreenRecordingManager::adaptWriterToFirstFrame(const QSize& size)
{
    std::shared_ptr<Session> session;
    {
        std::lock_guard lock(mutex_);
        session = session_;
    }
    const int w = size.width();
    const int h = size.height();
    if (w <= 0 || h <= 0)
        return true;
    const QString remembered = session->diagnostics;
    const bool systemAudio = session->writer->hasSystemAudioInput();
    session->writer->cancelWriting();
    const int fps = rawValue(session->frameRate);
    const RecordingPlanner::VideoEncodingPlan plan = RecordingPlanner::h264EncodingPlan(w, h, session->cap, fps);
    if (plan.width != w || plan.height != h) {
        session->diagnostics = blankJoined(
            { remembered, QStringLiteral("firstSample=%1x%2").arg(w).arg(h), QStringLiteral("firstSampleRejected=1"),
                QStringLiteral("safePlan=%1x%2@%3").arg(plan.width).arg(plan.height).arg(fps) });
        failRecordingFromOutputQueue(QStringLiteral("video setup"),
            QStringLiteral("The screen capture delivered a frame larger than the configured H.264-safe output."));
        return false;
    }
    ScreenVideoWriterSettings settings = session->writer->settings();
    settings.width = w;
    settings.height = h;
    settings.bitRate = plan.bitRate;
    settings.frameRate = fps;
    settings.systemAudio = systemAudio;
    session->writer = environment_.makeWriter(settings);
    {
        std::lock_guard lock(mutex_);
        session->scaleX = w / std::max<double>(session->sourcePointSize.width(), 1.0);
        session->scaleY = h / std::max<double>(session->sourcePointSize.height(), 1.0);
    }
    session->diagnostics = blankJoined(
        { remembered, QStringLiteral("firstSample=%1x%2").arg(w).arg(h), QStringLiteral("writerAdjusted=1") });
    quorlinLog(QStringLiteral("Quorlin Recording: adjusted writer to first sample %1x%2").arg(w).arg(h));
    return true;
}

void ScreenRecordingManager::handleSystemAudio(const std::vector<float>& samples, double seconds)
{
    if (!isRecording_.load())
        return;
    std::shared_ptr<Session> session;
    {
        std::lock_guard lock(mutex_);
        session = session_;
    }
    if (!session || !session->writer || !session->writer->hasSystemAudioInput() || !session->sessionStarted)
        return;
    ScreenVideoWriter& writer = *session->writer;
    const auto status = writer.status();
    if (status == ScreenVideoWriter::Status::failed || status == ScreenVideoWriter::Status::cancelled) {
        failRecordingFromOutputQueue(QStringLiteral("system audio before append"), writer.errorDescription());
        return;
    }
    if (status != ScreenVideoWriter::Status::writing || isPaused_.load())
        return;
    if (seconds < session->sessionStartPTS)
        return;
    const double time = seconds - pauseOffset_.load();
    if (valid(session->lastAppendedSystemAudioPTS) && time <= session->lastAppendedSystemAudioPTS)
        return;
    // Audio waits for the first frame and never runs far ahead of the video.
    if (!valid(session->lastAppendedVideoPTS) || time > session->lastAppendedVideoPTS + audioLeadLimitSeconds)
        return;
    const qsizetype frames = qsizetype(samples.size() / AudioCaptureSource::channels);
    if (!writer.appendAudio(samples.data(), frames, time - session->sessionStartPTS)) {
        failRecordingFromOutputQueue(QStringLiteral("system audio append"), writer.errorDescription());
        return;
    }
    session->lastAppendedSystemAudioPTS = time;
}

void ScreenRecordingManager::handleMicrophone(const std::vector<float>& samples, double seconds)
{
    if (!isRecording_.load())
        return;
    std::shared_ptr<Session> session;
    {
        std::lock_guard lock(mutex_);
        session = session_;
    }
    if (!session || !session->microphone || !session->sessionStarted || isPaused_.load())
        return;
    if (seconds < session->sessionStartPTS)
        return;
    const double time = seconds - pauseOffset_.load() - session->sessionStartPTS;
    const qsizetype frames = qsizetype(samples.size() / AudioCaptureSource::channels);
    if (!session->microphone->append(samples.data(), frames, time)) {
        // The side file failed: the recording goes on without the microphone.
        quorlinLog(QStringLiteral("Quorlin Recording: microphone file output failed — %1")
                       .arg(session->microphone->errorDescription().value_or(QString())));
        session->microphone.reset();
    }
}

void ScreenRecordingManager::failRecordingFromOutputQueue(const QString& stage, const std::optional<QString>& detail)
{
    const std::optional<std::shared_ptr<Session>> taken = takeSessionToStop();
    if (!taken)
        return;
    const std::shared_ptr<Session> session = *taken;
    if (session->writer)
        session->writer->cancelWriting();
    const qint64 frames = session->writer ? session->writer->videoFramesWritten() : 0;
    if (session->microphone)
        session->microphone->finish();
    const std::optional<QString> diagnostics
        = session->diagnostics.isEmpty() ? std::nullopt : std::optional<QString>(session->diagnostics);
    if (diagnostics)
        quorlinLog(QStringLiteral("Quorlin Recording failed [%1]: %2 %3")
                       .arg(stage, *diagnostics, detail.value_or(QString())));
    QString text = pipelineErrorText(stage, detail, diagnostics);
    // What was written plays (whole fragments): it stays, and the message names it.
    if (frames > 0)
        text += QLatin1Char('\n')
            + L::t(QStringLiteral("남겨 둔 부분 녹화: "), QStringLiteral("Partial recording kept: "))
            + session->outputPath;
    cleanup();
    post([this, session, frames, text] {
        closeSources();
        auto finishing = [this, session, frames, text] {
            if (frames > 0) {
                if (session->microphonePath && QFileInfo::exists(*session->microphonePath)) {
                    const AudioMixdown::Result mix
                        = AudioMixdown::mixAudioTracksInPlace(session->outputPath, session->microphonePath);
                    if (mix.outcome == AudioMixdown::Outcome::replaced)
                        QFile::remove(*session->microphonePath);
                }
            } else {
                QFile::remove(session->outputPath);
                if (session->microphonePath)
                    QFile::remove(*session->microphonePath);
            }
            post([this, text] {
                stopping_ = false;
                if (onStateChange)
                    onStateChange(false);
                if (onError)
                    onError(text);
            });
        };
        std::thread(finishing).detach();
    });
}

void ScreenRecordingManager::cleanup()
{
    std::lock_guard lock(mutex_);
    session_.reset();
    isPaused_ = false;
    pauseOffset_ = 0.0;
    handledStreamStop_ = false;
}

void ScreenRecordingManager::drainOutputQueue()
{
    outputQueue_->sync([] {});
}
