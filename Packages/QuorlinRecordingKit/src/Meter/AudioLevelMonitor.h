#pragma once

#include <QuorlinPlatform/Audio/AudioCaptureSource.h>

#include <QList>
#include <QLoggingCategory>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

Q_DECLARE_LOGGING_CATEGORY(quorlinAudioMeter)

// A live input level of one microphone for the panel's meters: a small capture stream of its own
// (independent of the recorders), one amplitude per buffer (the mean absolute value of the first
// channel), mapped to 0..1 with an instant attack and a 0.18-second release. Each meter owns its
// monitor and stops it when it is no longer shown. start/stop and the level live on the main
// thread; samples arrive on the stream's thread and reach the level through the main thread.
class AudioLevelMonitor : public QObject {
    Q_OBJECT
public:
    static constexpr double releaseSeconds = 0.18;

    struct Environment {
        // A new capture stream (the platform's by default).
        std::function<std::unique_ptr<AudioCaptureSource>()> makeSource;
        // The capture sources to resolve an identifier against (the platform's catalog by default).
        std::function<QList<AudioCaptureSource::Device>()> devices;
        // Seconds on a monotonic clock (steady_clock by default).
        std::function<double()> now;
    };

    explicit AudioLevelMonitor(QObject* parent = nullptr);
    explicit AudioLevelMonitor(Environment environment, QObject* parent = nullptr);
    ~AudioLevelMonitor() override;

    float level() const { return level_; }
    // None stops metering; "default" meters the server's default microphone; any other identifier
    // must name a listed microphone exactly. The identifier already metered changes nothing.
    void start(const std::optional<QString>& deviceUID);
    void stop();
    bool isRunning() const { return source_ != nullptr; }
    std::optional<QString> lastDeviceUID() const { return lastDeviceUID_; }

    // One amplitude (0..1 of full scale) in: the level moves towards it (main thread).
    void applyAmplitude(float value);

    // The meter's target level for an amplitude: √clamp((dB + 55) / 49).
    static float targetLevel(float amplitude);
    // Mean absolute value of the first channel, normalised to full scale.
    static float meanMagnitude(const qint16* interleaved, qsizetype frames, int channels);
    static float meanMagnitude(const float* interleaved, qsizetype frames, int channels);

signals:
    void levelChanged(float level);

private:
    void setLevel(float level);

    Environment environment_;
    std::unique_ptr<AudioCaptureSource> source_;
    std::optional<QString> lastDeviceUID_;
    quint64 generation_ = 0;
    float level_ = 0;
    double lastSetAt_ = -1e9;
};
