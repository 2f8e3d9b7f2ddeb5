#include "Voice/VoiceMemoRecorder.h"

#include "Voice/VoiceRecordingGain.h"

#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Localization/PlainReasons.h>
#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinCore/Storage/CaptureFileNaming.h>
#include <QuorlinPlatform/Audio/CaptureDeviceCatalog.h>
#include <QuorlinPlatform/Media/AudioFileWriter.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace {

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

QString noMicrophone()
{
    return L::t(QStringLiteral("녹음할 마이크를 찾을 수 없습니다"), QStringLiteral("No microphone was found."));
}

QString folderRefused(const QString& folder, SystemFailure reason)
{
    return L::t(QStringLiteral("음성 메모를 “%1”에 저장할 수 없어 녹음을 시작하지 않았습니다: %2."),
        QStringLiteral("The voice memo did not start because it cannot be saved in “%1”: %2."),
        QStringLiteral("ការថតសំឡេងមិនបានចាប់ផ្ដើមទេ ព្រោះមិនអាចរក្សាទុកវានៅក្នុង “%1” បានទេ: %2។"))
        .arg(folder, PlainReasons::of(reason));
}

} // namespace

VoiceMemoRecorder::VoiceMemoRecorder(QObject* parent)
    : VoiceMemoRecorder(Environment {}, parent)
{
}

VoiceMemoRecorder::VoiceMemoRecorder(Environment environment, QObject* parent)
    : QObject(parent)
    , environment_(std::move(environment))
{
    if (!environment_.makeSource)
        environment_.makeSource = [] { return AudioCaptureSource::create(); };
    if (!environment_.devices)
        environment_.devices = [] {
            // A sound server started (or restarted) since the lists last looked is found now.
            CaptureDeviceCatalog::shared().reconnectAudioIfLost();
            return CaptureDeviceCatalog::shared().audioSources();
        };
    if (!environment_.clock)
        environment_.clock = [] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        };
    if (!environment_.gainPass)
        environment_.gainPass = [](double gain, const QString& path, VoiceRecordingQuality quality) {
            return VoiceMemoGainProcessor::applyGain(gain, path, quality);
        };
    gainPool_.setMaxThreadCount(1);
    stopDrain_.setInterval(10);
    connect(&stopDrain_, &QTimer::timeout, this, [this] {
        bool reached = false;
        if (feed_) {
            std::lock_guard lock(feed_->mutex);
            reached = feed_->stopReached();
        }
        if (reached || stopWaited_.elapsed() >= stopDrainCeilingMs)
            finishStop();
    });
}

VoiceMemoRecorder::~VoiceMemoRecorder()
{
    if (source_)
        source_->close();
    gainPool_.waitForDone();
}

bool VoiceMemoRecorder::start(const std::optional<QString>& deviceUID, const QString& outputPath,
    VoiceRecordingQuality quality, double gain, QString* error)
{
    if (recording_)
        return true;

    // The device: the default microphone, or a listed one by its exact name; never a fallback.
    const bool wantsDefault = !deviceUID || deviceUID->isEmpty() || *deviceUID == QLatin1String("default");
    std::optional<QString> sourceName;
    bool found = false;
    for (const AudioCaptureSource::Device& device : environment_.devices()) {
        if (device.isMonitor)
            continue;
        if (wantsDefault) {
            found = true;
            break;
        }
        if (device.name == *deviceUID) {
            found = true;
            sourceName = device.name;
            break;
        }
    }
    if (!found) {
        quorlinLog(QStringLiteral("Quorlin Voice: no microphone uid=%1").arg(deviceUID.value_or(QStringLiteral("-"))));
        setError(error, noMicrophone());
        return false;
    }

    // The folder, then a free name claimed at once: a memo never replaces a file.
    const QFileInfo wanted(outputPath);
    const QString folder = wanted.absolutePath();
    if (!QDir().mkpath(folder)) {
        setError(error,
            L::t(QStringLiteral("폴더를 만들 수 없습니다: "), QStringLiteral("Couldn't create the folder: ")) + folder);
        return false;
    }
    QString claimError;
    int systemError = 0;
    const std::optional<QString> path
        = CaptureFileNaming::claimNewFile(folder, wanted.fileName(), &claimError, &systemError);
    if (!path) {
        quorlinLog(QStringLiteral("Quorlin Voice: the folder refused the file folder=%1 — %2").arg(folder, claimError));
        // A read-only or full disk is told in plain words; the system's own words stay in the log.
        setError(error, systemError != 0 ? folderRefused(folder, SystemFailures::ofErrno(systemError)) : claimError);
        return false;
    }

    auto feed = std::make_shared<Feed>();
    feed->rate = int(sampleRate(quality));
    // Index at the end, as finished audio files carry it (players read the length there); the quit
    // path finishes a running memo.
    feed->writer = AudioFileWriter::create(*path, feed->rate, 1, bitRate(quality), AudioFileWriter::Layout::plain);
    std::unique_ptr<AudioCaptureSource> source = environment_.makeSource();
    source->setCaptureRate(feed->rate);
    QString reason;
    const bool opened = source->open(
        sourceName, false,
        [feed](const float* interleaved, qsizetype frames, double seconds) {
            std::lock_guard lock(feed->mutex);
            feed->take(interleaved, frames, seconds);
        },
        &reason);
    if (!opened) {
        source->close();
        QFile::remove(*path);
        quorlinLog(QStringLiteral("Quorlin Voice: microphone did not open: %1").arg(reason));
        setError(error,
            L::t(QStringLiteral("마이크 세션을 시작할 수 없습니다"),
                QStringLiteral("Couldn't start the microphone session.")));
        return false;
    }

    source_ = std::move(source);
    feed_ = std::move(feed);
    outputPath_ = *path;
    quality_ = quality;
    gain_ = VoiceRecordingGain::clamped(gain);
    recording_ = true;
    paused_ = false;
    stopping_ = false;
    quorlinLog(QStringLiteral("Quorlin Voice: recording file=%1 rate=%2").arg(*path).arg(feed_->rate));
    return true;
}

void VoiceMemoRecorder::setGain(double gain)
{
    gain_ = VoiceRecordingGain::clamped(gain);
}

void VoiceMemoRecorder::Feed::take(const float* interleaved, qsizetype frames, double seconds)
{
    if (!writer || error || frames <= 0)
        return;
    const double end = seconds + double(frames) / rate;
    deliveredUntil = deliveredUntil ? std::max(*deliveredUntil, end) : end;
    // The frame index at which a capture time falls within this buffer.
    const auto frameAt = [&](double time) {
        return qsizetype(std::clamp(std::ceil((time - seconds) * rate - 1e-6), 0.0, double(frames)));
    };
    QList<std::pair<qsizetype, qsizetype>> dropped;
    for (const auto& [from, to] : std::as_const(pauses))
        dropped.append({ frameAt(from), frameAt(to) });
    if (stopAt)
        dropped.append({ frameAt(*stopAt), frames });
    std::sort(dropped.begin(), dropped.end());
    qsizetype at = 0;
    const auto keep = [&](qsizetype until) {
        if (until <= at)
            return;
        // Laid end to end: the file's time line is the samples kept.
        if (!error
            && !writer->append(interleaved + at * AudioCaptureSource::channels, until - at,
                double(framesWritten) / rate))
            error = writer->errorDescription().value_or(QStringLiteral("the audio file failed"));
        framesWritten += until - at;
    };
    for (const auto& [from, to] : std::as_const(dropped)) {
        keep(from);
        at = std::max(at, to);
    }
    keep(frames);
}

void VoiceMemoRecorder::pause()
{
    if (!recording_ || paused_ || stopping_)
        return;
    paused_ = true;
    const double now = environment_.clock();
    std::lock_guard lock(feed_->mutex);
    feed_->pauses.append({ now, std::numeric_limits<double>::infinity() });
}

void VoiceMemoRecorder::resume()
{
    if (!recording_ || !paused_ || stopping_)
        return;
    paused_ = false;
    const double now = environment_.clock();
    std::lock_guard lock(feed_->mutex);
    if (!feed_->pauses.isEmpty())
        feed_->pauses.last().second = now;
}

void VoiceMemoRecorder::stop()
{
    if (!recording_ || stopping_)
        return;
    stopping_ = true;
    {
        const double now = environment_.clock();
        std::lock_guard lock(feed_->mutex);
        feed_->stopAt = now;
    }
    // The end report comes through the event loop, as the capture's own report would, once the
    // samples taken before the stop are in.
    stopWaited_.start();
    stopDrain_.start();
    QMetaObject::invokeMethod(
        this,
        [this] {
            bool reached = false;
            if (feed_) {
                std::lock_guard lock(feed_->mutex);
                reached = feed_->stopReached();
            }
            if (reached)
                finishStop();
        },
        Qt::QueuedConnection);
}

void VoiceMemoRecorder::finishStop()
{
    stopDrain_.stop();
    if (recording_ && stopping_)
        reportEnd(closeRecording());
}

VoiceMemoRecorder::Ending VoiceMemoRecorder::closeRecording()
{
    Ending ending;
    ending.path = outputPath_.value_or(QString());
    ending.gain = gain_;
    ending.quality = quality_;
    if (source_)
        source_->close();
    // No sample arrives any more: the writer is ours alone.
    if (feed_) {
        std::lock_guard lock(feed_->mutex);
        if (feed_->error) {
            ending.error = feed_->error;
        } else if (!feed_->writer || !feed_->writer->hasAudio()) {
            ending.error = L::t(QStringLiteral("마이크에서 소리가 들어오지 않았습니다"),
                QStringLiteral("No sound arrived from the microphone."));
        } else if (!feed_->writer->finish()) {
            ending.error = feed_->writer->errorDescription().value_or(QStringLiteral("the audio file failed"));
        }
        feed_->writer.reset();
    }
    cleanup();
    return ending;
}

void VoiceMemoRecorder::reportEnd(Ending ending)
{
    const FinishHandler handler = onFinish;
    if (ending.error) {
        quorlinLog(QStringLiteral("Quorlin Voice: failed file=%1 reason=%2").arg(ending.path, *ending.error));
        if (handler)
            handler(ending.path, VoiceMemoFailure { VoiceMemoFailure::Stage::recording, *ending.error, std::nullopt });
        return;
    }
    if (!VoiceRecordingGain::startsPass(ending.gain)) {
        quorlinLog(QStringLiteral("Quorlin Voice: finished file=%1").arg(ending.path));
        if (handler)
            handler(ending.path, std::nullopt);
        return;
    }
    // The gain pass on a worker; its outcome comes back to the main thread. The recorder outlives
    // the task (its destructor waits for the pool).
    const auto pass = environment_.gainPass;
    gainPool_.start([this, pass, handler, ending] {
        const VoiceMemoGainProcessor::Outcome outcome = pass(ending.gain, ending.path, ending.quality);
        QMetaObject::invokeMethod(
            this,
            [handler, ending, outcome] {
                std::optional<VoiceMemoFailure> failure;
                if (outcome.error) {
                    failure = VoiceMemoFailure { VoiceMemoFailure::Stage::gain, *outcome.error, outcome.keptCopy };
                    quorlinLog(QStringLiteral("Quorlin Voice: gain failed file=%1 reason=%2")
                                   .arg(ending.path, *outcome.error));
                } else {
                    quorlinLog(
                        QStringLiteral("Quorlin Voice: finished file=%1 gain=%2").arg(ending.path).arg(ending.gain));
                }
                if (handler)
                    handler(ending.path, failure);
            },
            Qt::QueuedConnection);
    });
}

std::optional<QString> VoiceMemoRecorder::finishNow()
{
    std::optional<QString> finished;
    if (recording_) {
        const Ending ending = closeRecording();
        if (ending.error) {
            quorlinLog(
                QStringLiteral("Quorlin Voice: failed on quit file=%1 reason=%2").arg(ending.path, *ending.error));
            QFile::remove(ending.path);
        } else {
            finished = ending.path;
            if (VoiceRecordingGain::startsPass(ending.gain)) {
                // The volume is applied here as well, so a memo ended by quitting is the file the
                // stop path would have left (the pass runs on this thread: there is no later).
                const VoiceMemoGainProcessor::Outcome outcome
                    = environment_.gainPass(ending.gain, ending.path, ending.quality);
                if (outcome.error) {
                    quorlinLog(QStringLiteral("Quorlin Voice: gain failed on quit file=%1 reason=%2")
                                   .arg(outcome.keptCopy.value_or(ending.path), *outcome.error));
                    if (outcome.keptCopy)
                        finished = outcome.keptCopy;
                } else {
                    quorlinLog(QStringLiteral("Quorlin Voice: finished on quit file=%1 gain=%2")
                                   .arg(ending.path)
                                   .arg(ending.gain));
                }
            } else {
                quorlinLog(QStringLiteral("Quorlin Voice: finished on quit file=%1").arg(ending.path));
            }
        }
    }
    gainPool_.waitForDone();
    return finished;
}

void VoiceMemoRecorder::waitForGainPasses()
{
    gainPool_.waitForDone();
}

void VoiceMemoRecorder::cleanup()
{
    stopDrain_.stop();
    source_.reset();
    feed_.reset();
    outputPath_.reset();
    gain_ = 1.0;
    recording_ = false;
    stopping_ = false;
    paused_ = false;
}
