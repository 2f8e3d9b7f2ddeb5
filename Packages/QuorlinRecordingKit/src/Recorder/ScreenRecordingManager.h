#pragma once

#include <QuorlinPlatform/Audio/AudioCaptureSource.h>
#include <QuorlinPlatform/Capture/RecordingFrameSource.h>
#include <QuorlinPlatform/Media/AudioMixdown.h>
#include <QuorlinPlatform/Media/ScreenVideoWriter.h>
#include <QuorlinPlatform/Platform/SystemFailure.h>
#include <QuorlinRecordingKit/Presets/RecordingFrameRate.h>
#include <QuorlinRecordingKit/Presets/RecordingResolutionCap.h>
#include <QuorlinRecordingKit/Recorder/ClickSidecar.h>
#include <QuorlinRecordingKit/Recorder/RecordingInterruption.h>
#include <QuorlinRecordingKit/Recorder/RecordingJournal.h>
#include <QuorlinRecordingKit/Recorder/RecordingPlanner.h>
#include <QuorlinRecordingKit/Recorder/ScreenRecordingOutput.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

class ScreenRecordingSources;
class ScreenRecordingState;
class SerialQueue;
struct ScreenRecordingSession;

// The screen recorder: one display, whole or a rectangle of it, into an H.264 MP4 in the capture
// folder, with what the default output plays as an AAC track when asked. The chosen microphone is
// written to a hidden M4A beside the video while recording and mixed into the MP4 after stopping.
// Clicks the application reports are kept and written as a sidecar beside the finished MP4.
//
// The application makes one recorder and keeps it; it sets the four callbacks, may open the
// audio early (`prepareAudio`, as a countdown starts: a new audio stream takes up to 2 s to
// deliver), then calls `start`, `pause`, `resume`, `stop` and `logClickIfRecording` on the GUI
// thread. Frames and audio are handled on the recorder's serial output queue; the callbacks come on
// the GUI thread, at the end of a recording always `onStateChange(false)` first, then either
// `onFinished` with the file or one `onError` text. A recording that something outside the user's
// doing stops (a full disk, the display unplugged) ends with one `onError` sentence that says so
// and where the file is (after `onFinished` when the file was finished).
//
// The recorder coordinates its parts, each in a file of its own: ScreenRecordingState (the flags
// and the session its threads share), ScreenRecordingSources (the capture stream, system audio
// and the microphone), ScreenRecordingOutput (frames and audio into the writer, on the output
// queue) and ScreenRecordingFinisher (the writers closed and the finished file put in place).
//
// Each recording is noted in a RecordingJournal from its start until its files are as the user
// keeps them, so that one the process could not finish (a crash, a kill, a quit that did not wait
// for its mix-down) is finished at the next start (RecordingRecovery). The stop finishes the files
// on a thread the recorder owns and joins before anything it uses goes.
//
// Geometry is Qt's: global device-independent points, y downward.
class ScreenRecordingManager : public QObject, private ScreenRecordingOutput::FailureHandler {
    Q_OBJECT
public:
    // The display to record: its identifier, its frame (global points) and its device pixel ratio.
    struct Display {
        quint32 displayID = 0;
        QRect frame;
        qreal scale = 1.0;
    };

    struct StartRequest {
        Display screen;
        // Global points; none records the whole display.
        std::optional<QRectF> region;
        // None: no microphone; "default": the default microphone; else a capture source's name.
        std::optional<QString> audioDeviceUID;
        bool captureSystemAudio = true;
        // Own windows that stay in the video when `includeQuorlinUI` is false.
        QList<quint32> includedWindowNumbers;
        // With `includeQuorlinUI` false: the lesson tools' windows stay in the video too, each
        // while it shows, those shown or made after the start alike (ToolWindowMark).
        bool includeLessonToolWindows = false;
        // Windows kept out of the video (the region border).
        QList<quint32> excludedWindowNumbers;
        bool includeQuorlinUI = false;
        RecordingResolutionCap resolutionCap = RecordingResolutionCap::native;
        RecordingFrameRate frameRate = RecordingFrameRate::fps60;
    };

    // How a capture stream ended without being asked to.
    enum class StreamStopReason {
        user, // the user ended it
        system, // the system ended it (the recorded display went away)
        failed, // anything else
    };

    // While nothing changes on the screen, the last frame is written again this often, so that
    // audio over a still picture is kept and the video lasts as long as the sound.
    static constexpr double stillFrameRepeatSeconds = 0.5;
    // System audio is written at most this far ahead of the last frame.
    static constexpr double audioLeadLimitSeconds = 0.75;
    // Frames waiting on the output queue beyond this many are dropped (the encoder is behind). A
    // deeper queue lets the video fall further behind the sound than the audio lead limit, and
    // the sound, not the picture, is then dropped.
    static constexpr int maximumQueuedFrames = 4;
    static constexpr int recordingAudioDeliveryMilliseconds = 50;
    // Ticks of the frame rate that brought no picture after a changed one (the capture ran late,
    // or the encoder was behind and a frame was dropped) get the last picture again, up to this
    // much of them, so the video keeps its frame rate and every frame its place on the time line.
    static constexpr double lateTickRepeatSeconds = 1.0;
    // A stop that comes before the capture stream's first look at the screen (it takes a while
    // on a busy machine) waits this long at most for that picture; without it nothing is saved.
    static constexpr double firstPictureWaitSeconds = 10.0;

    // What the recorder takes from outside (tests replace parts).
    struct Environment {
        std::function<std::unique_ptr<RecordingFrameSource>()> makeFrameSource;
        std::function<std::unique_ptr<AudioCaptureSource>()> makeAudioSource;
        std::function<std::optional<QList<AudioCaptureSource::Device>>()> audioDevices;
        std::function<std::unique_ptr<ScreenVideoWriter>(const ScreenVideoWriterSettings&)> makeWriter;
        std::function<QString()> captureDirectory;
        std::function<QDateTime()> now;
        // Monotonic seconds, the clock frames and audio are stamped with.
        std::function<double()> clock;
        std::function<bool()> hasCaptureAccess;
        // Where callbacks run (the GUI thread's event loop by default).
        std::function<void(std::function<void()>)> postToMain;
        // The folder of the recordings' notes (RecordingJournal::defaultFolder() by default).
        std::function<QString()> journalFolder;
    };

    explicit ScreenRecordingManager(QObject* parent = nullptr);
    ScreenRecordingManager(Environment environment, QObject* parent);
    ~ScreenRecordingManager() override;

    bool isRecording() const;
    bool isPaused() const;
    // A stop is finishing the file.
    bool isStopping() const;

    std::function<void(bool)> onStateChange;
    std::function<void(bool)> onPauseChange;
    std::function<void(const QString&)> onError;
    std::function<void(const QString&)> onFinished;
    // A running recording goes on changed, in one sentence for the user: without sound (no sound
    // server answers), or with sound again. Unset, only the log tells.
    std::function<void(const QString&)> onNotice;

    // Opens the audio a coming recording will use (system audio and/or a microphone).
    void prepareAudio(bool captureSystemAudio, const std::optional<QString>& audioDeviceUID);
    // Closes what prepareAudio opened when no recording follows.
    void cancelPreparedAudio();

    void start(const StartRequest& request);
    void pause();
    void resume();
    // Ends the recording; the file is finished off the GUI thread and reported through the
    // callbacks. Does nothing when not recording.
    void stop();
    // Stops a running recording and waits (running the event loop) until it is finished and
    // reported, at most `timeoutSeconds`. Answers whether nothing is left running.
    bool stopAndWait(double timeoutSeconds);
    // A stop under way (or the next one) does not mix the microphone in: the video and its side
    // file are left, noted, for the next start, which mixes them. A mix under way stops at once.
    // The writers still close, which takes a moment. Until the next start, if called before it.
    void leaveFinishingForNextStart();
    // How much of the microphone's mix-down is done (0 to 1) while a stop mixes; none otherwise.
    std::optional<double> finishingProgress() const;
    // The recording under way or being finished writes this file (it is not the user's yet).
    bool isUnfinished(const QString& path) const;
    // A capture stream that ended on its own.
    void streamDidStop(StreamStopReason reason, const QString& description);

    // A click at a global point; kept when a recording runs unpaused and the point lies in the
    // recorded area (left <= x < right, top < y <= bottom). A click made before the first picture
    // keeps its own time and takes its place once that picture came.
    void logClickIfRecording(bool isLeft, const QPointF& globalPoint);

    // Introspection (tests, diagnostics).
    // The capture stream's first picture is in the file (it takes a while on a busy machine).
    bool hasFirstPicture() const;
    std::optional<QString> activeRecordingDiagnostics() const;
    QList<ClickEvent> recordedClicks() const;
    std::optional<QString> outputPath() const;
    std::optional<QString> microphoneFilePath() const;
    RecordingFrameSource* frameSource() const;
    AudioCaptureSource* systemAudioSource() const;
    AudioCaptureSource* microphoneSource() const;
    // Runs everything queued on the output queue so far (tests).
    void drainOutputQueue();

    // Texts.
    static QString permissionErrorText();
    static QString displayNotFoundText();
    static QString startFailedText(const QString& description);
    static QString invalidRegionText(const QString& detail);
    // A save folder that cannot take the recording (read-only, full, missing): the recording is
    // refused in one sentence that names the folder and the reason in plain words.
    static QString saveFolderRefusedText(const QString& folder, SystemFailure reason);
    // The room a recording of this bit rate needs in its folder to start: its first second.
    static qint64 minimumRoomToStart(int bitRate);
    static QString unsupportedVideoSettingsText(const QString& detail);
    // The lines of a failed stop; nothing when the file was finished or there was no writer.
    static std::optional<QString> stopErrorText(bool finished, bool hadWriter,
        const std::optional<QString>& writerError, int writerStatus, const std::optional<QString>& diagnostics);
    // The lines of a failure met while recording.
    static QString pipelineErrorText(
        const QString& stage, const std::optional<QString>& detail, const std::optional<QString>& diagnostics);
    // The line under a failure's lines that names the part of the recording kept.
    static QString partialRecordingKeptText(const QString& path);
    // The line under a failure's lines that names the voice kept when no picture could be.
    static QString onlyVoiceKeptText(const QString& path);
    static QString streamStoppedText(const QString& description);
    // A recording stopped before the screen gave its first picture.
    static QString nothingRecordedText();
    // The same, when its voice was recorded all the same and is kept in `voiceFile`.
    static QString onlyVoiceRecordedText(const QString& voiceFile);
    static bool isUserInitiatedStreamStop(StreamStopReason reason, const QString& description);
    // "{{x, y}, {w, h}}".
    static QString rectText(const QRectF& rect);
    // "Quorlin Recording yyyy-MM-dd HH.mm.ss.mp4".
    static QString recordingFileName(const QDateTime& time);

private:
    void post(std::function<void()> fn);
    void reportError(const QString& message);
    // "Failed to start recording: " and the description.
    void failStart(const QString& description);
    // The start is undone and the message told.
    void refuseStart(const QString& message);
    // The output queue met a failure: the recording ends, what was written is kept when it plays.
    void failRecordingFromOutputQueue(
        const QString& stage, const std::optional<QString>& detail, MediaWriteFailure failure) override;

    // How a stop came about: its reason for the log, the message of a stream that failed, and
    // what cut the recording short.
    struct StopCause {
        QString reason;
        std::optional<QString> streamMessage;
        std::optional<RecordingInterruption::Cause> interruption;
    };
    // The one road of every stop: the stream ends, the last picture is written at the stop's time,
    // the file is finished and reported, then the stream's or the interruption's message if any.
    void stopRecording(const StopCause& cause);
    // The stop goes on once the capture stream has looked at the screen (or stopped, or after
    // `firstPictureWaitSeconds` on `waited`): the devices close and the file is finished.
    void closeOnceTicked(
        std::shared_ptr<ScreenRecordingSession> session, double stoppedAt, StopCause cause, QElapsedTimer waited);
    void finishStop(std::shared_ptr<ScreenRecordingSession> session, const StopCause& cause);
    void notify(RecordingInterruption::Cause cause);
    // Runs the finishing of a stop on the recorder's own thread (the one before has ended by then).
    void runFinishing(std::function<void()> work);
    // What the mix of a stop is given: the call-off and the progress.
    AudioMixdown::Options mixOptions();
    // The recording's note goes when its files are as the user keeps them; else it stays for the
    // next start.
    static void settleNote(ScreenRecordingSession& session, bool leftForNextStart);

    Environment environment_;
    RecordingJournal journal_;
    std::atomic<bool> leaveFinishing_ { false };
    // The mix's progress while a stop mixes, -1 otherwise.
    std::atomic<double> mixProgress_ { -1.0 };
    // Built top to bottom: the shared state, the writing on the output queue, the queue, then the
    // devices that feed it. They go in the opposite order (devices first).
    std::unique_ptr<ScreenRecordingState> state_;
    std::unique_ptr<ScreenRecordingOutput> output_;
    std::unique_ptr<SerialQueue> outputQueue_;
    std::unique_ptr<ScreenRecordingSources> sources_;
    // The finishing of the last stop; joined before a new one starts and when the recorder goes.
    std::thread finishing_;
};
