#pragma once

#include <QuorlinPlatform/Audio/CaptureDeviceCatalog.h>

// A catalog a test scripts: plugging and unplugging announce the change at once.
class FakeCaptureDeviceCatalog : public CaptureDeviceCatalog {
    Q_OBJECT
public:
    QList<AudioCaptureSource::Device> audioSources() const override { return audio_; }
    QList<VideoInput> videoInputs() const override { return video_; }

    void setAudioSources(QList<AudioCaptureSource::Device> sources);
    void plug(const AudioCaptureSource::Device& source);
    void unplug(const QString& name);
    void setVideoInputs(QList<VideoInput> inputs);

private:
    QList<AudioCaptureSource::Device> audio_;
    QList<VideoInput> video_;
};
