#pragma once

#include <QuorlinPlatform/Audio/AudioCaptureSource.h>
#include <QuorlinRecordingKit/Presets/VoiceRecordingQuality.h>
#include <QuorlinRecordingKit/Voice/VoiceMemoGainProcessor.h>

#include <QObject>
#include <QString>
#include <QElapsedTimer>
#include <QList>
#include <QThreadPool>
#include <QTimer>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class AudioFileWriter;

// Why a memo did not end well. A recording failure leaves no usable file; a gain failure leaves
// the memo, unamplified, under its name (or under `keptCopy`).
struct VoiceMemoFailure {
    enum class Stage { recording, gain };
    Stage stage = Stage::recording;
    QString message;
    std::optional<QString> keptCopy;
};

// Records the microphone alone into a mono AAC M4A (a voice memo), with pause and resume, and once
// the memo has ended rewrites it with the volume gain on a worker (VoiceMemoGainProcessor). The
// sound server delivers the samples at the quality's rate, mixed to mono here; the file holds the
// spoken parts end to end. Pause, resume and stop take effect at the moment they are asked for on
// the capture clock (the time each sample was taken), not at the moment the samples reach us: on a
// busy machine the stream comes late, and a pause still keeps what was said before it, leaves out
// what was said during it, and a stop waits for the samples taken before it. Control calls, the
// end report and the completion callback all run on the main thread.
class VoiceMemoRecorder : public QObject {
    Q_OBJECT
public:
    struct Environment {
        // A new capture stream (the platform's by default).
        std::function<std::unique_ptr<AudioCaptureSource>()> makeSource;
        // The capture sources a device identifier is resolved against (the platform's catalog).
        std::function<QList<AudioCaptureSource::Device>()> devices;
        // Tests: the gain pass (VoiceMemoGainProcessor by default).
        std::function<VoiceMemoGainProcessor::Outcome(double gain, const QString& path, VoiceRecordingQuality)>
            gainPass;
        // Now on the capture sources' clock (seconds of std::chrono::steady_clock by default).
        std::function<double()> clock;
    };

    // How long a stop waits at most for the samples taken before it (a stream that stopped
    // delivering ends the memo with what came).
    static constexpr int stopDrainCeilingMs = 5000;

    // Called once for every memo that ends: the file's path and, on a failure, why.
    using FinishHandler = std::function<void(const QString& path, const std::optional<VoiceMemoFailure>& failure)>;

    explicit VoiceMemoRecorder(QObject* parent = nullptr);
    explicit VoiceMemoRecorder(Environment environment, QObject* parent = nullptr);
    ~VoiceMemoRecorder() override;

    FinishHandler onFinish;

    // `deviceUID`: none or "default" records the server's default microphone; anything else must
    // name a listed microphone exactly (no fallback). The memo goes to the first free name like
    // `outputPath` (its folder created). While a memo runs (or is stopping) this changes nothing
    // and succeeds. False with the reason in `error` otherwise.
    bool start(const std::optional<QString>& deviceUID, const QString& outputPath, VoiceRecordingQuality quality,
        double gain, QString* error = nullptr);
    void setGain(double gain);
    void pause();
    void resume();
    // Ends the memo at this moment; the end report follows on the main thread once the samples
    // taken before it have arrived.
    void stop();
    // The quit path: ends a running memo at once so that its file is whole, applies its volume on
    // this thread, and waits for gain passes under way. Answers the finished memo's path, if there
    // was one (the kept copy's when the gain pass left the memo there).
    std::optional<QString> finishNow();
    // Tests: waits for gain passes under way (their callbacks still arrive through the event loop).
    void waitForGainPasses();

    bool isRecording() const { return recording_; }
    bool isPaused() const { return paused_; }
    double recordingGain() const { return gain_; }
    // The file of the running memo.
    std::optional<QString> outputPath() const { return outputPath_; }

private:
    struct Ending {
        QString path;
        double gain = 1.0;
        VoiceRecordingQuality quality = VoiceRecordingQuality::high;
        std::optional<QString> error;
    };
    Ending closeRecording();
    void reportEnd(Ending ending);
    void cleanup();

    Environment environment_;
    std::unique_ptr<AudioCaptureSource> source_;
    std::optional<QString> outputPath_;
    VoiceRecordingQuality quality_ = VoiceRecordingQuality::high;
    double gain_ = 1.0;
    bool recording_ = false;
    bool stopping_ = false;
    bool paused_ = false;

    // Shared with the capture thread.
    struct Feed {
        std::mutex mutex;
        std::unique_ptr<AudioFileWriter> writer;
        // The spans of the capture clock left out, [from, to); the last one has no end while
        // paused.
        QList<std::pair<double, double>> pauses;
        // Samples taken from then on are not kept.
        std::optional<double> stopAt;
        // The capture time up to which samples have arrived.
        std::optional<double> deliveredUntil;
        qint64 framesWritten = 0;
        int rate = 48000;
        std::optional<QString> error;

        // Keeps the frames of a buffer taken at `seconds` that fall outside the pauses and before
        // the stop. Under the mutex.
        void take(const float* interleaved, qsizetype frames, double seconds);
        // Every sample taken before the stop has come (to within a sample).
        bool stopReached() const { return stopAt && deliveredUntil && *deliveredUntil >= *stopAt - 1.0 / rate; }
    };
    void finishStop();
    std::shared_ptr<Feed> feed_;
    QThreadPool gainPool_;
    QTimer stopDrain_;
    QElapsedTimer stopWaited_;
};
