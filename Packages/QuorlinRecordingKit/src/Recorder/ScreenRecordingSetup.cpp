// The recorder's device set-up: the audio sources it opens (early, as a countdown starts, or
// at the start) and the start of a recording: the file, the writer and the capture stream.
#include "Recorder/ScreenRecordingManager.h"

#include "Recorder/ScreenRecordingSession.h"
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

using namespace ScreenRecording;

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
