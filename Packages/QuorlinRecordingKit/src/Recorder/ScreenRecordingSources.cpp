// The recorder's device set-up: the audio sources it opens (early, as a countdown starts, or at
// the start) and the capture stream of the screen.
#include "Recorder/ScreenRecordingSources.h"

#include "Recorder/ScreenRecordingManager.h"
#include "Recorder/ScreenRecordingOutput.h"
#include "Recorder/ScreenRecordingState.h"
#include "Recorder/SerialQueue.h"

#include <QuorlinCore/Logging/QuorlinLog.h>

#include <QMetaObject>

#include <utility>

ScreenRecordingSources::ScreenRecordingSources(Factories factories, ScreenRecordingState& state,
    SerialQueue& outputQueue, ScreenRecordingOutput& output, QObject* parent)
    : QObject(parent)
    , factories_(std::move(factories))
    , state_(state)
    , outputQueue_(outputQueue)
    , output_(output)
    , audioTarget_(std::make_shared<std::atomic<ScreenRecordingSources*>>(this))
{
    reopenTimer_.setInterval(reopenIntervalMilliseconds);
    connect(&reopenTimer_, &QTimer::timeout, this, &ScreenRecordingSources::reopenLostAudio);
}

ScreenRecordingSources::~ScreenRecordingSources()
{
    shutDown();
}

// ---- Audio ----

std::unique_ptr<AudioCaptureSource> ScreenRecordingSources::openAudio(
    bool monitor, const std::optional<QString>& device, QString* error)
{
    std::unique_ptr<AudioCaptureSource> source = factories_.makeAudioSource();
    // A recording needs no quick answers: buffers of 50 ms wake the capture and output threads a
    // fifth as often as a meter's 10 ms.
    source->setDeliveryInterval(ScreenRecordingManager::recordingAudioDeliveryMilliseconds);
    std::weak_ptr<std::atomic<ScreenRecordingSources*>> target = audioTarget_;
    auto handler = [target, monitor](const float* samples, qsizetype frames, double seconds) {
        const auto held = target.lock();
        if (ScreenRecordingSources* self = held ? held->load() : nullptr)
            self->deliverAudio(monitor, samples, frames, seconds);
    };
    const AudioCaptureSource* raw = source.get();
    source->setLostHandler([target, monitor, raw](const QString& reason) {
        const auto held = target.lock();
        if (ScreenRecordingSources* self = held ? held->load() : nullptr)
            QMetaObject::invokeMethod(
                self, [self, monitor, raw, reason] { self->audioLost(monitor, raw, reason); }, Qt::QueuedConnection);
    });
    if (!source->open(device, monitor, std::move(handler), error))
        return nullptr;
    return source;
}

void ScreenRecordingSources::audioLost(bool monitor, const AudioCaptureSource* source, const QString& reason)
{
    std::unique_ptr<AudioCaptureSource>& current = monitor ? systemAudio_ : microphone_;
    // A stream closed since (a stop) or replaced is no news.
    if (!current || current.get() != source)
        return;
    current->close();
    current.reset();
    if (monitor)
        preparedSystemAudio_ = false;
    else
        preparedMicrophone_.reset();
    if (!state_.recording.load())
        return;
    quorlinLog(QStringLiteral("Quorlin Recording: %1 lost — %2")
                   .arg(monitor ? QStringLiteral("system audio") : QStringLiteral("microphone"), reason));
    (monitor ? systemAudioMissing_ : microphoneMissing_) = true;
    if (!toldSoundLost_) {
        toldSoundLost_ = true;
        emit soundLost(reason);
    }
    reopenTimer_.start();
}

void ScreenRecordingSources::reopenLostAudio()
{
    if (!state_.recording.load()) {
        reopenTimer_.stop();
        return;
    }
    QString error;
    if (systemAudioMissing_ && recordsSystemAudio_) {
        if ((systemAudio_ = openAudio(true, std::nullopt, &error)))
            systemAudioMissing_ = false;
    }
    if (microphoneMissing_ && recordedMicrophone_) {
        if ((microphone_ = openAudio(false, *recordedMicrophone_, &error)))
            microphoneMissing_ = false;
    }
    if (systemAudioMissing_ || microphoneMissing_)
        return;
    reopenTimer_.stop();
    quorlinLog(QStringLiteral("Quorlin Recording: sound is back"));
    if (std::exchange(toldSoundLost_, false))
        emit soundBack();
}

void ScreenRecordingSources::recordingStarted()
{
    if (!systemAudioMissing_ && !microphoneMissing_)
        return;
    quorlinLog(QStringLiteral("Quorlin Recording: recording without sound for now; asking for it again"));
    if (!toldSoundLost_) {
        toldSoundLost_ = true;
        emit soundLost(QStringLiteral("no sound server answers"));
    }
    reopenTimer_.start();
}

void ScreenRecordingSources::deliverAudio(bool monitor, const float* samples, qsizetype frames, double seconds)
{
    if (!state_.recording.load())
        return;
    std::vector<float> copy(samples, samples + frames * AudioCaptureSource::channels);
    ScreenRecordingOutput* output = &output_;
    outputQueue_.async([output, copy = std::move(copy), seconds, monitor] {
        if (monitor)
            output->handleSystemAudio(copy, seconds);
        else
            output->handleMicrophone(copy, seconds);
    });
}

std::optional<ScreenRecordingSources::Microphone> ScreenRecordingSources::resolveMicrophone(
    const std::optional<QString>& uid) const
{
    if (!uid || uid->isEmpty())
        return std::nullopt;
    const std::optional<QList<AudioCaptureSource::Device>> devices = factories_.audioDevices();
    if (!devices)
        return std::nullopt;
    if (*uid == QLatin1String("default")) {
        for (const AudioCaptureSource::Device& device : *devices) {
            if (!device.isMonitor)
                return Microphone { std::nullopt, QStringLiteral("Default") };
        }
        return std::nullopt;
    }
    for (const AudioCaptureSource::Device& device : *devices) {
        if (!device.isMonitor && device.name == *uid)
            return Microphone { device.name, device.description.isEmpty() ? device.name : device.description };
    }
    // A microphone that is not there (unplugged, or a monitor) records no microphone.
    return std::nullopt;
}

void ScreenRecordingSources::prepareAudio(bool captureSystemAudio, const std::optional<QString>& audioDeviceUID)
{
    cancelPreparedAudio();
    QString ignored;
    if (captureSystemAudio) {
        systemAudio_ = openAudio(true, std::nullopt, &ignored);
        preparedSystemAudio_ = systemAudio_ != nullptr;
    }
    if (const auto microphone = resolveMicrophone(audioDeviceUID)) {
        microphone_ = openAudio(false, microphone->device, &ignored);
        if (microphone_)
            preparedMicrophone_ = microphone->device;
    }
}

void ScreenRecordingSources::cancelPreparedAudio()
{
    if (systemAudio_)
        systemAudio_->close();
    if (microphone_)
        microphone_->close();
    systemAudio_.reset();
    microphone_.reset();
    preparedSystemAudio_ = false;
    preparedMicrophone_.reset();
}

bool ScreenRecordingSources::attachMicrophone(const std::optional<Microphone>& microphone, QString* error)
{
    recordedMicrophone_.reset();
    microphoneMissing_ = false;
    if (microphone) {
        if (!microphone_ || !preparedMicrophone_ || *preparedMicrophone_ != microphone->device) {
            if (microphone_)
                microphone_->close();
            microphone_ = openAudio(false, microphone->device, error);
            if (!microphone_)
                return false;
        }
        recordedMicrophone_ = microphone->device;
    } else if (microphone_) {
        microphone_->close();
        microphone_.reset();
    }
    preparedMicrophone_.reset();
    return true;
}

void ScreenRecordingSources::attachSystemAudio(bool capture)
{
    recordsSystemAudio_ = capture;
    systemAudioMissing_ = false;
    if (capture) {
        if (!systemAudio_ || !preparedSystemAudio_) {
            QString error;
            systemAudio_ = openAudio(true, std::nullopt, &error);
            if (!systemAudio_) {
                quorlinLog(QStringLiteral("Quorlin Recording: system audio unavailable — %1").arg(error));
                systemAudioMissing_ = true;
            }
        }
    } else if (systemAudio_) {
        systemAudio_->close();
        systemAudio_.reset();
    }
    preparedSystemAudio_ = false;
}

// ---- The capture stream ----

std::optional<DisplayCaptureError> ScreenRecordingSources::startStream(
    const RecordingStreamConfiguration& configuration)
{
    droppedTicks_ = 0;
    if (!frameSource_) {
        frameSource_ = factories_.makeFrameSource();
        connect(frameSource_.get(), &RecordingFrameSource::streamFailed, this,
            [this](const QString& description) { emit streamFailed(description); });
    }
    // The newest changed picture the encoder was too far behind to take (capture thread). The
    // stream tells of a change once: the ticks after it say "unchanged", and without it the
    // video would hold the picture from before the change for as long as the screen stays still
    // (a window that went would stay in the video to its end).
    auto notTaken = std::make_shared<QImage>();
    return frameSource_->startStream(configuration, [this, notTaken](const RecordingFrame& frame) {
        // A stop that came before the stream's first look at the screen waits for it: that
        // picture is then the whole recording.
        const bool first = !state_.streamTicked.exchange(true);
        if (!state_.takesFrame(first))
            return;
        const bool changed = frame.changed && !frame.image.isNull();
        // The encoder is behind: this frame goes, as one arriving while the writer is not ready;
        // its tick counts as missed for the next frame queued. Its picture waits for the first
        // tick with room, unless a newer one comes first.
        if ((changed || !notTaken->isNull())
            && queuedFrames_.load() >= ScreenRecordingManager::maximumQueuedFrames) {
            droppedTicks_ += 1 + frame.missedTicks;
            if (changed)
                *notTaken = frame.image;
            return;
        }
        ++queuedFrames_;
        RecordingFrame queued = frame;
        queued.missedTicks += droppedTicks_.exchange(0);
        if (!changed && !notTaken->isNull()) {
            // Nothing changed since the picture not taken: the screen looks like it now.
            queued.image = *notTaken;
            queued.changed = true;
        }
        *notTaken = QImage();
        outputQueue_.async([this, frame = std::move(queued)] {
            --queuedFrames_;
            output_.handleFrame(frame);
        });
    });
}

void ScreenRecordingSources::stopStream()
{
    if (frameSource_)
        frameSource_->stopStream();
}

void ScreenRecordingSources::close()
{
    reopenTimer_.stop();
    systemAudioMissing_ = microphoneMissing_ = toldSoundLost_ = false;
    if (frameSource_)
        frameSource_->stopStream();
    if (systemAudio_)
        systemAudio_->close();
    if (microphone_)
        microphone_->close();
}

void ScreenRecordingSources::releaseAudio()
{
    systemAudio_.reset();
    microphone_.reset();
}

void ScreenRecordingSources::shutDown()
{
    audioTarget_->store(nullptr);
    close();
}
