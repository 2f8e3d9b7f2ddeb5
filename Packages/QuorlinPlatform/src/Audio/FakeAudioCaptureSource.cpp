#include "Audio/FakeAudioCaptureSource.h"

#include <QMutex>

namespace {

QMutex scriptMutex;
std::optional<QList<AudioCaptureSource::Device>> script = QList<AudioCaptureSource::Device> {};

} // namespace

bool FakeAudioCaptureSource::open(
    const std::optional<QString>& device, bool monitorOfDefaultOutput, Handler handler, QString* error)
{
    ++openCount;
    if (openError) {
        if (error)
            *error = *openError;
        return false;
    }
    openedDevice = device;
    openedMonitor = monitorOfDefaultOutput;
    handler_ = std::move(handler);
    stamper_ = AudioClockStamper(captureRate_, openedAt);
    open_ = true;
    return true;
}

void FakeAudioCaptureSource::close()
{
    open_ = false;
    handler_ = {};
}

void FakeAudioCaptureSource::deliver(const float* interleaved, qsizetype frames, double seconds)
{
    if (open_ && handler_)
        handler_(interleaved, frames, seconds);
}

void FakeAudioCaptureSource::arrive(const float* interleaved, qsizetype frames, double arrival)
{
    if (open_ && handler_)
        handler_(interleaved, frames, stamper_.stamp(frames, arrival));
}

void FakeAudioCaptureSource::loseStream(const QString& reason)
{
    if (!open_)
        return;
    handler_ = {};
    if (lostHandler_)
        lostHandler_(reason);
}

std::optional<QList<AudioCaptureSource::Device>> FakeAudioCaptureSource::scriptedDevices()
{
    QMutexLocker lock(&scriptMutex);
    return script;
}

void FakeAudioCaptureSource::setScriptedDevices(std::optional<QList<Device>> devices)
{
    QMutexLocker lock(&scriptMutex);
    script = std::move(devices);
}
