#include "Audio/FakeCaptureDeviceCatalog.h"

void FakeCaptureDeviceCatalog::setAudioSources(QList<AudioCaptureSource::Device> sources)
{
    audio_ = std::move(sources);
    emit audioSourcesChanged();
}

void FakeCaptureDeviceCatalog::plug(const AudioCaptureSource::Device& source)
{
    audio_.append(source);
    emit audioSourcesChanged();
}

void FakeCaptureDeviceCatalog::unplug(const QString& name)
{
    audio_.removeIf([&name](const AudioCaptureSource::Device& device) { return device.name == name; });
    emit audioSourcesChanged();
}

void FakeCaptureDeviceCatalog::setVideoInputs(QList<VideoInput> inputs)
{
    video_ = std::move(inputs);
    emit videoInputsChanged();
}
