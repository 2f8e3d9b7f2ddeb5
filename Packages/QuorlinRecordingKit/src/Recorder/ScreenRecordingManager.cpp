#include "Recorder/ScreenRecordingManager.h"

#include "Recorder/SerialQueue.h"

#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinCore/Storage/CaptureFileNaming.h>
#include <QuorlinCore/Storage/CaptureStorage.h>
#include <QuorlinPlatform/Audio/CaptureDeviceCatalog.h>
#include <QuorlinPlatform/Capture/DisplayFrameSource.h>
#include <QuorlinPlatform/Media/AudioFileWriter.h>
#include <QuorlinPlatform/Media/AudioMixdown.h>
#include <QuorlinPlatform/Platform/PlatformMode.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTimer>
#include <QUuid>

#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

namespace {

constexpr double invalidTime = std::numeric_limits<double>::quiet_NaN();

bool valid(double time)
{
    return !std::isnan(time);
}

double steadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

QString joinLines(const QList<std::optional<QString>>& lines)
{
    QStringList kept;
    for (const std::optional<QString>& line : lines) {
        if (!line)
            continue;
        const QString trimmed = line->trimmed();
        if (!trimmed.isEmpty())
            kept.append(trimmed);
    }
    return kept.join(QLatin1Char('\n'));
}

QString blankJoined(const QStringList& items)
{
    QStringList kept;
    for (const QString& item : items) {
        if (!item.isEmpty())
            kept.append(item);
    }
    return kept.join(QLatin1Char(' '));
}

} // namespace

// Everything of one recording. Set up by start on the GUI thread, then owned by the output queue
// (the click fields under the recorder's mutex), and handed to the stop's finishing thread.
struct ScreenRecordingManager::Session {
    Display screen;
    QRectF area; // recorded region, or the display's frame (global points)
    QSizeF sourcePointSize;
    double scaleX = 2.0;
    double scaleY = 2.0;
    int expectedWidth = 0;
    int expectedHeight = 0;
    RecordingResolutionCap cap = RecordingResolutionCap::native;
    RecordingFrameRate frameRate = RecordingFrameRate::fps60;
    QString diagnostics;
    QString outputPath;
    bool systemAudio = false;
    std::unique_ptr<ScreenVideoWriter> writer;
    std::optional<QString> microphonePath;
    std::unique_ptr<AudioFileWriter> microphone;

    bool sessionStarted = false;
    double sessionStartPTS = invalidTime;
    double lastSampleTime = invalidTime;
    double lastAppendedVideoPTS = invalidTime;
    double lastAppendedSystemAudioPTS = invalidTime;
    QImage lastPicture;
    // The newest tick handled brought a changed picture.
    bool lastTickChanged = false;
    // Pictures written again in place of late or dropped ticks.
    qint64 lateTicksRepeated = 0;
    QList<ClickEvent> clicks;
};

ScreenRecordingManager::ScreenRecordingManager(QObject* parent)
    : ScreenRecordingManager(Environment {}, parent)
{
}

ScreenRecordingManager::ScreenRecordingManager(Environment environment, QObject* parent)
    : QObject(parent)
    , environment_(std::move(environment))
    , outputQueue_(std::make_unique<SerialQueue>(QStringLiteral("com.tarnel.quorlin.recording.output")))
    , audioTarget_(std::make_shared<std::atomic<ScreenRecordingManager*>>(this))
{
    if (!environment_.makeFrameSource)
        environment_.makeFrameSource = [] { return RecordingFrameSource::create(); };
    if (!environment_.makeAudioSource)
        environment_.makeAudioSource = [] { return AudioCaptureSource::create(); };
    if (!environment_.audioDevices)
        environment_.audioDevices = []() -> std::optional<QList<AudioCaptureSource::Device>> {
            // The same catalog as the panel's microphone lists, kept current by the sound server.
            if (Platform::useFakes())
                return AudioCaptureSource::devices();
            return CaptureDeviceCatalog::shared().audioSources();
        };
    if (!environment_.makeWriter)
        environment_.makeWriter
            = [](const ScreenVideoWriterSettings& settings) { return ScreenVideoWriter::create(settings); };
    if (!environment_.captureDirectory)
        environment_.captureDirectory = [] { return CaptureStorage::defaultCaptureDirectory(); };
    if (!environment_.now)
        environment_.now = [] { return QDateTime::currentDateTime(); };
    if (!environment_.clock)
        environment_.clock = steadySeconds;
    if (!environment_.hasCaptureAccess)
        environment_.hasCaptureAccess = [] { return DisplayFrameSource::create()->hasCaptureAccess(); };
}

ScreenRecordingManager::~ScreenRecordingManager()
{
    audioTarget_->store(nullptr);
    if (frameSource_)
        frameSource_->stopStream();
    if (systemAudio_)
        systemAudio_->close();
    if (microphone_)
        microphone_->close();
    outputQueue_.reset();
}

void ScreenRecordingManager::post(std::function<void()> fn)
{
    if (environment_.postToMain) {
        environment_.postToMain(std::move(fn));
        return;
    }
    QPointer<ScreenRecordingManager> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, fn = std::move(fn)] {
            if (self)
                fn();
        },
        Qt::QueuedConnection);
}

// ---- Texts ----

QString ScreenRecordingManager::permissionErrorText()
{
    return L::t(QStringLiteral("화면 녹화 권한이 필요합니다.\nQuorlin 패널의 권한 정리에서 먼저 준비해주세요."),
        QStringLiteral("Screen Recording permission is required.\nSet it up first from the Quorlin panel."));
}

QString ScreenRecordingManager::displayNotFoundText()
{
    return L::t(QStringLiteral("디스플레이를 찾을 수 없습니다"), QStringLiteral("Display not found"));
}

QString ScreenRecordingManager::startFailedText(const QString& description)
{
    return L::t(
        QStringLiteral("녹화 시작 실패: ") + description, QStringLiteral("Failed to start recording: ") + description);
}

QString ScreenRecordingManager::invalidRegionText(const QString& detail)
{
    return L::t(QStringLiteral("녹화 영역을 만들 수 없습니다. ") + detail,
        QStringLiteral("Cannot create the recording region. ") + detail);
}

QString ScreenRecordingManager::unsupportedVideoSettingsText(const QString& detail)
{
    return L::t(QStringLiteral("이 디스플레이의 녹화 설정을 만들 수 없습니다. ") + detail,
        QStringLiteral("Cannot create recording settings for this display. ") + detail);
}

std::optional<QString> ScreenRecordingManager::stopErrorText(bool finished, bool hadWriter,
    const std::optional<QString>& writerError, int writerStatus, const std::optional<QString>& diagnostics)
{
    if (finished || !hadWriter)
        return std::nullopt;
    const QString detail = writerError ? *writerError : QStringLiteral("writerStatus=%1").arg(writerStatus);
    return joinLines({ L::t(QStringLiteral("녹화 파일을 마무리할 수 없습니다."),
                           QStringLiteral("Could not finish the recording file.")),
        detail, diagnostics });
}

QString ScreenRecordingManager::pipelineErrorText(
    const QString& stage, const std::optional<QString>& detail, const std::optional<QString>& diagnostics)
{
    return joinLines(
        { L::t(QStringLiteral("영상 파일을 시작할 수 없습니다."), QStringLiteral("Could not start the video file.")),
            stage, detail, diagnostics });
}

QString ScreenRecordingManager::streamStoppedText(const QString& description)
{
    return L::t(QStringLiteral("스트림 중단: ") + description, QStringLiteral("Stream stopped: ") + description);
}

bool ScreenRecordingManager::isUserInitiatedStreamStop(StreamStopReason reason, const QString& description)
{
    if (reason == StreamStopReason::user || reason == StreamStopReason::system)
        return true;
    const QString lower = description.toLower();
    for (const char16_t* text :
        { u"user stopped", u"stopped by the user", u"system stopped", u"사용자가 스트림을 중단" }) {
        if (lower.contains(QString::fromUtf16(text)))
            return true;
    }
    return false;
}

QString ScreenRecordingManager::rectText(const QRectF& rect)
{
    return QStringLiteral("{{%1, %2}, {%3, %4}}").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

QString ScreenRecordingManager::recordingFileName(const QDateTime& time)
{
    return QStringLiteral("Quorlin Recording ") + time.toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"))
        + QStringLiteral(".mp4");
}

// ---- Audio ----

std::unique_ptr<AudioCaptureSource> ScreenRecordingManager::openAudio(
    bool monitor, const std::optional<QString>& device, QString* error)
{
    std::unique_ptr<AudioCaptureSource> source = environment_.makeAudioSource();
    // A recording needs no quick answers: buffers of 50 ms wake the capture and output threads a
    // fifth as often as a meter's 10 ms.
    source->setDeliveryInterval(recordingAudioDeliveryMilliseconds);
    std::weak_ptr<std::atomic<ScreenRecordingManager*>> target = audioTarget_;
    auto handler = [target, monitor](const float* samples, qsizetype frames, double seconds) {
        const auto held = target.lock();
        ScreenRecordingManager* self = held ? held->load() : nullptr;
        if (!self || !self->isRecording_.load())
            return;
        std::vector<float> copy(samples, samples + frames * AudioCaptureSource::channels);
        self->outputQueue_->async([self, copy = std::move(copy), seconds, monitor] {
            if (monitor)
                self->handleSystemAudio(copy, seconds);
            else
                self->handleMicrophone(copy, seconds);
        });
    };
    if (!source->open(device, monitor, std::move(handler), error))
        return nullptr;
    return source;
}

std::optional<std::pair<std::optional<QString>, QString>> ScreenRecordingManager::resolveMicrophone(
    const std::optional<QString>& uid)
{
    if (!uid || uid->isEmpty())
        return std::nullopt;
    const std::optional<QList<AudioCaptureSource::Device>> devices = environment_.audioDevices();
    if (!devices)
        return std::nullopt;
    if (*uid == QLatin1String("default")) {
        for (const AudioCaptureSource::Device& device : *devices) {
            if (!device.isMonitor)
                return std::pair { std::optional<QString>(), QStringLiteral("Default") };
        }
        return std::nullopt;
    }
    for (const AudioCaptureSource::Device& device : *devices) {
        if (!device.isMonitor && device.name == *uid)
            return std::pair { std::optional<QString>(device.name),
                device.description.isEmpty() ? device.name : device.description };
    }
    // A microphone that is not there (unplugged, or a monitor) records no microphone.
    return std::nullopt;
}

void ScreenRecordingManager::prepareAudio(bool captureSystemAudio, const std::optional<QString>& audioDeviceUID)
{
    if (isRecording_.load() || stopping_.load())
        return;
    cancelPreparedAudio();
    QString ignored;
    if (captureSystemAudio) {
        systemAudio_ = openAudio(true, std::nullopt, &ignored);
        preparedSystemAudio_ = systemAudio_ != nullptr;
    }
    if (const auto microphone = resolveMicrophone(audioDeviceUID)) {
        microphone_ = openAudio(false, microphone->first, &ignored);
        if (microphone_)
            preparedMicrophone_ = microphone->first;
    }
}

void ScreenRecordingManager::cancelPreparedAudio()
{
    if (isRecording_.load())
        return;
    if (systemAudio_)
        systemAudio_->close();
    if (microphone_)
        microphone_->close();
    systemAudio_.reset();
    microphone_.reset();
    preparedSystemAudio_ = false;
    preparedMicrophone_.reset();
}

// ---- Start ----

void ScreenRecordingManager::failStart(const QString& description)
{
    QString path;
    {
        std::lock_guard lock(mutex_);
        if (session_)
            path = session_->outputPath;
    }
    outputQueue_->sync([this] { cleanup(); });
    if (frameSource_)
        frameSource_->stopStream();
    cancelPreparedAudio();
    // Only the empty file that held the name was made; it goes.
    if (!path.isEmpty() && QFileInfo(path).size() == 0)
        QFile::remove(path);
    const QString message = startFailedText(description);
    post([this, message] {
        if (onError)
            onError(message);
    });
}

void ScreenRecordingManager::start(const StartRequest& request)
{
    if (isRecording_.load() || stopping_.load())
        return;
    if (!environment_.hasCaptureAccess()) {
        const QString message = permissionErrorText();
        post([this, message] {
            if (onError)
                onError(message);
        });
        return;
    }
    handledStreamStop_ = false;
    const Display& screen = request.screen;
    if (screen.frame.isEmpty()) {
        const QString message = displayNotFoundText();
        post([this, message] {
            if (onError)
                onError(message);
        });
        return;
    }

    auto session = std::make_shared<Session>();
    session->screen = screen;
    session->cap = request.resolutionCap;
    session->frameRate = request.frameRate;
    {
        std::lock_guard lock(mutex_);
        session_ = session;
    }
    pauseOffset_ = 0.0;
    pauseStart_.reset();
    isPaused_ = false;

    const double scale = std::max<double>(1.0, screen.scale);
    const QRectF frame(screen.frame);
    int sourceWidth = 0;
    int sourceHeight = 0;
    QRect sourcePixels;
    if (!request.region) {
        sourceWidth = std::max(2, int(std::floor(scale * frame.width())) & ~1);
        sourceHeight = std::max(2, int(std::floor(scale * frame.height())) & ~1);
        session->sourcePointSize = frame.size();
        session->area = frame;
        sourcePixels = QRect(screen.frame.topLeft(), QSize(sourceWidth, sourceHeight));
    } else {
        const QRectF local = (request.region->normalized() & frame).translated(-frame.topLeft());
        const auto plan = RecordingPlanner::pixelAlignedSourceRect(
            request.region->normalized().translated(-frame.topLeft()), scale, QRectF(QPointF(0, 0), frame.size()));
        if (!plan) {
            failStart(invalidRegionText(rectText(request.region->translated(-frame.topLeft()))));
            return;
        }
        sourceWidth = plan->pixelWidth;
        sourceHeight = plan->pixelHeight;
        session->sourcePointSize = plan->rect.size();
        session->area = local.translated(frame.topLeft());
        const QPoint offset(int(std::lround(plan->rect.x() * scale)), int(std::lround(plan->rect.y() * scale)));
        sourcePixels = QRect(screen.frame.topLeft() + offset, QSize(sourceWidth, sourceHeight));
    }

    const int fps = rawValue(request.frameRate);
    const RecordingPlanner::VideoEncodingPlan plan = RecordingPlanner::h264EncodingPlan(
        std::max(sourceWidth, 2), std::max(sourceHeight, 2), request.resolutionCap, fps);
    session->scaleX = plan.width / std::max<double>(session->sourcePointSize.width(), 1.0);
    session->scaleY = plan.height / std::max<double>(session->sourcePointSize.height(), 1.0);
    session->expectedWidth = plan.width;
    session->expectedHeight = plan.height;

    // The microphone: the prepared one when it is the one asked for.
    std::optional<QString> micPlan;
    const auto microphone = resolveMicrophone(request.audioDeviceUID);
    if (microphone) {
        if (!microphone_ || !preparedMicrophone_ || *preparedMicrophone_ != microphone->first) {
            if (microphone_)
                microphone_->close();
            QString error;
            microphone_ = openAudio(false, microphone->first, &error);
            if (!microphone_) {
                quorlinLog(QStringLiteral("Quorlin Recording: microphone open failed — %1").arg(error));
                failStart(L::t(QStringLiteral("선택한 마이크를 녹화에 연결할 수 없습니다. input=") + microphone->second,
                    QStringLiteral("Cannot attach the selected microphone to recording. input=") + microphone->second));
                return;
            }
        }
        const RecordingPlanner::AudioOutputSettings settings
            = RecordingPlanner::audioOutputSettings(AudioCaptureSource::sampleRate, AudioCaptureSource::channels);
        micPlan = QStringLiteral("mic=%1 micRate=%2 micCh=%3 micSettings=fallback")
                      .arg(QString(microphone->second).replace(QLatin1Char(' '), QLatin1Char('_')))
                      .arg(qRound64(settings.sampleRate))
                      .arg(settings.channels);
    } else if (microphone_) {
        microphone_->close();
        microphone_.reset();
    }
    preparedMicrophone_.reset();

    session->diagnostics
        = blankJoined({ QStringLiteral("codec=h264"), QStringLiteral("source=%1x%2").arg(sourceWidth).arg(sourceHeight),
            QStringLiteral("output=%1x%2").arg(plan.width).arg(plan.height), QStringLiteral("fps=%1").arg(fps),
            QStringLiteral("scale=%1").arg(scale, 0, 'f', 3), QStringLiteral("align=16"),
            QStringLiteral("audioLeadDrop=on"), QStringLiteral("sysAudio=%1").arg(request.captureSystemAudio ? 1 : 0),
            QStringLiteral("micMode=file"), micPlan.value_or(QString()),
            QStringLiteral("display=%1").arg(screen.displayID) });

    // A free name, claimed at once: a recording never replaces a file.
    QString error;
    const QString folder = environment_.captureDirectory();
    const std::optional<QString> path
        = CaptureFileNaming::claimNewFile(folder, recordingFileName(environment_.now()), &error);
    if (!path) {
        failStart(error);
        return;
    }
    session->outputPath = *path;
    if (plan.width % 2 || plan.height % 2 || plan.width < 2 || plan.height < 2) {
        failStart(unsupportedVideoSettingsText(session->diagnostics));
        return;
    }

    // System audio: the prepared stream, or one opened now.
    if (request.captureSystemAudio) {
        if (!systemAudio_ || !preparedSystemAudio_) {
            systemAudio_ = openAudio(true, std::nullopt, &error);
            if (!systemAudio_)
                quorlinLog(QStringLiteral("Quorlin Recording: system audio unavailable — %1").arg(error));
        }
    } else if (systemAudio_) {
        systemAudio_->close();
        systemAudio_.reset();
    }
    preparedSystemAudio_ = false;
    session->systemAudio = request.captureSystemAudio;

    ScreenVideoWriterSettings writerSettings;
    writerSettings.path = *path;
    writerSettings.width = plan.width;
    writerSettings.height = plan.height;
    writerSettings.bitRate = plan.bitRate;
    writerSettings.frameRate = plan.frameRate;
    writerSettings.systemAudio = request.captureSystemAudio;
    writerSettings.live = true;
    session->writer = environment_.makeWriter(writerSettings);
    if (microphone_) {
        const QFileInfo info(*path);
        session->microphonePath = info.absoluteDir().filePath(
            QStringLiteral(".%1-mic-%2.m4a")
                .arg(info.completeBaseName(), QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()));
        QFile::remove(*session->microphonePath);
        session->microphone = AudioFileWriter::create(
            *session->microphonePath, AudioCaptureSource::sampleRate, AudioCaptureSource::channels, 128000);
    }

    RecordingStreamConfiguration configuration;
    configuration.sourceRect = sourcePixels;
    configuration.outputSize = QSize(plan.width, plan.height);
    configuration.framesPerSecond = fps;
    configuration.showsCursor = true;
    // The queued frames, the one being encoded and the last picture, kept to repeat.
    configuration.picturesHeld = maximumQueuedFrames + 2;
    QSet<quint32> excluded(request.excludedWindowNumbers.cbegin(), request.excludedWindowNumbers.cend());
    if (request.includeQuorlinUI) {
        configuration.filter.leaveOutOwnWindows = !excluded.isEmpty();
        if (!excluded.isEmpty())
            configuration.filter.onlyLeftOutOwnWindows = excluded;
    } else {
        configuration.filter.leaveOutOwnWindows = true;
        for (quint32 id : request.includedWindowNumbers) {
            if (!excluded.contains(id))
                configuration.filter.keptOwnWindows.insert(id);
        }
    }

    isRecording_ = true;
    droppedTicks_ = 0;
    if (!frameSource_) {
        frameSource_ = environment_.makeFrameSource();
        connect(frameSource_.get(), &RecordingFrameSource::streamFailed, this,
            [this](const QString& description) { streamDidStop(StreamStopReason::failed, description); });
    }
    const auto streamError = frameSource_->startStream(configuration, [this](const RecordingFrame& frame) {
        if (!isRecording_.load())
            return;
        // The encoder is behind: this frame goes, as one arriving while the writer is not ready;
        // its tick counts as missed for the next frame queued.
        if (frame.changed && queuedFrames_.load() >= maximumQueuedFrames) {
            droppedTicks_ += 1 + frame.missedTicks;
            return;
        }
        ++queuedFrames_;
        RecordingFrame queued = frame;
        queued.missedTicks += droppedTicks_.exchange(0);
        outputQueue_->async([this, frame = std::move(queued)] {
            --queuedFrames_;
            handleFrame(frame);
        });
    });
    if (streamError) {
        isRecording_ = false;
        failStart(streamError->description);
        return;
    }
    post([this] {
        if (onStateChange)
            onStateChange(true);
    });
}

// ---- Pause ----

void ScreenRecordingManager::pause()
{
    if (!isRecording_.load() || isPaused_.load())
        return;
    pauseStart_ = environment_.clock();
    isPaused_ = true;
    post([this] {
        if (onPauseChange)
            onPauseChange(true);
    });
}

void ScreenRecordingManager::resume()
{
    if (!isRecording_.load() || !isPaused_.load())
        return;
    // The offset grows before frames are taken again, so no frame sees the old one.
    if (pauseStart_) {
        const double span = environment_.clock() - *pauseStart_;
        if (span > 0)
            pauseOffset_ = pauseOffset_.load() + span;
    }
    pauseStart_.reset();
    isPaused_ = false;
    post([this] {
        if (onPauseChange)
            onPauseChange(false);
    });
}

// ---- Output queue ----

void ScreenRecordingManager::handleFrame(const RecordingFrame& frame)
{
    if (!isRecording_.load())
        return;
    std::shared_ptr<Session> session;
    {
        std::lock_guard lock(mutex_);
        session = session_;
        // An unchanged frame is the last picture at its own time: clicks take the time of the
        // newest frame, changed or not. Taking only changed ones stamped a click on a still
        // screen up to half a second early, and one just after a still pause before the start.
        if (session)
            session->lastSampleTime = frame.timestamp;
    }
    if (!session || !session->writer)
        return;
    const bool changed = frame.changed && !frame.image.isNull();
    const bool followsChange = std::exchange(session->lastTickChanged, changed);
    if (!changed) {
        // Nothing changed: the last picture again now and then, so the time line goes on.
        repeatStillPictureUntil(frame.timestamp);
        return;
    }
    // Ticks that brought nothing after a change: the screen was last seen as the last picture.
    // Written again at their own times, they keep the frame rate instead of stretching one frame
    // over the gap. After a still stretch they stay out, as still ticks do.
    if (followsChange && frame.missedTicks > 0 && session->sessionStarted && !session->lastPicture.isNull()) {
        const int fps = std::max(1, rawValue(session->frameRate));
        const int count = std::min(frame.missedTicks, int(std::ceil(lateTickRepeatSeconds * fps)));
        for (int i = count; i >= 1; --i) {
            if (appendRepeatedPicture(frame.timestamp - double(i) / fps))
                ++session->lateTicksRepeated;
        }
    }
    const QSize size = frame.outputSize.isEmpty() ? frame.image.size() : frame.outputSize;
    if (!session->sessionStarted && size != QSize(session->expectedWidth, session->expectedHeight)
        && !adaptWriterToFirstFrame(size))
        return;
    appendPicture(frame.image, frame.timestamp);
}

bool ScreenRecordingManager::appendPicture(const QImage& image, double timestamp)
{
    return appendToWriter(&image, timestamp);
}

bool ScreenRecordingManager::appendRepeatedPicture(double timestamp)
{
    return appendToWriter(nullptr, timestamp);
}

void ScreenRecordingManager::repeatStillPictureUntil(double timestamp)
{
    std::shared_ptr<Session> session;
    {
        std::lock_guard lock(mutex_);
        session = session_;
    }
    if (!session || !session->sessionStarted || isPaused_.load() || session->lastPicture.isNull()
        || !valid(session->lastAppendedVideoPTS))
        return;
    // Whole frames, so that a repeat never lands on the time of the next tick's frame.
    const int fps = std::max(1, rawValue(session->frameRate));
    const double step = std::max(1.0, std::floor(stillFrameRepeatSeconds * fps + 1e-9)) / fps;
    const double until = timestamp - pauseOffset_.load();
    // Bounded: a clock that jumped far ahead gives at most a minute of repeats at once.
    for (int i = 0; i < int(60 / step); ++i) {
        const double next = session->lastAppendedVideoPTS + step;
        if (next > until + 1e-6)
            return;
        if (!appendRepeatedPicture(next + pauseOffset_.load()))
            return;
    }
}

bool ScreenRecordingManager::appendToWriter(const QImage* image, double timestamp)
{
    std::shared_ptr<Session> session;
    {
        std::lock_guard lock(mutex_);
        session = session_;
        if (session)
            session->lastSampleTime = timestamp;
    }
    if (!session)
        return false;
    if (isPaused_.load())
        return false;
    ScreenVideoWriter& writer = *session->writer;
    if (!session->sessionStarted) {
        if (!writer.startWriting()) {
            failRecordingFromOutputQueue(QStringLiteral("video start"), writer.errorDescription());
            return false;
        }
        std::lock_guard lock(mutex_);
        // Time paused before the first frame is no part of this recording.
        pauseOffset_ = 0.0;
        session->sessionStartPTS = timestamp;
        session->sessionStarted = true;
    }
    const auto status = writer.status();
    if (status == ScreenVideoWriter::Status::failed || status == ScreenVideoWriter::Status::cancelled) {
        failRecordingFromOutputQueue(QStringLiteral("video before append"), writer.errorDescription());
        return false;
    }
    if (status != ScreenVideoWriter::Status::writing)
        return false;
    const double time = timestamp - pauseOffset_.load();
    if (valid(session->lastAppendedVideoPTS) && time <= session->lastAppendedVideoPTS)
        return false;
    if (!image && session->lastPicture.isNull())
        return false;
    const QImage& picture = image ? *image : session->lastPicture;
    const bool appended = image ? writer.appendVideo(picture, time - session->sessionStartPTS)
                                : writer.appendRepeatedVideo(time - session->sessionStartPTS);
    if (!appended) {
        failRecordingFromOutputQueue(QStringLiteral("video append"),
            blankJoined({ writer.errorDescription().value_or(QString()),
                QStringLiteral("sample=%1x%2").arg(picture.width()).arg(picture.height()) }));
        return false;
    }
    session->lastAppendedVideoPTS = time;
    if (image)
        session->lastPicture = *image;
    return true;
}

bool ScreenRecordingManager::adaptWriterToFirstFrame(const QSize& size)
{
    std::shared_ptr<Session> session;
    {
        std::lock_guard lock(mutex_);
        session = session_;
    }
    const int w = size.width();
    const int h = size.height();
    if (w <= 0 || h <= 0)
        return true;
    const QString remembered = session->diagnostics;
    const bool systemAudio = session->writer->hasSystemAudioInput();
    session->writer->cancelWriting();
    const int fps = rawValue(session->frameRate);
    const RecordingPlanner::VideoEncodingPlan plan = RecordingPlanner::h264EncodingPlan(w, h, session->cap, fps);
    if (plan.width != w || plan.height != h) {
        session->diagnostics = blankJoined(
            { remembered, QStringLiteral("firstSample=%1x%2").arg(w).arg(h), QStringLiteral("firstSampleRejected=1"),
                QStringLiteral("safePlan=%1x%2@%3").arg(plan.width).arg(plan.height).arg(fps) });
        failRecordingFromOutputQueue(QStringLiteral("video setup"),
            QStringLiteral("The screen capture delivered a frame larger than the configured H.264-safe output."));
        return false;
    }
    ScreenVideoWriterSettings settings = session->writer->settings();
    settings.width = w;
    settings.height = h;
    settings.bitRate = plan.bitRate;
    settings.frameRate = fps;
    settings.systemAudio = systemAudio;
    session->writer = environment_.makeWriter(settings);
    {
        std::lock_guard lock(mutex_);
        session->scaleX = w / std::max<double>(session->sourcePointSize.width(), 1.0);
        session->scaleY = h / std::max<double>(session->sourcePointSize.height(), 1.0);
    }
    session->diagnostics = blankJoined(
        { remembered, QStringLiteral("firstSample=%1x%2").arg(w).arg(h), QStringLiteral("writerAdjusted=1") });
    quorlinLog(QStringLiteral("Quorlin Recording: adjusted writer to first sample %1x%2").arg(w).arg(h));
    return true;
}

void ScreenRecordingManager::handleSystemAudio(const std::vector<float>& samples, double seconds)
{
    if (!isRecording_.load())
        return;
    std::shared_ptr<Session> session;
    {
        std::lock_guard lock(mutex_);
        session = session_;
    }
    if (!session || !session->writer || !session->writer->hasSystemAudioInput() || !session->sessionStarted)
        return;
    ScreenVideoWriter& writer = *session->writer;
    const auto status = writer.status();
    if (status == ScreenVideoWriter::Status::failed || status == ScreenVideoWriter::Status::cancelled) {
        failRecordingFromOutputQueue(QStringLiteral("system audio before append"), writer.errorDescription());
        return;
    }
    if (status != ScreenVideoWriter::Status::writing || isPaused_.load())
        return;
    if (seconds < session->sessionStartPTS)
        return;
    const double time = seconds - pauseOffset_.load();
    if (valid(session->lastAppendedSystemAudioPTS) && time <= session->lastAppendedSystemAudioPTS)
        return;
    // Audio waits for the first frame and never runs far ahead of the video.
    if (!valid(session->lastAppendedVideoPTS) || time > session->lastAppendedVideoPTS + audioLeadLimitSeconds)
        return;
    const qsizetype frames = qsizetype(samples.size() / AudioCaptureSource::channels);
    if (!writer.appendAudio(samples.data(), frames, time - session->sessionStartPTS)) {
        failRecordingFromOutputQueue(QStringLiteral("system audio append"), writer.errorDescription());
        return;
    }
    session->lastAppendedSystemAudioPTS = time;
}

void ScreenRecordingManager::handleMicrophone(const std::vector<float>& samples, double seconds)
{
    if (!isRecording_.load())
        return;
    std::shared_ptr<Session> session;
    {
        std::lock_guard lock(mutex_);
        session = session_;
    }
    if (!session || !session->microphone || !session->sessionStarted || isPaused_.load())
        return;
    if (seconds < session->sessionStartPTS)
        return;
    const double time = seconds - pauseOffset_.load() - session->sessionStartPTS;
    const qsizetype frames = qsizetype(samples.size() / AudioCaptureSource::channels);
    if (!session->microphone->append(samples.data(), frames, time)) {
        // The side file failed: the recording goes on without the microphone.
        quorlinLog(QStringLiteral("Quorlin Recording: microphone file output failed — %1")
                       .arg(session->microphone->errorDescription().value_or(QString())));
        session->microphone.reset();
    }
}

void ScreenRecordingManager::failRecordingFromOutputQueue(const QString& stage, const std::optional<QString>& detail)
{
    if (!isRecording_.exchange(false))
        return;
    handledStreamStop_ = true;
    stopping_ = true;
    std::shared_ptr<Session> session;
    {
        std::lock_guard lock(mutex_);
        session = session_;
    }
    if (session->writer)
        session->writer->cancelWriting();
    const qint64 frames = session->writer ? session->writer->videoFramesWritten() : 0;
    if (session->microphone)
        session->microphone->finish();
    const std::optional<QString> diagnostics
        = session->diagnostics.isEmpty() ? std::nullopt : std::optional<QString>(session->diagnostics);
    if (diagnostics)
        quorlinLog(QStringLiteral("Quorlin Recording failed [%1]: %2 %3")
                       .arg(stage, *diagnostics, detail.value_or(QString())));
    QString text = pipelineErrorText(stage, detail, diagnostics);
    // What was written plays (whole fragments): it stays, and the message names it.
    if (frames > 0)
        text += QLatin1Char('\n')
            + L::t(QStringLiteral("남겨 둔 부분 녹화: "), QStringLiteral("Partial recording kept: "))
            + session->outputPath;
    cleanup();
    post([this, session, frames, text] {
        if (frameSource_)
            frameSource_->stopStream();
        if (systemAudio_)
            systemAudio_->close();
        if (microphone_)
            microphone_->close();
        auto finishing = [this, session, frames, text] {
            if (frames > 0) {
                if (session->microphonePath && QFileInfo::exists(*session->microphonePath)) {
                    const AudioMixdown::Result mix
                        = AudioMixdown::mixAudioTracksInPlace(session->outputPath, session->microphonePath);
                    if (mix.outcome == AudioMixdown::Outcome::replaced)
                        QFile::remove(*session->microphonePath);
                }
            } else {
                QFile::remove(session->outputPath);
                if (session->microphonePath)
                    QFile::remove(*session->microphonePath);
            }
            post([this, text] {
                stopping_ = false;
                if (onStateChange)
                    onStateChange(false);
                if (onError)
                    onError(text);
            });
        };
        std::thread(finishing).detach();
    });
}

void ScreenRecordingManager::cleanup()
{
    std::lock_guard lock(mutex_);
    session_.reset();
    isPaused_ = false;
    pauseOffset_ = 0.0;
    handledStreamStop_ = false;
}

void ScreenRecordingManager::drainOutputQueue()
{
    outputQueue_->sync([] {});
}

// ---- Stop ----

void ScreenRecordingManager::stop()
{
    stopRecording(QStringLiteral("user"), std::nullopt);
}

void ScreenRecordingManager::stopRecording(const QString& reason, std::optional<QString> streamMessage)
{
    if (!isRecording_.exchange(false))
        return;
    handledStreamStop_ = true;
    stopping_ = true;
    std::shared_ptr<Session> session;
    {
        std::lock_guard lock(mutex_);
        session = session_;
    }
    const double stoppedAt = pauseStart_.value_or(environment_.clock());
    if (frameSource_)
        frameSource_->stopStream();
    if (systemAudio_)
        systemAudio_->close();
    if (microphone_)
        microphone_->close();
    systemAudio_.reset();
    microphone_.reset();
    std::thread([this, session, stoppedAt, reason, streamMessage] {
        // The last picture holds until the stop, so audio after the last change is kept.
        outputQueue_->sync([this, session, stoppedAt] {
            if (session && session->sessionStarted && !session->lastPicture.isNull()) {
                const bool wasPaused = isPaused_.load();
                isPaused_ = false;
                repeatStillPictureUntil(stoppedAt);
                const double time = stoppedAt - pauseOffset_.load();
                if (time > session->lastAppendedVideoPTS + 1.0 / rawValue(session->frameRate))
                    appendRepeatedPicture(stoppedAt);
                isPaused_ = wasPaused;
            }
        });
        finishStop(session, streamMessage, reason);
    }).detach();
}

void ScreenRecordingManager::finishStop(
    std::shared_ptr<Session> session, std::optional<QString> streamMessage, const QString& reason)
{
    bool finished = false;
    bool hadWriter = false;
    std::optional<QString> writerError;
    int writerStatus = 0;
    std::optional<QString> diagnostics;
    QList<ClickEvent> clicks;
    bool microphoneWritten = false;
    outputQueue_->sync([&] {
        if (!session)
            return;
        hadWriter = session->writer != nullptr;
        if (session->writer && session->writer->status() == ScreenVideoWriter::Status::writing)
            session->writer->finishWriting();
        if (session->writer) {
            finished = session->writer->status() == ScreenVideoWriter::Status::completed;
            writerError = session->writer->errorDescription();
            writerStatus = int(session->writer->status());
        }
        if (session->microphone)
            microphoneWritten = session->microphone->hasAudio() && session->microphone->finish();
        diagnostics = session->diagnostics.isEmpty() ? std::nullopt : std::optional<QString>(session->diagnostics);
        if (session->lateTicksRepeated > 0)
            quorlinLog(QStringLiteral("Quorlin Recording: %1 of %2 frames repeat the one before for late ticks")
                           .arg(session->lateTicksRepeated)
                           .arg(session->writer ? session->writer->videoFramesWritten() : 0));
        std::lock_guard lock(mutex_);
        clicks = session->clicks;
    });
    const std::optional<QString> error = stopErrorText(finished, hadWriter, writerError, writerStatus, diagnostics);
    std::optional<QString> finishedPath;
    if (session && finished) {
        finishedPath = session->outputPath;
        if (!clicks.isEmpty()) {
            ClicksSidecar sidecar;
            sidecar.version = 1;
            sidecar.videoFile = QFileInfo(session->outputPath).fileName();
            sidecar.videoScaleX = session->scaleX;
            sidecar.videoScaleY = session->scaleY;
            sidecar.videoScale = (session->scaleX + session->scaleY) * 0.5;
            sidecar.clicks = clicks;
            QString reason;
            if (!sidecar.save(ClicksSidecar::sidecarPath(session->outputPath), &reason))
                quorlinLog(QStringLiteral("Quorlin Recording: sidecar save failed — %1").arg(reason));
        }
        if (microphoneWritten && session->microphonePath && QFileInfo::exists(*session->microphonePath)) {
            const AudioMixdown::Result mix
                = AudioMixdown::mixAudioTracksInPlace(session->outputPath, session->microphonePath);
            if (mix.outcome == AudioMixdown::Outcome::replaced) {
                QFile::remove(*session->microphonePath);
            } else if (mix.outcome == AudioMixdown::Outcome::failed) {
                quorlinLog(QStringLiteral("Quorlin Recording: microphone mux failed — %1").arg(mix.error));
                if (mix.keptBackup)
                    quorlinLog(QStringLiteral("Quorlin Recording: the recording was kept at %1").arg(*mix.keptBackup));
            }
        }
    } else if (session) {
        // No frame ever came: only the empty file holding the name is there.
        if (QFileInfo(session->outputPath).size() == 0)
            QFile::remove(session->outputPath);
        if (session->microphonePath && !microphoneWritten)
            QFile::remove(*session->microphonePath);
    }
    if (finishedPath)
        quorlinLog(QStringLiteral("Quorlin Recording: stop reason=%1 file=%2").arg(reason, *finishedPath));
    outputQueue_->sync([this] { cleanup(); });
    post([this, finishedPath, error, streamMessage] {
        stopping_ = false;
        if (onStateChange)
            onStateChange(false);
        if (finishedPath) {
            if (onFinished)
                onFinished(*finishedPath);
        } else if (error) {
            if (onError)
                onError(*error);
        }
        if (streamMessage && onError)
            onError(*streamMessage);
    });
}

bool ScreenRecordingManager::stopAndWait(double timeoutSeconds)
{
    stop();
    QElapsedTimer timer;
    timer.start();
    while (stopping_.load() && timer.elapsed() < qint64(timeoutSeconds * 1000))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // The last reports may still be queued.
    QCoreApplication::processEvents();
    return !stopping_.load();
}

void ScreenRecordingManager::streamDidStop(StreamStopReason reason, const QString& description)
{
    if (!isRecording_.load() || handledStreamStop_.exchange(true))
        return;
    const bool userInitiated = isUserInitiatedStreamStop(reason, description);
    const QString message = streamStoppedText(description);
    quorlinLog(QStringLiteral("Quorlin Recording: stream stopped — %1").arg(description));
    const QString stopReason = reason == StreamStopReason::user ? QStringLiteral("user")
        : reason == StreamStopReason::system                    ? QStringLiteral("system")
                                                                : QStringLiteral("failed");
    // The part recorded so far ends as any recording does, with its last picture held to the end.
    stopRecording(stopReason, userInitiated ? std::nullopt : std::optional<QString>(message));
}

// ---- Clicks ----

void ScreenRecordingManager::logClickIfRecording(bool isLeft, const QPointF& point)
{
    if (!isRecording_.load() || isPaused_.load())
        return;
    std::lock_guard lock(mutex_);
    if (!session_ || !session_->sessionStarted || !valid(session_->lastSampleTime) || !valid(session_->sessionStartPTS))
        return;
    const Session& session = *session_;
    const double t = std::max(0.0, session.lastSampleTime - session.sessionStartPTS - pauseOffset_.load());
    const QRectF& area = session.area;
    if (!(point.x() >= area.left() && point.x() < area.right() && point.y() > area.top() && point.y() <= area.bottom()))
        return;
    const double x = (point.x() - area.left()) * session.scaleX;
    const double y = (point.y() - area.top()) * session.scaleY;
    session_->clicks.append(ClickEvent { t, x, y, isLeft });
}

// ---- Introspection ----

std::optional<QString> ScreenRecordingManager::activeRecordingDiagnostics() const
{
    std::lock_guard lock(mutex_);
    if (!session_ || session_->diagnostics.isEmpty())
        return std::nullopt;
    return session_->diagnostics;
}

QList<ClickEvent> ScreenRecordingManager::recordedClicks() const
{
    std::lock_guard lock(mutex_);
    return session_ ? session_->clicks : QList<ClickEvent> {};
}

std::optional<QString> ScreenRecordingManager::outputPath() const
{
    std::lock_guard lock(mutex_);
    if (!session_)
        return std::nullopt;
    return session_->outputPath;
}

std::optional<QString> ScreenRecordingManager::microphoneFilePath() const
{
    std::lock_guard lock(mutex_);
    return session_ ? session_->microphonePath : std::nullopt;
}
