#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class AudioCaptureSource;
class AudioFileWriter;

// Records the default microphone into one AAC file (mono, 44.1 kHz, "ipod" M4A in one-second
// fragments, so a file cut off at any moment plays) while a lecture
// session runs: a start and a stop, nothing else. Main thread only; the samples arrive on the
// sound server's thread.
class SessionAudioRecorder {
public:
    static constexpr int sampleRate = 44100;
    static constexpr int channels = 1;
    static constexpr int bitRate = 96000;

    struct Environment {
        std::function<std::unique_ptr<AudioCaptureSource>()> makeSource;
        std::function<std::unique_ptr<AudioFileWriter>(const QString& path)> makeWriter;
        // The monotonic clock the samples are stamped on, in seconds (steady_clock unless set).
        std::function<double()> clock;
    };

    SessionAudioRecorder();
    explicit SessionAudioRecorder(Environment environment);
    ~SessionAudioRecorder();
    SessionAudioRecorder(const SessionAudioRecorder&) = delete;
    SessionAudioRecorder& operator=(const SessionAudioRecorder&) = delete;

    // Starts recording into `outputPath`; true at once (the new path ignored) while recording.
    // False, with the log line "Quorlin: audio recorder failed — …", when the microphone cannot be
    // opened.
    bool start(const QString& outputPath);
    // Ends the recording and gives its file; nothing while idle.
    std::optional<QString> stop();

    bool isRecording() const { return isRecording_; }
    std::optional<QString> currentFilePath() const { return currentFile_; }
    // The moment the file's time line begins: when the first sample the microphone delivered was
    // captured, less the encoder's priming in front of it (its samples follow by their count, so
    // the file stays with the session's events). Nothing before the first sample arrived and
    // while idle.
    std::optional<QDateTime> startDate() const;

private:
    struct Capture;

    Environment environment_;
    bool isRecording_ = false;
    std::optional<QString> currentFile_;
    std::unique_ptr<AudioCaptureSource> source_;
    std::shared_ptr<Capture> capture_;
};
