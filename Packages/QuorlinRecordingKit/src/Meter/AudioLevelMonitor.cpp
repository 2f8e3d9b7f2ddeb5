#include "Meter/AudioLevelMonitor.h"

#include <QuorlinPlatform/Audio/CaptureDeviceCatalog.h>

#include <QMetaObject>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>

Q_LOGGING_CATEGORY(quorlinAudioMeter, "com.tarnel.quorlin.AudioMeter")

namespace {

double meterClockSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

AudioLevelMonitor::AudioLevelMonitor(QObject* parent)
    : AudioLevelMonitor(Environment {}, parent)
{
}

AudioLevelMonitor::AudioLevelMonitor(Environment environment, QObject* parent)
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
    if (!environment_.now)
        environment_.now = &meterClockSeconds;
}

AudioLevelMonitor::~AudioLevelMonitor()
{
    if (source_)
        source_->close();
}

void AudioLevelMonitor::start(const std::optional<QString>& deviceUID)
{
    if (!deviceUID || deviceUID->isEmpty()) {
        stop();
        return;
    }
    if (deviceUID == lastDeviceUID_ && source_)
        return;
    stop();

    qCInfo(quorlinAudioMeter, "start request uid=%s", qUtf8Printable(*deviceUID));
    const QList<AudioCaptureSource::Device> devices = environment_.devices();
    std::optional<QString> sourceName;
    QString deviceName;
    bool found = false;
    for (const AudioCaptureSource::Device& device : devices) {
        if (device.isMonitor)
            continue;
        if (*deviceUID == QLatin1String("default")) {
            // The server's default microphone: opened without a name.
            found = true;
            deviceName = QStringLiteral("Default");
            break;
        }
        if (device.name == *deviceUID) {
            found = true;
            sourceName = device.name;
            deviceName = device.description.isEmpty() ? device.name : device.description;
            break;
        }
    }
    if (!found) {
        qCCritical(quorlinAudioMeter, "resolveDevice FAILED for uid=%s", qUtf8Printable(*deviceUID));
        for (const AudioCaptureSource::Device& device : devices) {
            if (!device.isMonitor)
                qCInfo(quorlinAudioMeter, "available: %s uid=%s type=%s", qUtf8Printable(device.description),
                    qUtf8Printable(device.name), "microphone");
        }
        return;
    }
    qCInfo(quorlinAudioMeter, "resolved: %s uid=%s", qUtf8Printable(deviceName), qUtf8Printable(*deviceUID));

    std::unique_ptr<AudioCaptureSource> source = environment_.makeSource();
    if (!source)
        return;
    // The stream's handler ends before close() returns, and close() runs before this monitor goes;
    // values queued for a stream that was stopped since are dropped by their generation.
    AudioLevelMonitor* self = this;
    const quint64 generation = ++generation_;
    auto loggedFirst = std::make_shared<std::atomic_bool>(false);
    QString error;
    const bool opened = source->open(
        sourceName, false,
        [self, generation, loggedFirst](const float* interleaved, qsizetype frames, double) {
            if (frames <= 0 || !interleaved)
                return;
            if (!loggedFirst->exchange(true))
                qCInfo(quorlinAudioMeter, "first sample sampleRate=%f ch=%ld bits=%ld float=%d frames=%ld",
                    double(AudioCaptureSource::sampleRate), long(AudioCaptureSource::channels), 32L, 1, long(frames));
            const float value = meanMagnitude(interleaved, frames, AudioCaptureSource::channels);
            // The level is the main thread's.
            QMetaObject::invokeMethod(
                self,
                [self, generation, value] {
                    if (self->generation_ == generation && self->source_)
                        self->applyAmplitude(value);
                },
                Qt::QueuedConnection);
        },
        &error);
    if (!opened) {
        // Without a permission prompt, a server that refuses the connection is the denied access.
        if (error.contains(QLatin1String("Access denied"), Qt::CaseInsensitive))
            qCCritical(quorlinAudioMeter, "auth denied/restricted");
        else
            qCCritical(quorlinAudioMeter, "capture input init failed: %s", qUtf8Printable(error));
        return;
    }
    if (!source->isOpen()) {
        qCCritical(quorlinAudioMeter, "startRunning did not enter running state %s", qUtf8Printable(deviceName));
        return;
    }
    source_ = std::move(source);
    lastDeviceUID_ = deviceUID;
}

void AudioLevelMonitor::stop()
{
    ++generation_;
    lastDeviceUID_.reset();
    if (source_) {
        source_->close();
        source_.reset();
    }
    if (level_ != 0)
        setLevel(0);
}

void AudioLevelMonitor::applyAmplitude(float value)
{
    const float target = targetLevel(value);
    const double now = environment_.now();
    float next = target;
    if (level_ > target) {
        const double dt = now - lastSetAt_;
        const float decayed = level_ * float(std::max(1.0 - dt / releaseSeconds, 0.0));
        next = std::max(decayed, target);
    }
    lastSetAt_ = now;
    setLevel(next);
}

float AudioLevelMonitor::targetLevel(float amplitude)
{
    const float db = 20.0f * std::log10(std::max(amplitude, 1e-7f));
    return std::sqrt(std::clamp((db + 55.0f) / 49.0f, 0.0f, 1.0f));
}

float AudioLevelMonitor::meanMagnitude(const qint16* interleaved, qsizetype frames, int channels)
{
    if (!interleaved || frames <= 0)
        return 0;
    channels = std::max(channels, 1);
    double sum = 0;
    for (qsizetype i = 0; i < frames; ++i)
        sum += std::abs(int(interleaved[i * channels]));
    return float(sum / double(frames) / 32768.0);
}

float AudioLevelMonitor::meanMagnitude(const float* interleaved, qsizetype frames, int channels)
{
    if (!interleaved || frames <= 0)
        return 0;
    channels = std::max(channels, 1);
    double sum = 0;
    for (qsizetype i = 0; i < frames; ++i)
        sum += std::fabs(interleaved[i * channels]);
    return float(sum / double(frames));
}

void AudioLevelMonitor::setLevel(float level)
{
    level_ = level;
    emit levelChanged(level);
}
