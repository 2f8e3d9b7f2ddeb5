#pragma once

#include <QuorlinPlatform/Audio/AudioCaptureSource.h>
#include <QuorlinPlatform/Audio/AudioClockStamper.h>

// An audio source a test scripts: `deliver` hands samples to the handler on the calling thread.
class FakeAudioCaptureSource : public AudioCaptureSource {
public:
    bool open(
        const std::optional<QString>& device, bool monitorOfDefaultOutput, Handler handler, QString* error) override;
    void close() override;
    bool isOpen() const override { return open_; }

    void deliver(const float* interleaved, qsizetype frames, double seconds);
    // Hands samples over as the sound server does when they come at `arrival` on the clock:
    // stamped by their count, as the PulseAudio source stamps them, from `openedAt`.
    void arrive(const float* interleaved, qsizetype frames, double arrival);
    // The sound server went away: the lost handler hears it, nothing more is delivered.
    void loseStream(const QString& reason);

    // Script: what devices() answers under fakes, and a failure for every open.
    static std::optional<QList<Device>> scriptedDevices();
    static void setScriptedDevices(std::optional<QList<Device>> devices);
    std::optional<QString> openError;
    // When the stream counts as asked for (for `arrive`; nothing: the first arrival decides).
    std::optional<double> openedAt;

    // Record.
    std::optional<QString> openedDevice;
    bool openedMonitor = false;
    int openCount = 0;

private:
    bool open_ = false;
    Handler handler_;
    AudioClockStamper stamper_;
};
