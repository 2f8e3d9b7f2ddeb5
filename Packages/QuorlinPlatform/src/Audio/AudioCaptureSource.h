#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// Live audio from the sound server: a microphone or what an output plays (its monitor), as
// interleaved stereo float samples at 48 kHz. Each buffer is stamped on the monotonic clock of
// screen frames (seconds of std::chrono::steady_clock) by its samples' count (AudioClockStamper):
// buffers follow one another without overlap whatever their timing, and the stamps move ahead
// only over real gaps (a hole the server reports is delivered as silence of its length). A new
// stream may take up to 2 s to deliver its first samples, so open it early (as a countdown
// starts).
class AudioCaptureSource {
public:
    static constexpr int sampleRate = 48000;
    static constexpr int channels = 2;

    // Called on the capture thread.
    using Handler = std::function<void(const float* interleaved, qsizetype frames, double seconds)>;
    // Called once, on the capture thread, when an open stream ends on its own (the sound server
    // went away or dropped the stream): nothing more is delivered and the source is to be closed.
    using LostHandler = std::function<void(const QString& reason)>;

    struct Device {
        QString name; // the server's source name
        QString description; // what the user reads
        bool isMonitor = false;
        bool operator==(const Device&) const = default;
    };

    virtual ~AudioCaptureSource() = default;

    // `device`: a source name, or nothing for the server's default microphone. `monitorOfDefaultOutput`
    // opens what the default output plays instead (then `device` is ignored).
    virtual bool open(
        const std::optional<QString>& device, bool monitorOfDefaultOutput, Handler handler, QString* error)
        = 0;
    // Stops delivering and closes the stream; no handler call follows. Closing twice is harmless.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    // For the streams opened after it is set; unset, a lost stream just falls silent.
    void setLostHandler(LostHandler handler) { lostHandler_ = std::move(handler); }

    // The rate of the samples the next open delivers (48 kHz unless set; the server converts).
    void setCaptureRate(int hertz) { captureRate_ = hertz > 0 ? hertz : sampleRate; }
    int captureRate() const { return captureRate_; }
    // How much sound the server gathers before handing it over, for the next open (10 ms unless
    // set). A meter wants it often; a recording takes fewer, larger buffers for fewer wake-ups.
    void setDeliveryInterval(int milliseconds) { deliveryMilliseconds_ = milliseconds > 0 ? milliseconds : 10; }
    int deliveryInterval() const { return deliveryMilliseconds_; }

    // The capture sources the server lists now (nothing when it does not answer within 2 s).
    static std::optional<QList<Device>> devices();
    // The PulseAudio implementation, or the fake when the platform runs on fakes.
    static std::unique_ptr<AudioCaptureSource> create();

protected:
    LostHandler lostHandler_;
    int captureRate_ = sampleRate;
    int deliveryMilliseconds_ = 10;
};
