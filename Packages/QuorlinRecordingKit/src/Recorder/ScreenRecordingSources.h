#pragma once

#include <QuorlinPlatform/Audio/AudioCaptureSource.h>
#include <QuorlinPlatform/Capture/RecordingFrameSource.h>

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ScreenRecordingOutput;
class ScreenRecordingState;
class SerialQueue;

// The recorder's devices: the capture stream of the screen, system audio (the default output's
// monitor) and the chosen microphone. Audio may be opened early, as a countdown starts, and is
// then taken over by the recording that asks for the same; the start attaches what it needs and
// closes the rest. What the devices deliver while a recording runs goes to the output queue.
// Sound that goes away while a recording runs (the sound server stopped, or was not there at the
// start) is asked for again every second, and comes back into the same recording once a server
// answers. GUI thread, except for what the devices deliver.
class ScreenRecordingSources : public QObject {
    Q_OBJECT
public:
    // What the devices are made from (tests replace them).
    struct Factories {
        std::function<std::unique_ptr<RecordingFrameSource>()> makeFrameSource;
        std::function<std::unique_ptr<AudioCaptureSource>()> makeAudioSource;
        std::function<std::optional<QList<AudioCaptureSource::Device>>()> audioDevices;
    };

    // A microphone found among the capture sources: the source to open (none: the default one)
    // and the name the diagnostics give it.
    struct Microphone {
        std::optional<QString> device;
        QString name;
    };

    ScreenRecordingSources(Factories factories, ScreenRecordingState& state, SerialQueue& outputQueue,
        ScreenRecordingOutput& output, QObject* parent = nullptr);
    ~ScreenRecordingSources() override;

    // None: no microphone; "default": the default microphone when there is one; else the capture
    // source of that name when it is there and no monitor.
    std::optional<Microphone> resolveMicrophone(const std::optional<QString>& uid) const;

    // Opens the audio a coming recording will use.
    void prepareAudio(bool captureSystemAudio, const std::optional<QString>& audioDeviceUID);
    // Closes what prepareAudio opened.
    void cancelPreparedAudio();

    // The start: the microphone asked for (the prepared one when it is the same), none closes
    // it. False, with the reason, when it cannot be opened.
    bool attachMicrophone(const std::optional<Microphone>& microphone, QString* error);
    // The start: system audio on (the prepared stream, or one opened now; recording goes on
    // without it when it cannot be opened, and asks for it again once it runs) or off.
    void attachSystemAudio(bool capture);
    // The recording runs: sound missing since its start is asked for again (and told).
    void recordingStarted();
    // The capture stream starts; frames go to the output queue, the newest dropped while it is
    // `maximumQueuedFrames` behind (the last picture dropped goes in at the next tick with room,
    // unless a newer one came). The error when it could not start.
    std::optional<DisplayCaptureError> startStream(const RecordingStreamConfiguration& configuration);
    void stopStream();

    // The picture stream and both audio sources end.
    void close();
    // The audio sources are let go (after close).
    void releaseAudio();
    // The recorder goes: nothing is delivered any more and everything closes.
    void shutDown();

    RecordingFrameSource* frameSource() const { return frameSource_.get(); }
    AudioCaptureSource* systemAudio() const { return systemAudio_.get(); }
    AudioCaptureSource* microphone() const { return microphone_.get(); }

    // How often sound that went away is asked for again.
    static constexpr int reopenIntervalMilliseconds = 1000;

signals:
    // The capture stream ended on its own (queued to the GUI thread).
    void streamFailed(const QString& description);
    // While recording: sound it records went away (no sound server answers), once per outage.
    void soundLost(const QString& reason);
    // While recording: all the sound that went away comes again.
    void soundBack();

private:
    std::unique_ptr<AudioCaptureSource> openAudio(bool monitor, const std::optional<QString>& device, QString* error);
    void deliverAudio(bool monitor, const float* samples, qsizetype frames, double seconds);
    // A stream of ours ended on its own (GUI thread).
    void audioLost(bool monitor, const AudioCaptureSource* source, const QString& reason);
    void reopenLostAudio();

    Factories factories_;
    ScreenRecordingState& state_;
    SerialQueue& outputQueue_;
    ScreenRecordingOutput& output_;

    std::unique_ptr<RecordingFrameSource> frameSource_;
    std::unique_ptr<AudioCaptureSource> systemAudio_;
    std::unique_ptr<AudioCaptureSource> microphone_;
    bool preparedSystemAudio_ = false;
    std::optional<std::optional<QString>> preparedMicrophone_;
    // What the running recording records: system audio, and the microphone's source (none: the
    // default one).
    bool recordsSystemAudio_ = false;
    std::optional<std::optional<QString>> recordedMicrophone_;
    // Sound of the recording that is missing and asked for again, and whether the user was told.
    bool systemAudioMissing_ = false;
    bool microphoneMissing_ = false;
    bool toldSoundLost_ = false;
    QTimer reopenTimer_;
    // What the audio handlers forward to (cleared before the sources close for good).
    std::shared_ptr<std::atomic<ScreenRecordingSources*>> audioTarget_;

    // Frames waiting on the output queue, and changed frames dropped since the last one queued
    // (capture thread).
    std::atomic<int> queuedFrames_ { 0 };
    std::atomic<int> droppedTicks_ { 0 };
};
