// The recorder's output queue: frames and audio written into the file as they come, the still
// picture repeated, the writer adapted to the first frame, and failures met while recording.
#include "Recorder/ScreenRecordingOutput.h"

#include "Recorder/ScreenRecordingManager.h"
#include "Recorder/ScreenRecordingSession.h"
#include "Recorder/ScreenRecordingState.h"

#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinPlatform/Audio/AudioCaptureSource.h>
#include <QuorlinRecordingKit/Recorder/RecordingPlanner.h>

#include <algorithm>
#include <cmath>
#include <utility>

using namespace ScreenRecording;

namespace {

constexpr double stillFrameRepeatSeconds = ScreenRecordingManager::stillFrameRepeatSeconds;
constexpr double audioLeadLimitSeconds = ScreenRecordingManager::audioLeadLimitSeconds;
constexpr double lateTickRepeatSeconds = ScreenRecordingManager::lateTickRepeatSeconds;

} // namespace

ScreenRecordingOutput::ScreenRecordingOutput(
    ScreenRecordingState& state, MakeWriter makeWriter, FailureHandler& failures)
    : state_(state)
    , makeWriter_(std::move(makeWriter))
    , failures_(failures)
{
}

void ScreenRecordingOutput::fail(const QString& stage, const std::optional<QString>& detail)
{
    failures_.failRecordingFromOutputQueue(stage, detail);
}

void ScreenRecordingOutput::handleFrame(const RecordingFrame& frame)
{
    if (!state_.recording.load())
        return;
    // An unchanged frame is the last picture at its own time: clicks take the time of the
    // newest frame, changed or not. Taking only changed ones stamped a click on a still
    // screen up to half a second early, and one just after a still pause before the start.
    const std::shared_ptr<ScreenRecordingSession> session = state_.sessionAt(frame.timestamp);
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
    const int fps = std::max(1, rawValue(session->frameRate));
    const bool repeatsLateTicks
        = followsChange && frame.missedTicks > 0 && session->sessionStarted && !session->lastPicture.isNull();
    const int count = repeatsLateTicks ? std::min(frame.missedTicks, int(std::ceil(lateTickRepeatSeconds * fps))) : 0;
    // No tick at all for a while (the capture stalled, as on a busy machine or while the first
    // pictures of a recording are made): the screen was last seen as the last picture, which
    // holds the still screen's pace up to the ticks written again below and the new picture,
    // always half a frame short of them so that neither is pushed out.
    repeatStillPictureUntil(frame.timestamp - (count + 0.5) / fps);
    if (repeatsLateTicks) {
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

bool ScreenRecordingOutput::appendPicture(const QImage& image, double timestamp)
{
    return appendToWriter(&image, timestamp);
}

bool ScreenRecordingOutput::appendRepeatedPicture(double timestamp)
{
    return appendToWriter(nullptr, timestamp);
}

void ScreenRecordingOutput::repeatStillPictureUntil(double timestamp)
{
    const std::shared_ptr<ScreenRecordingSession> session = state_.session();
    if (!session || !session->sessionStarted || state_.paused.load() || session->lastPicture.isNull()
        || !valid(session->lastAppendedVideoPTS))
        return;
    // Whole frames, so that a repeat never lands on the time of the next tick's frame.
    const int fps = std::max(1, rawValue(session->frameRate));
    const double step = std::max(1.0, std::floor(stillFrameRepeatSeconds * fps + 1e-9)) / fps;
    const double until = timestamp - state_.pauseOffset.load();
    // Bounded: a clock that jumped far ahead gives at most a minute of repeats at once.
    for (int i = 0; i < int(60 / step); ++i) {
        const double next = session->lastAppendedVideoPTS + step;
        if (next > until + 1e-6)
            return;
        if (!appendRepeatedPicture(next + state_.pauseOffset.load()))
            return;
    }
}

bool ScreenRecordingOutput::appendToWriter(const QImage* image, double timestamp)
{
    const std::shared_ptr<ScreenRecordingSession> session = state_.sessionAt(timestamp);
    if (!session)
        return false;
    if (state_.paused.load())
        return false;
    ScreenVideoWriter& writer = *session->writer;
    if (!session->sessionStarted) {
        if (!writer.startWriting()) {
            fail(QStringLiteral("video start"), writer.errorDescription());
            return false;
        }
        std::lock_guard lock(state_.mutex());
        // Time paused before the first frame is no part of this recording.
        state_.pauseOffset = 0.0;
        session->sessionStartPTS = timestamp;
        session->sessionStarted = true;
    }
    const auto status = writer.status();
    if (status == ScreenVideoWriter::Status::failed || status == ScreenVideoWriter::Status::cancelled) {
        fail(QStringLiteral("video before append"), writer.errorDescription());
        return false;
    }
    if (status != ScreenVideoWriter::Status::writing)
        return false;
    const double time = timestamp - state_.pauseOffset.load();
    if (valid(session->lastAppendedVideoPTS) && time <= session->lastAppendedVideoPTS)
        return false;
    if (!image && session->lastPicture.isNull())
        return false;
    const QImage& picture = image ? *image : session->lastPicture;
    const bool appended = image ? writer.appendVideo(picture, time - session->sessionStartPTS)
                                : writer.appendRepeatedVideo(time - session->sessionStartPTS);
    if (!appended) {
        fail(QStringLiteral("video append"),
            blankJoined({ writer.errorDescription().value_or(QString()),
                QStringLiteral("sample=%1x%2").arg(picture.width()).arg(picture.height()) }));
        return false;
    }
    session->lastAppendedVideoPTS = time;
    if (image)
        session->lastPicture = *image;
    return true;
}

bool ScreenRecordingOutput::adaptWriterToFirstFrame(const QSize& size)
{
    const std::shared_ptr<ScreenRecordingSession> session = state_.session();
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
        fail(QStringLiteral("video setup"),
            QStringLiteral("The screen capture delivered a frame larger than the configured H.264-safe output."));
        return false;
    }
    ScreenVideoWriterSettings settings = session->writer->settings();
    settings.width = w;
    settings.height = h;
    settings.bitRate = plan.bitRate;
    settings.frameRate = fps;
    settings.systemAudio = systemAudio;
    session->writer = makeWriter_(settings);
    {
        std::lock_guard lock(state_.mutex());
        session->scaleX = w / std::max<double>(session->sourcePointSize.width(), 1.0);
        session->scaleY = h / std::max<double>(session->sourcePointSize.height(), 1.0);
    }
    session->diagnostics = blankJoined(
        { remembered, QStringLiteral("firstSample=%1x%2").arg(w).arg(h), QStringLiteral("writerAdjusted=1") });
    quorlinLog(QStringLiteral("Quorlin Recording: adjusted writer to first sample %1x%2").arg(w).arg(h));
    return true;
}

void ScreenRecordingOutput::handleSystemAudio(const std::vector<float>& samples, double seconds)
{
    if (!state_.recording.load())
        return;
    const std::shared_ptr<ScreenRecordingSession> session = state_.session();
    if (!session || !session->writer || !session->writer->hasSystemAudioInput() || !session->sessionStarted)
        return;
    ScreenVideoWriter& writer = *session->writer;
    const auto status = writer.status();
    if (status == ScreenVideoWriter::Status::failed || status == ScreenVideoWriter::Status::cancelled) {
        fail(QStringLiteral("system audio before append"), writer.errorDescription());
        return;
    }
    if (status != ScreenVideoWriter::Status::writing || state_.paused.load())
        return;
    if (seconds < session->sessionStartPTS)
        return;
    const double time = seconds - state_.pauseOffset.load();
    if (valid(session->lastAppendedSystemAudioPTS) && time <= session->lastAppendedSystemAudioPTS)
        return;
    // Audio waits for the first frame and never runs far ahead of the video.
    if (!valid(session->lastAppendedVideoPTS) || time > session->lastAppendedVideoPTS + audioLeadLimitSeconds)
        return;
    const qsizetype frames = qsizetype(samples.size() / AudioCaptureSource::channels);
    if (!writer.appendAudio(samples.data(), frames, time - session->sessionStartPTS)) {
        fail(QStringLiteral("system audio append"), writer.errorDescription());
        return;
    }
    session->lastAppendedSystemAudioPTS = time;
}

void ScreenRecordingOutput::handleMicrophone(const std::vector<float>& samples, double seconds)
{
    if (!state_.recording.load())
        return;
    const std::shared_ptr<ScreenRecordingSession> session = state_.session();
    if (!session || !session->microphone || !session->sessionStarted || state_.paused.load())
        return;
    if (seconds < session->sessionStartPTS)
        return;
    const double time = seconds - state_.pauseOffset.load() - session->sessionStartPTS;
    const qsizetype frames = qsizetype(samples.size() / AudioCaptureSource::channels);
    if (!session->microphone->append(samples.data(), frames, time)) {
        // The side file failed: the recording goes on without the microphone.
        quorlinLog(QStringLiteral("Quorlin Recording: microphone file output failed — %1")
                       .arg(session->microphone->errorDescription().value_or(QString())));
        session->microphone.reset();
    }
}

void ScreenRecordingOutput::holdLastPictureUntil(ScreenRecordingSession& session, double stoppedAt)
{
    if (!session.sessionStarted || session.lastPicture.isNull())
        return;
    const bool wasPaused = state_.paused.load();
    state_.paused = false;
    repeatStillPictureUntil(stoppedAt);
    const double time = stoppedAt - state_.pauseOffset.load();
    if (time > session.lastAppendedVideoPTS + 1.0 / rawValue(session.frameRate))
        appendRepeatedPicture(stoppedAt);
    state_.paused = wasPaused;
}
