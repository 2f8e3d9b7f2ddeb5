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
    closeSources();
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
