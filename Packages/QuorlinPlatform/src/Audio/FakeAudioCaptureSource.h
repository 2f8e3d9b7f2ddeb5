#pragma once

#include <QuorlinPlatform/Audio/AudioCaptureSource.h>

// An audio source a test scripts: `deliver` hands samples to the handler on the calling thread.
class FakeAudioCaptureSource : public AudioCaptureSource {
public:
    bool open(
        const std::optional<QString>& device, bool monitorOfDefaultOutput, Handler handler, QString* error) override;
    void close() override;
    bool isOpen() const override { return open_; }

    void deliver(const float* interleaved, qsizetype frames, double seconds);
    // The sound server went away: the lost handler hears it, nothing more is delivered.
    void loseStream(const QString& reason);

    // Script: what devices() answers under fakes, and a failure for every open.
    static std::optional<QList<Device>> scriptedDevices();
    static void setScriptedDevices(std::optional<QList<Device>> devices);
    std::optional<QString> openError;

    // Record.
    std::optional<QString> openedDevice;
    bool openedMonitor = false;
    int openCount = 0;

private:
    bool open_ = false;
    Handler handler_;
};
