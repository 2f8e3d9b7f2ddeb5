#pragma once

#include <QuorlinPlatform/Audio/AudioCaptureSource.h>

#include <QList>
#include <QObject>
#include <QString>

// The capture devices the desktop offers now: the sound server's capture sources (microphones and
// the monitors of outputs) and the cameras. The lists follow plugging: each change is announced on
// the thread that owns the catalog (the main thread). Device names and descriptions are outside
// text: they pass through as data, never into a path or a command line.
class CaptureDeviceCatalog : public QObject {
    Q_OBJECT
public:
    struct VideoInput {
        // The camera's device node ("/dev/video0"), as the media layer knows it too.
        QString id;
        QString description;
        bool operator==(const VideoInput&) const = default;
    };

    using QObject::QObject;
    ~CaptureDeviceCatalog() override = default;

    // The server's capture sources, in its order (empty when no server answers).
    virtual QList<AudioCaptureSource::Device> audioSources() const = 0;
    // Connects to the sound server anew when the last connection failed or dropped (a server
    // started or restarted since is found) and waits briefly for its list; a live connection is
    // kept. Called before the list matters: a recording's start, the microphone check.
    virtual void reconnectAudioIfLost() {}
    virtual QList<VideoInput> videoInputs() const = 0;

    // The process-wide catalog: PulseAudio and V4L2, or the fake under fakes.
    static CaptureDeviceCatalog& shared();
    // Tests: installs a catalog (nullptr: the factory's choice again).
    static void setShared(std::unique_ptr<CaptureDeviceCatalog> catalog);

signals:
    // A source was added or removed, or the default source changed.
    void audioSourcesChanged();
    void videoInputsChanged();
};
