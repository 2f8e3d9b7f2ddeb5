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
// The sound that comes before the first picture is kept up to this much.
constexpr double heldAudioSeconds = ScreenRecordingManager::firstPictureWaitSeconds;
// Sound stamped this close to where the track ends continues it: no silence in between.
constexpr double soundSlackSeconds = 0.020;

// Keeps a buffer of sound that came before the first picture, up to `heldAudioSeconds` in all.
void holdBeforeFirstPicture(
    std::vector<ScreenRecordingSession::HeldAudio>& held, const std::vector<float>& samples, double seconds)
{
    qsizetype heldFrames = qsizetype(samples.size() / AudioCaptureSource::channels);
    for (const ScreenRecordingSession::HeldAudio& audio : held)
        heldFrames += qsizetype(audio.samples.size() / AudioCaptureSource::channels);
    if (heldFrames <= qsizetype(heldAudioSeconds * AudioCaptureSource::sampleRate))
        held.push_back({ samples, seconds });
}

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
    const std::shared_ptr<ScreenRecordingSession> session = state_.session();
    failures_.failRecordingFromOutputQueue(
        stage, detail, session && session->writer ? session->writer->failure() : MediaWriteFailure::none);
}

bool ScreenRecordingOutput::takesCaptureAt(const ScreenRecordingSession& session, double timestamp) const
{
    if (state_.recording.load())
        return true;
    // A stop is under way: what was captured before it still goes in, and so does the stream's
    // first picture when the stop came before it.
    const std::optional<double> stoppedAt = state_.stopTime();
    return stoppedAt && (!session.sessionStarted || timestamp <= *stoppedAt);
}

bool ScreenRecordingOutput::pausedForWriting() const
{
    // At a stop the pause is over: what goes in then lies before it.
    return state_.paused.load() && state_.recording.load();
}

void ScreenRecordingOutput::openWriter()
{
    const std::shared_ptr<ScreenRecordingSession> session = state_.session();
    if (!session || !session->writer || session->writer->status() != ScreenVideoWriter::Status::unknown)
        return;
    if (!session->writer->startWriting())
        fail(QStringLiteral("video start"), session->writer->errorDescription());
}

void ScreenRecordingOutput::handleFrame(const RecordingFrame& frame)
{
    {
        const std::shared_ptr<ScreenRecordingSession> session = state_.session();
        if (!session || !takesCaptureAt(*session, frame.timestamp))
            return;
    }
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
    const bool first = !session->sessionStarted;
    if (!appendPicture(frame.image, frame.timestamp) || !first)
        return;
    // The first picture went in at the start; it holds until it was taken (or the stop, when it
    // came after that), and the sound that waited for it follows.
    const std::optional<double> stoppedAt = state_.stopTime();
    catchUpTo(*session, stoppedAt ? std::min(*stoppedAt, frame.timestamp) : frame.timestamp);
    std::vector<ScreenRecordingSession::HeldAudio> held;
    held.swap(session->audioBeforeFirstPicture);
    for (const ScreenRecordingSession::HeldAudio& audio : held)
        handleSystemAudio(audio.samples, audio.seconds);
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
    if (!session || !session->sessionStarted || pausedForWriting() || session->lastPicture.isNull()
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
    // The first picture goes in also while paused: it stands for the screen at the start, before
    // the pause.
    if (pausedForWriting() && session->sessionStarted)
        return false;
    ScreenVideoWriter& writer = *session->writer;
    // The writer is opened as the recording starts; a writer made anew for the first frame's
    // size opens here.
    if (!session->sessionStarted && writer.status() == ScreenVideoWriter::Status::unknown && !writer.startWriting()) {
        fail(QStringLiteral("video start"), writer.errorDescription());
        return false;
    }
    const auto status = writer.status();
    if (status == ScreenVideoWriter::Status::failed || status == ScreenVideoWriter::Status::cancelled) {
        fail(QStringLiteral("video before append"), writer.errorDescription());
        return false;
    }
    if (status != ScreenVideoWriter::Status::writing)
        return false;
    // The first picture is the screen as the recording started: it goes in at the start.
    const double time = session->sessionStarted ? timestamp - state_.pauseOffset.load() : session->sessionStartPTS;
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
    if (!session->sessionStarted)
        state_.firstPictureWritten(*session);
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
    const std::shared_ptr<ScreenRecordingSession> session = state_.session();
    if (!session || !session->writer || !session->writer->hasSystemAudioInput() || !takesCaptureAt(*session, seconds))
        return;
    if (seconds < session->sessionStartPTS || pausedForWriting())
        return;
    if (!session->sessionStarted) {
        // The sound waits for the first picture (the encoder starts with the picture), a few
        // seconds of it at most.
        holdBeforeFirstPicture(session->audioBeforeFirstPicture, samples, seconds);
        return;
    }
    ScreenVideoWriter& writer = *session->writer;
    const auto status = writer.status();
    if (status == ScreenVideoWriter::Status::failed || status == ScreenVideoWriter::Status::cancelled) {
        fail(QStringLiteral("system audio before append"), writer.errorDescription());
        return;
    }
    if (status != ScreenVideoWriter::Status::writing)
        return;
    const double time = seconds - state_.pauseOffset.load();
    if (valid(session->lastAppendedSystemAudioPTS) && time <= session->lastAppendedSystemAudioPTS)
        return;
    // Audio never runs far ahead of the video.
    if (!valid(session->lastAppendedVideoPTS) || time > session->lastAppendedVideoPTS + audioLeadLimitSeconds)
        return;
    // A sound track that starts late (a new stream's first sound takes a while) starts with
    // silence, so that it lasts as long as the video; a gap in it (the sound server went away and
    // came back) is silence of its length, so that the sound after it stays with its pictures.
    const double soundEnd = valid(session->systemAudioEnd) ? session->systemAudioEnd : session->sessionStartPTS;
    if (time > soundEnd + soundSlackSeconds && !appendSilence(*session, soundEnd, time))
        return;
    const qsizetype frames = qsizetype(samples.size() / AudioCaptureSource::channels);
    if (!writer.appendAudio(samples.data(), frames, time - session->sessionStartPTS)) {
        fail(QStringLiteral("system audio append"), writer.errorDescription());
        return;
    }
    session->lastAppendedSystemAudioPTS = time;
    session->systemAudioEnd = time + double(frames) / AudioCaptureSource::sampleRate;
}

void ScreenRecordingOutput::handleMicrophone(const std::vector<float>& samples, double seconds)
{
    if (!state_.recording.load())
        return;
    const std::shared_ptr<ScreenRecordingSession> session = state_.session();
    if (!session || !session->microphone || state_.paused.load())
        return;
    if (seconds < session->sessionStartPTS)
        return;
    // The voice goes to its side file from the start, on the file's time line, also before the
    // first picture (on a busy machine it comes seconds late): it reaches the disk a second at a
    // time, so that a process killed before the video's first second was written keeps it.
    appendMicrophone(*session, samples, seconds);
}

void ScreenRecordingOutput::appendMicrophone(
    ScreenRecordingSession& session, const std::vector<float>& samples, double seconds)
{
    if (!session.microphone)
        return;
    const double time = seconds - state_.pauseOffset.load() - session.sessionStartPTS;
    const qsizetype frames = qsizetype(samples.size() / AudioCaptureSource::channels);
    if (!appendMicrophoneSilence(session, time))
        return;
    if (!session.microphone->append(samples.data(), frames, time)) {
        microphoneFailed(session);
        return;
    }
    session.microphoneEnd = time + double(frames) / AudioCaptureSource::sampleRate;
}

void ScreenRecordingOutput::microphoneFailed(ScreenRecordingSession& session)
{
    const QString reason = session.microphone->errorDescription().value_or(QString());
    const MediaWriteFailure failure = session.microphone->failure();
    if (failure == MediaWriteFailure::diskFull || failure == MediaWriteFailure::fileWriteFailed) {
        // The disk the video goes to as well is full (or gone): the recording cannot go on. The
        // side file keeps its whole fragments, mixed into what the video kept.
        failures_.failRecordingFromOutputQueue(QStringLiteral("microphone append"), reason, failure);
        return;
    }
    // The side file failed: the recording goes on without the microphone.
    quorlinLog(QStringLiteral("Quorlin Recording: microphone file output failed — %1").arg(reason));
    session.microphone.reset();
}

bool ScreenRecordingOutput::appendMicrophoneSilence(ScreenRecordingSession& session, double time)
{
    // A gap (the sound server went away and came back) is silence of its length: the side file's
    // own gap filling stops at a few seconds, and the voice after a longer one would move ahead of
    // its pictures.
    if (!valid(session.microphoneEnd) || time <= session.microphoneEnd + soundSlackSeconds)
        return true;
    std::vector<float> silence;
    for (double at = session.microphoneEnd; at < time - 1e-9; at += 1.0) {
        const qsizetype frames = qsizetype(std::llround(std::min(1.0, time - at) * AudioCaptureSource::sampleRate));
        if (frames <= 0)
            break;
        silence.assign(size_t(frames * AudioCaptureSource::channels), 0.0f);
        if (!session.microphone->append(silence.data(), frames, at)) {
            microphoneFailed(session);
            return false;
        }
        session.microphoneEnd = at + double(frames) / AudioCaptureSource::sampleRate;
    }
    return true;
}

void ScreenRecordingOutput::catchUpTo(ScreenRecordingSession& session, double timestamp)
{
    repeatStillPictureUntil(timestamp);
    const double time = timestamp - state_.pauseOffset.load();
    if (time > session.lastAppendedVideoPTS + 1.0 / rawValue(session.frameRate))
        appendRepeatedPicture(timestamp);
}

bool ScreenRecordingOutput::appendSilence(ScreenRecordingSession& session, double from, double to)
{
    // In pieces of a second: the encoder lays them end to end.
    std::vector<float> silence;
    for (double at = from; at < to - 1e-9; at += 1.0) {
        const qsizetype frames = qsizetype(std::llround(std::min(1.0, to - at) * AudioCaptureSource::sampleRate));
        if (frames <= 0)
            break;
        silence.assign(size_t(frames * AudioCaptureSource::channels), 0.0f);
        if (!session.writer->appendAudio(silence.data(), frames, at - session.sessionStartPTS)) {
            fail(QStringLiteral("system audio append"), session.writer->errorDescription());
            return false;
        }
        session.systemAudioEnd = at + double(frames) / AudioCaptureSource::sampleRate;
    }
    return true;
}

void ScreenRecordingOutput::holdLastPictureUntil(ScreenRecordingSession& session, double stoppedAt)
{
    if (!session.sessionStarted || session.lastPicture.isNull())
        return;
    const bool wasPaused = state_.paused.load();
    state_.paused = false;
    catchUpTo(session, stoppedAt);
    state_.paused = wasPaused;
    // The sound track lasts to the stop too: silence where no sound came (yet).
    const double end = stoppedAt - state_.pauseOffset.load();
    if (session.writer && session.writer->hasSystemAudioInput()
        && session.writer->status() == ScreenVideoWriter::Status::writing) {
        const double from = valid(session.systemAudioEnd) ? session.systemAudioEnd : session.sessionStartPTS;
        if (end > from + soundSlackSeconds)
            appendSilence(session, from, end);
    }
}
