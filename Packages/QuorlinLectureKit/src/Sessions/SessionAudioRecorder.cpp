#include "Sessions/SessionAudioRecorder.h"

#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinPlatform/Audio/AudioCaptureSource.h>
#include <QuorlinPlatform/Media/AudioFileWriter.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

namespace {

double steadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

// What the capture thread writes: the file, the resampling state and the first stamp.
struct SessionAudioRecorder::Capture {
    std::function<double()> clock;
    std::unique_ptr<AudioFileWriter> writer;
    std::mutex mutex;
    std::optional<QDateTime> startDate;
    bool failed = false;
    // The file begins with the encoder's priming, before the first sample: the start is moved
    // back by it once the writer knows it.
    bool primingCounted = false;

    // Linear resampling from the capture rate to the file's, continuous across buffers.
    static constexpr double step = double(AudioCaptureSource::sampleRate) / SessionAudioRecorder::sampleRate;
    bool started = false;
    double firstStamp = 0.0;
    qint64 inputFrames = 0; // frames received before the current buffer
    qint64 outputFrames = 0; // frames written so far
    float previous[2] = { 0.0f, 0.0f }; // the frame before the current buffer
    double writtenEnd = 0.0; // where the file's audio ends, in seconds of its time line
    std::vector<float> out;

    // Samples stamped after the clock's present (a source that hands a block over ahead of its
    // time) wait until their moment has come, so that the file ends where the session stopped.
    struct Held {
        std::vector<float> samples;
        double seconds;
    };
    std::vector<Held> held;
    bool resampling = false;

    void take(const float* interleaved, qsizetype frames, double seconds)
    {
        if (failed || frames <= 0)
            return;
        if (!started) {
            started = true;
            firstStamp = seconds;
            const qint64 ageMs = std::llround((clock() - seconds) * 1000.0);
            std::lock_guard lock(mutex);
            startDate = QDateTime::currentDateTimeUtc().addMSecs(-ageMs);
        }
        held.push_back({ std::vector<float>(interleaved, interleaved + frames * 2), seconds });
        writeHeldUntil(clock());
    }

    // Writes the held samples stamped before `until`, in their order.
    void writeHeldUntil(double until)
    {
        size_t done = 0;
        for (; done < held.size() && !failed; ++done) {
            Held& piece = held[done];
            const auto frames = qsizetype(piece.samples.size() / 2);
            const qsizetype due = std::clamp<qsizetype>(
                qsizetype(std::ceil((until - piece.seconds) * AudioCaptureSource::sampleRate - 1e-6)), 0, frames);
            if (due > 0)
                write(piece.samples.data(), due, piece.seconds);
            if (due < frames) {
                piece.samples.erase(piece.samples.begin(), piece.samples.begin() + due * 2);
                piece.seconds += double(due) / AudioCaptureSource::sampleRate;
                break;
            }
        }
        held.erase(held.begin(), held.begin() + qsizetype(done));
    }

    void write(const float* interleaved, qsizetype frames, double seconds)
    {
        if (!resampling) {
            resampling = true;
            // The very first frame stands before itself, so output sample 0 is input sample 0.
            previous[0] = interleaved[0];
            previous[1] = interleaved[1];
            inputFrames = 1;
            interleaved += 2;
            --frames;
            outputFrames = 0;
        }
        auto frameAt = [&](qint64 index, int channel) {
            return index < inputFrames ? previous[channel] : interleaved[(index - inputFrames) * 2 + channel];
        };
        out.clear();
        const qint64 end = inputFrames + frames; // one past the last available frame
        qint64 produced = 0;
        double firstPosition = -1.0;
        for (;;) {
            const double position = double(outputFrames + produced) * step;
            const qint64 index = qint64(std::floor(position));
            if (index + 1 >= end)
                break;
            if (firstPosition < 0)
                firstPosition = position;
            const float fraction = float(position - double(index));
            for (int c = 0; c < 2; ++c)
                out.push_back(frameAt(index, c) + (frameAt(index + 1, c) - frameAt(index, c)) * fraction);
            ++produced;
        }
        if (frames > 0) {
            previous[0] = interleaved[(frames - 1) * 2];
            previous[1] = interleaved[(frames - 1) * 2 + 1];
        }
        if (produced > 0) {
            // The buffer's stamp places it on the file's time line, so a gap in the source stays one.
            const double bufferStart = seconds - firstStamp;
            const double offset = (firstPosition - double(inputFrames)) / AudioCaptureSource::sampleRate;
            const double position = std::max(0.0, bufferStart + offset);
            if (!writer->append(out.data(), produced, position))
                failed = true;
            else if (!std::exchange(primingCounted, true)) {
                const auto priming = qint64(std::llround(writer->primingSeconds() * 1000.0));
                std::lock_guard lock(mutex);
                startDate = startDate->addMSecs(-priming);
            }
            writtenEnd = position + double(produced) / SessionAudioRecorder::sampleRate;
            outputFrames += produced;
        }
        inputFrames = end;
    }

    // Samples the sound server had not handed over when recording stopped (it stalled, or the
    // microphone went quiet) are silence on the file's time line, so the audio lasts until the
    // moment of the stop like the session does. The encoder fills the gap in front of the last
    // quiet stretch; a gap longer than it fills becomes a jump in the file's time stamps.
    void padUntil(double stopped)
    {
        writeHeldUntil(stopped);
        held.clear();
        if (failed || !resampling)
            return;
        const double end = stopped - firstStamp;
        constexpr double tail = 0.05;
        if (end - writtenEnd <= tail)
            return;
        const auto frames = qsizetype(std::llround(tail * SessionAudioRecorder::sampleRate));
        const std::vector<float> silence(size_t(frames) * 2, 0.0f);
        if (!writer->append(silence.data(), frames, end - tail))
            failed = true;
        writtenEnd = end;
    }
};

SessionAudioRecorder::SessionAudioRecorder()
    : SessionAudioRecorder(Environment {})
{
}

SessionAudioRecorder::SessionAudioRecorder(Environment environment)
    : environment_(std::move(environment))
{
    if (!environment_.makeSource)
        environment_.makeSource = [] { return AudioCaptureSource::create(); };
    if (!environment_.clock)
        environment_.clock = steadySeconds;
    if (!environment_.makeWriter) {
        environment_.makeWriter = [](const QString& path) {
            // In fragments, so that the file plays up to the last second whenever it is cut off;
            // saving the session copies it with its index at the end.
            return AudioFileWriter::create(path, sampleRate, channels, bitRate, AudioFileWriter::Layout::fragmented);
        };
    }
}

SessionAudioRecorder::~SessionAudioRecorder()
{
    if (source_)
        source_->close();
}

bool SessionAudioRecorder::start(const QString& outputPath)
{
    if (isRecording_)
        return true;
    auto capture = std::make_shared<Capture>();
    capture->clock = environment_.clock;
    capture->writer = environment_.makeWriter(outputPath);
    std::unique_ptr<AudioCaptureSource> source = environment_.makeSource();
    QString error;
    const bool opened = capture->writer && source
        && source->open(
            std::nullopt, false,
            [capture](
                const float* samples, qsizetype frames, double seconds) { capture->take(samples, frames, seconds); },
            &error);
    if (!opened) {
        quorlinLog(QStringLiteral("Quorlin: audio recorder failed — %1")
                       .arg(error.isEmpty() ? QStringLiteral("no microphone") : error));
        return false;
    }
    source_ = std::move(source);
    capture_ = std::move(capture);
    currentFile_ = outputPath;
    isRecording_ = true;
    return true;
}

std::optional<QString> SessionAudioRecorder::stop()
{
    if (!isRecording_ || !source_)
        return std::nullopt;
    const double stopped = environment_.clock();
    // No handler call follows close(), so the writer is ours alone from here.
    source_->close();
    source_.reset();
    capture_->padUntil(stopped);
    if (capture_->writer->hasAudio() && !capture_->writer->finish()) {
        quorlinLog(
            QStringLiteral("Quorlin: audio recorder failed — %1")
                .arg(capture_->writer->errorDescription().value_or(QStringLiteral("the file could not be finished"))));
    }
    capture_.reset();
    isRecording_ = false;
    return std::exchange(currentFile_, std::nullopt);
}

std::optional<QDateTime> SessionAudioRecorder::startDate() const
{
    if (!isRecording_ || !capture_)
        return std::nullopt;
    std::lock_guard lock(capture_->mutex);
    return capture_->startDate;
}
