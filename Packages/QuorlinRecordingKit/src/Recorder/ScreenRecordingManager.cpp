#include "Recorder/ScreenRecordingManager.h"

#include "Recorder/RecordingSideFiles.h"
#include "Recorder/ScreenRecordingFinisher.h"
#include "Recorder/ScreenRecordingSession.h"
#include "Recorder/ScreenRecordingSources.h"
#include "Recorder/ScreenRecordingState.h"
#include "Recorder/SerialQueue.h"

#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Localization/PlainReasons.h>
#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinCore/Storage/CaptureFileNaming.h>
#include <QuorlinCore/Storage/CaptureStorage.h>
#include <QuorlinPlatform/Audio/CaptureDeviceCatalog.h>
#include <QuorlinPlatform/Capture/DisplayFrameSource.h>
#include <QuorlinPlatform/Media/AudioFileWriter.h>
#include <QuorlinPlatform/Platform/PlatformMode.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSet>
#include <QStorageInfo>
#include <QTimer>

#include <cmath>
#include <thread>

using namespace ScreenRecording;

namespace {

ScreenRecordingManager::Environment withDefaults(ScreenRecordingManager::Environment environment)
{
    if (!environment.makeFrameSource)
        environment.makeFrameSource = [] { return RecordingFrameSource::create(); };
    if (!environment.makeAudioSource)
        environment.makeAudioSource = [] { return AudioCaptureSource::create(); };
    if (!environment.audioDevices)
        environment.audioDevices = []() -> std::optional<QList<AudioCaptureSource::Device>> {
            // The same catalog as the panel's microphone lists, kept current by the sound server;
            // a server started or restarted since its last connection is connected to now.
            if (Platform::useFakes())
                return AudioCaptureSource::devices();
            CaptureDeviceCatalog::shared().reconnectAudioIfLost();
            return CaptureDeviceCatalog::shared().audioSources();
        };
    if (!environment.makeWriter)
        environment.makeWriter
            = [](const ScreenVideoWriterSettings& settings) { return ScreenVideoWriter::create(settings); };
    if (!environment.captureDirectory)
        environment.captureDirectory = [] { return CaptureStorage::defaultCaptureDirectory(); };
    if (!environment.now)
        environment.now = [] { return QDateTime::currentDateTime(); };
    if (!environment.clock)
        environment.clock = steadySeconds;
    if (!environment.hasCaptureAccess)
        environment.hasCaptureAccess = [] { return DisplayFrameSource::create()->hasCaptureAccess(); };
    if (!environment.journalFolder)
        environment.journalFolder = [] { return RecordingJournal::defaultFolder(); };
    return environment;
}

} // namespace

ScreenRecordingManager::ScreenRecordingManager(QObject* parent)
    : ScreenRecordingManager(Environment {}, parent)
{
}

ScreenRecordingManager::ScreenRecordingManager(Environment environment, QObject* parent)
    : QObject(parent)
    , environment_(withDefaults(std::move(environment)))
    , journal_(environment_.journalFolder())
    , state_(std::make_unique<ScreenRecordingState>())
    , output_(std::make_unique<ScreenRecordingOutput>(
          *state_, environment_.makeWriter, static_cast<ScreenRecordingOutput::FailureHandler&>(*this)))
    , outputQueue_(std::make_unique<SerialQueue>(QStringLiteral("com.tarnel.quorlin.recording.output")))
    , sources_(
          std::make_unique<ScreenRecordingSources>(ScreenRecordingSources::Factories { environment_.makeFrameSource,
                                                       environment_.makeAudioSource, environment_.audioDevices },
              *state_, *outputQueue_, *output_))
{
    connect(sources_.get(), &ScreenRecordingSources::streamFailed, this,
        [this](const QString& description) { streamDidStop(StreamStopReason::failed, description); });
    connect(sources_.get(), &ScreenRecordingSources::soundLost, this,
        [this] { notify(RecordingInterruption::Cause::soundServerGone); });
    connect(
        sources_.get(), &ScreenRecordingSources::soundBack, this, [this] { notify(RecordingInterruption::Cause::soundServerBack); });
}

void ScreenRecordingManager::notify(RecordingInterruption::Cause cause)
{
    if (!state_->recording.load())
        return;
    quorlinLog(QStringLiteral("Quorlin Recording: notice %1").arg(RecordingInterruption::rawValue(cause)));
    if (onNotice)
        onNotice(RecordingInterruption::message(cause));
}

ScreenRecordingManager::~ScreenRecordingManager()
{
    // A stop still finishing leaves its mix for the next start and ends before what it uses goes.
    leaveFinishing_ = true;
    if (finishing_.joinable())
        finishing_.join();
    sources_->shutDown();
    outputQueue_.reset();
}

void ScreenRecordingManager::runFinishing(std::function<void()> work)
{
    // The finishing before has posted its report, its last step, by the time a new stop comes.
    if (finishing_.joinable())
        finishing_.join();
    finishing_ = std::thread(std::move(work));
}

AudioMixdown::Options ScreenRecordingManager::mixOptions()
{
    AudioMixdown::Options options;
    options.cancel = &leaveFinishing_;
    options.progress = [this](double done) { mixProgress_ = done; };
    return options;
}

void ScreenRecordingManager::settleNote(ScreenRecordingSession& session, bool leftForNextStart)
{
    if (!session.note)
        return;
    if (!leftForNextStart)
        session.note->finished();
    session.note.reset();
}

void ScreenRecordingManager::leaveFinishingForNextStart()
{
    leaveFinishing_ = true;
}

std::optional<double> ScreenRecordingManager::finishingProgress() const
{
    const double done = mixProgress_.load();
    return done >= 0 ? std::optional<double>(done) : std::nullopt;
}

bool ScreenRecordingManager::isUnfinished(const QString& path) const
{
    if (!state_->recording.load() && !state_->stopping.load())
        return false;
    const std::optional<QString> output = state_->outputPath();
    return output && QFileInfo(*output) == QFileInfo(path);
}

bool ScreenRecordingManager::isRecording() const
{
    return state_->recording.load();
}

bool ScreenRecordingManager::isPaused() const
{
    return state_->paused.load();
}

bool ScreenRecordingManager::isStopping() const
{
    return state_->stopping.load();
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

void ScreenRecordingManager::reportError(const QString& message)
{
    post([this, message] {
        if (onError)
            onError(message);
    });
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

QString ScreenRecordingManager::saveFolderRefusedText(const QString& folder, SystemFailure reason)
{
    return L::t(QStringLiteral("녹화를 “%1”에 저장할 수 없어 녹화를 시작하지 않았습니다: %2."),
        QStringLiteral("The recording did not start because it cannot be saved in “%1”: %2."),
        QStringLiteral("ការថតមិនបានចាប់ផ្ដើមទេ ព្រោះមិនអាចរក្សាទុកវានៅក្នុង “%1” បានទេ: %2។"))
        .arg(QDir::toNativeSeparators(folder), PlainReasons::of(reason));
}

qint64 ScreenRecordingManager::minimumRoomToStart(int bitRate)
{
    // A second of the picture at its planned rate, and the file's header and index.
    return qint64(std::max(bitRate, 0)) / 8 + 64 * 1024;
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

QString ScreenRecordingManager::partialRecordingKeptText(const QString& path)
{
    return L::t(QStringLiteral("남겨 둔 부분 녹화: "), QStringLiteral("Partial recording kept: "),
               QStringLiteral("ផ្នែកនៃការថតដែលបានរក្សាទុក: "))
        + path;
}

QString ScreenRecordingManager::onlyVoiceKeptText(const QString& path)
{
    return L::t(QStringLiteral("음성만 남겨 둠: "), QStringLiteral("Only its voice was kept: "),
               QStringLiteral("មានតែសំឡេងរបស់វាប៉ុណ្ណោះ ដែលត្រូវបានរក្សាទុក: "))
        + path;
}

QString ScreenRecordingManager::streamStoppedText(const QString& description)
{
    return L::t(QStringLiteral("스트림 중단: ") + description, QStringLiteral("Stream stopped: ") + description);
}

QString ScreenRecordingManager::nothingRecordedText()
{
    return L::t(QStringLiteral("화면을 받기 전에 녹화가 멈춰 저장된 것이 없습니다."),
        QStringLiteral("The recording stopped before the screen could be captured. Nothing was saved."));
}

QString ScreenRecordingManager::onlyVoiceRecordedText(const QString& voiceFile)
{
    return L::t(QStringLiteral("화면을 받기 전에 녹화가 멈춰, 음성만 “%1”에 저장되었습니다."),
        QStringLiteral("The recording stopped before the screen could be captured, so only its voice is saved, "
                       "in “%1”."),
        QStringLiteral("ការថតបានឈប់ មុនពេលអាចថតអេក្រង់បាន ដូច្នេះមានតែសំឡេងរបស់វាប៉ុណ្ណោះ ដែលត្រូវបានរក្សាទុក "
                       "ក្នុង “%1”។"))
        .arg(voiceFile);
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
    if (!state_->pause(environment_.clock()))
        return;
    post([this] {
        if (onPauseChange)
            onPauseChange(true);
    });
}

void ScreenRecordingManager::resume()
{
    if (!state_->resume(environment_.clock()))
        return;
    post([this] {
        if (onPauseChange)
            onPauseChange(false);
    });
}

// ---- Clicks and introspection ----

void ScreenRecordingManager::logClickIfRecording(bool isLeft, const QPointF& point)
{
    state_->logClick(isLeft, point, environment_.clock());
}

bool ScreenRecordingManager::hasFirstPicture() const
{
    return state_->hasFirstPicture();
}

std::optional<QString> ScreenRecordingManager::activeRecordingDiagnostics() const
{
    return state_->diagnostics();
}

QList<ClickEvent> ScreenRecordingManager::recordedClicks() const
{
    return state_->clicks();
}

std::optional<QString> ScreenRecordingManager::outputPath() const
{
    return state_->outputPath();
}

std::optional<QString> ScreenRecordingManager::microphoneFilePath() const
{
    return state_->microphonePath();
}

RecordingFrameSource* ScreenRecordingManager::frameSource() const
{
    return sources_->frameSource();
}

AudioCaptureSource* ScreenRecordingManager::systemAudioSource() const
{
    return sources_->systemAudio();
}

AudioCaptureSource* ScreenRecordingManager::microphoneSource() const
{
    return sources_->microphone();
}

void ScreenRecordingManager::drainOutputQueue()
{
    outputQueue_->sync([] {});
}

// ---- Audio opened early ----

void ScreenRecordingManager::prepareAudio(bool captureSystemAudio, const std::optional<QString>& audioDeviceUID)
{
    if (state_->recording.load() || state_->stopping.load())
        return;
    sources_->prepareAudio(captureSystemAudio, audioDeviceUID);
}

void ScreenRecordingManager::cancelPreparedAudio()
{
    if (state_->recording.load())
        return;
    sources_->cancelPreparedAudio();
}

// ---- Start ----

void ScreenRecordingManager::failStart(const QString& description)
{
    refuseStart(startFailedText(description));
}

void ScreenRecordingManager::refuseStart(const QString& message)
{
    const QString path = state_->outputPath().value_or(QString());
    if (const std::shared_ptr<ScreenRecordingSession> session = state_->session())
        settleNote(*session, false);
    outputQueue_->sync([this] { state_->clear(); });
    sources_->stopStream();
    cancelPreparedAudio();
    // Only the empty file that held the name was made; it goes.
    if (!path.isEmpty() && QFileInfo(path).size() == 0)
        QFile::remove(path);
    reportError(message);
}

void ScreenRecordingManager::start(const StartRequest& request)
{
    if (state_->recording.load() || state_->stopping.load())
        return;
    // The recording runs from now: the file's time 0, whenever the first picture comes.
    const double startedAt = environment_.clock();
    if (!environment_.hasCaptureAccess()) {
        reportError(permissionErrorText());
        return;
    }
    state_->handledStreamStop = false;
    const Display& screen = request.screen;
    if (screen.frame.isEmpty()) {
        reportError(displayNotFoundText());
        return;
    }

    leaveFinishing_ = false;
    auto session = std::make_shared<ScreenRecordingSession>();
    session->sessionStartPTS = startedAt;
    session->screen = screen;
    session->cap = request.resolutionCap;
    session->frameRate = request.frameRate;
    state_->begin(session);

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
    const std::optional<ScreenRecordingSources::Microphone> microphone
        = sources_->resolveMicrophone(request.audioDeviceUID);
    {
        QString error;
        if (!sources_->attachMicrophone(microphone, &error)) {
            quorlinLog(QStringLiteral("Quorlin Recording: microphone open failed — %1").arg(error));
            failStart(L::t(QStringLiteral("선택한 마이크를 녹화에 연결할 수 없습니다. input=") + microphone->name,
                QStringLiteral("Cannot attach the selected microphone to recording. input=") + microphone->name));
            return;
        }
    }
    if (microphone) {
        const RecordingPlanner::AudioOutputSettings settings
            = RecordingPlanner::audioOutputSettings(AudioCaptureSource::sampleRate, AudioCaptureSource::channels);
        micPlan = QStringLiteral("mic=%1 micRate=%2 micCh=%3 micSettings=fallback")
                      .arg(QString(microphone->name).replace(QLatin1Char(' '), QLatin1Char('_')))
                      .arg(qRound64(settings.sampleRate))
                      .arg(settings.channels);
    }

    session->diagnostics
        = blankJoined({ QStringLiteral("codec=h264"), QStringLiteral("source=%1x%2").arg(sourceWidth).arg(sourceHeight),
            QStringLiteral("output=%1x%2").arg(plan.width).arg(plan.height), QStringLiteral("fps=%1").arg(fps),
            QStringLiteral("scale=%1").arg(scale, 0, 'f', 3), QStringLiteral("align=16"),
            QStringLiteral("audioLeadDrop=on"), QStringLiteral("sysAudio=%1").arg(request.captureSystemAudio ? 1 : 0),
            QStringLiteral("micMode=file"), micPlan.value_or(QString()),
            QStringLiteral("display=%1").arg(screen.displayID) });

    // A free name, claimed at once: a recording never replaces a file.
    QString error;
    int systemError = 0;
    const QString folder = environment_.captureDirectory();
    const std::optional<QString> path
        = CaptureFileNaming::claimNewFile(folder, recordingFileName(environment_.now()), &error, &systemError);
    if (!path) {
        quorlinLog(
            QStringLiteral("Quorlin Recording: the save folder refused the file folder=%1 — %2").arg(folder, error));
        if (systemError != 0)
            refuseStart(saveFolderRefusedText(folder, SystemFailures::ofErrno(systemError)));
        else
            failStart(error);
        return;
    }
    session->outputPath = *path;
    // A disk without room for the first second of the picture would end the recording before it
    // kept anything: it is refused now, in the same words.
    if (const QStorageInfo disk(folder);
        disk.isValid() && disk.bytesTotal() > 0 && disk.bytesAvailable() < minimumRoomToStart(plan.bitRate)) {
        quorlinLog(QStringLiteral("Quorlin Recording: the save folder has no room folder=%1 free=%2")
                       .arg(folder)
                       .arg(disk.bytesAvailable()));
        refuseStart(saveFolderRefusedText(folder, SystemFailure::diskFull));
        return;
    }
    if (plan.width % 2 || plan.height % 2 || plan.width < 2 || plan.height < 2) {
        failStart(unsupportedVideoSettingsText(session->diagnostics));
        return;
    }

    // System audio: the prepared stream, or one opened now.
    sources_->attachSystemAudio(request.captureSystemAudio);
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
    if (sources_->microphone()) {
        session->microphonePath = RecordingSideFiles::newMicrophonePath(*path);
        QFile::remove(*session->microphonePath);
        session->microphone = AudioFileWriter::create(
            *session->microphonePath, AudioCaptureSource::sampleRate, AudioCaptureSource::channels, 128000);
    }
    // Noted before anything is written: should the process end before the recording is finished,
    // the next start finds it.
    {
        QString noteError;
        session->note = journal_.begin({ *path, session->microphonePath }, &noteError);
        if (!session->note)
            quorlinLog(QStringLiteral("Quorlin Recording: the recording could not be noted — %1").arg(noteError));
    }

    RecordingStreamConfiguration configuration;
    configuration.sourceRect = sourcePixels;
    configuration.outputSize = QSize(plan.width, plan.height);
    configuration.framesPerSecond = fps;
    configuration.showsCursor = true;
    // The queued frames, the one being encoded, the last picture, kept to repeat, and one the
    // encoder was too far behind to take, kept for the next tick.
    configuration.picturesHeld = maximumQueuedFrames + 3;
    QSet<quint32> excluded(request.excludedWindowNumbers.cbegin(), request.excludedWindowNumbers.cend());
    if (request.includeQuorlinUI) {
        configuration.filter.leaveOutOwnWindows = !excluded.isEmpty();
        if (!excluded.isEmpty())
            configuration.filter.onlyLeftOutOwnWindows = excluded;
    } else {
        configuration.filter.leaveOutOwnWindows = true;
        configuration.filter.keepsLessonToolWindows = request.includeLessonToolWindows;
        for (quint32 id : request.includedWindowNumbers) {
            if (!excluded.contains(id))
                configuration.filter.keptOwnWindows.insert(id);
        }
    }

    state_->recording = true;
    if (const auto streamError = sources_->startStream(configuration)) {
        state_->recording = false;
        failStart(streamError->description);
        return;
    }
    outputQueue_->async([this] { output_->openWriter(); });
    post([this] {
        if (onStateChange)
            onStateChange(true);
    });
    // Sound asked for that no server gave is asked for again while the recording runs (and the
    // user is told, after the recording's start).
    post([this] { sources_->recordingStarted(); });
}

// ---- Stop ----

void ScreenRecordingManager::stop()
{
    stopRecording(StopCause { QStringLiteral("user"), std::nullopt, std::nullopt });
}

void ScreenRecordingManager::stopRecording(const StopCause& cause)
{
    const double stoppedAt = state_->pauseStart().value_or(environment_.clock());
    const std::optional<std::shared_ptr<ScreenRecordingSession>> taken = state_->takeToStop(stoppedAt);
    if (!taken)
        return;
    QElapsedTimer waited;
    waited.start();
    closeOnceTicked(*taken, stoppedAt, cause, waited);
}

void ScreenRecordingManager::closeOnceTicked(
    std::shared_ptr<ScreenRecordingSession> session, double stoppedAt, StopCause cause, QElapsedTimer waited)
{
    // Stopped before the stream first looked at the screen (soon after the start on a busy
    // machine): that picture is still to come and becomes the recording, held to the stop.
    const RecordingFrameSource* stream = sources_->frameSource();
    if (session && !state_->streamTicked.load() && stream && stream->isStreaming()
        && waited.elapsed() < qint64(firstPictureWaitSeconds * 1000)) {
        QTimer::singleShot(10, this,
            [this, session, stoppedAt, cause, waited] { closeOnceTicked(session, stoppedAt, cause, waited); });
        return;
    }
    sources_->close();
    sources_->releaseAudio();
    runFinishing([this, session, stoppedAt, cause] {
        outputQueue_->sync([this, session, stoppedAt] {
            if (session)
                output_->holdLastPictureUntil(*session, stoppedAt);
        });
        finishStop(session, cause);
    });
}

void ScreenRecordingManager::finishStop(std::shared_ptr<ScreenRecordingSession> session, const StopCause& cause)
{
    const QString& reason = cause.reason;
    const std::optional<QString>& streamMessage = cause.streamMessage;
    ScreenRecordingFinisher::Closed closed;
    outputQueue_->sync([&] {
        if (!session)
            return;
        closed = ScreenRecordingFinisher::closeWriters(*session);
        std::lock_guard lock(state_->mutex());
        closed.clicks = session->clicks;
    });
    if (closed.nothingRecorded)
        quorlinLog(
            QStringLiteral("Quorlin Recording: stop reason=%1 before the first picture; nothing saved").arg(reason));
    // What cut the recording short: the display that went, or the disk that filled (or went) as
    // the file or its voice was being finished (their whole fragments are kept then).
    const std::optional<RecordingInterruption::Cause> pictureCut
        = closed.finished ? std::nullopt : RecordingInterruption::causeOf(closed.failure);
    const std::optional<RecordingInterruption::Cause> voiceCut
        = closed.microphoneWritten ? RecordingInterruption::causeOf(closed.microphoneFailure) : std::nullopt;
    const std::optional<RecordingInterruption::Cause> interruption = cause.interruption ? cause.interruption
        : pictureCut                                                                    ? pictureCut
                                                                                        : voiceCut;
    if (!closed.finished && closed.writerError)
        quorlinLog(QStringLiteral("Quorlin Recording: the file could not be finished — %1").arg(*closed.writerError));
    const ScreenRecordingFinisher::Finished finished = session
        ? ScreenRecordingFinisher::finishFile(*session, closed, mixOptions())
        : ScreenRecordingFinisher::Finished {};
    mixProgress_ = -1.0;
    if (session)
        settleNote(*session, finished.leftForNextStart);
    if (finished.leftForNextStart) {
        // The quit could not wait: the next start mixes the voice in and tells the user.
        outputQueue_->sync([this] { state_->clear(); });
        post([this] {
            state_->stopping = false;
            if (onStateChange)
                onStateChange(false);
        });
        return;
    }
    const std::optional<QString> finishedPath = finished.file;
    if (finishedPath)
        quorlinLog(QStringLiteral("Quorlin Recording: stop reason=%1 file=%2")
                       .arg(interruption ? RecordingInterruption::rawValue(*interruption) : reason, *finishedPath));
    std::optional<QString> error;
    if (cause.interruption)
        error = RecordingInterruption::message(*cause.interruption, finishedPath, finished.voiceFile);
    else if (interruption)
        error = RecordingInterruption::cutWhileFinishingMessage(
            *interruption, finishedPath, finished.voiceFile, pictureCut.has_value());
    else if (closed.nothingRecorded)
        error = finished.voiceFile ? onlyVoiceRecordedText(*finished.voiceFile) : nothingRecordedText();
    else if (!closed.finished) {
        error = stopErrorText(
            closed.finished, closed.hadWriter, closed.writerError, closed.writerStatus, closed.diagnostics);
        // The writer failed as it finished, not for the disk: what plays of it is kept.
        if (error && finishedPath)
            *error += QLatin1Char('\n') + partialRecordingKeptText(*finishedPath);
        if (error && finished.voiceFile)
            *error += QLatin1Char('\n')
                + (finishedPath ? RecordingInterruption::voiceKeptApartMessage(
                       *finished.voiceFile, finished.voiceFailure == MediaWriteFailure::diskFull)
                                : onlyVoiceKeptText(*finished.voiceFile));
    } else if (finished.voiceFile)
        error = RecordingInterruption::voiceKeptApartMessage(
            *finished.voiceFile, finished.voiceFailure == MediaWriteFailure::diskFull);
    outputQueue_->sync([this] { state_->clear(); });
    post([this, finishedPath, error, streamMessage] {
        state_->stopping = false;
        if (onStateChange)
            onStateChange(false);
        if (finishedPath && onFinished)
            onFinished(*finishedPath);
        if (error && onError)
            onError(*error);
        if (streamMessage && onError)
            onError(*streamMessage);
    });
}

bool ScreenRecordingManager::stopAndWait(double timeoutSeconds)
{
    stop();
    QElapsedTimer timer;
    timer.start();
    while (state_->stopping.load() && timer.elapsed() < qint64(timeoutSeconds * 1000))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // The last reports may still be queued.
    QCoreApplication::processEvents();
    return !state_->stopping.load();
}

void ScreenRecordingManager::streamDidStop(StreamStopReason reason, const QString& description)
{
    if (!state_->recording.load() || state_->handledStreamStop.exchange(true))
        return;
    const bool userInitiated = isUserInitiatedStreamStop(reason, description);
    const QString message = streamStoppedText(description);
    quorlinLog(QStringLiteral("Quorlin Recording: stream stopped — %1").arg(description));
    const QString stopReason = reason == StreamStopReason::user ? QStringLiteral("user")
        : reason == StreamStopReason::system                    ? QStringLiteral("system")
                                                                : QStringLiteral("failed");
    // The part recorded so far ends as any recording does, with its last picture held to the end.
    // The system ends a stream when the recorded display goes: the user is told why it stopped.
    stopRecording(StopCause { stopReason, userInitiated ? std::nullopt : std::optional<QString>(message),
        reason == StreamStopReason::system ? std::optional(RecordingInterruption::Cause::displayGone) : std::nullopt });
}

void ScreenRecordingManager::failRecordingFromOutputQueue(
    const QString& stage, const std::optional<QString>& detail, MediaWriteFailure failure)
{
    const std::optional<std::shared_ptr<ScreenRecordingSession>> taken = state_->takeToStop();
    if (!taken)
        return;
    const std::shared_ptr<ScreenRecordingSession> session = *taken;
    // Here, on the output queue: no sample is handled while the writers close.
    ScreenRecordingFinisher::Closed closed = ScreenRecordingFinisher::closeAfterFailure(*session);
    {
        std::lock_guard lock(state_->mutex());
        closed.clicks = session->clicks;
    }
    const std::optional<QString> diagnostics
        = session->diagnostics.isEmpty() ? std::nullopt : std::optional<QString>(session->diagnostics);
    quorlinLog(QStringLiteral("Quorlin Recording failed [%1]: %2 %3")
                   .arg(stage, diagnostics.value_or(QString()), detail.value_or(QString())));
    // A full or failing disk is told as such, in a plain sentence; a failure of ours keeps its
    // lines for the report.
    const std::optional<RecordingInterruption::Cause> interruption = RecordingInterruption::causeOf(failure);
    state_->clear();
    post([this, session, closed, stage, detail, diagnostics, interruption] {
        sources_->close();
        runFinishing([this, session, closed, stage, detail, diagnostics, interruption] {
            // What was written plays (whole fragments): it stays, and the message names it.
            const ScreenRecordingFinisher::Finished finished
                = ScreenRecordingFinisher::finishFile(*session, closed, mixOptions());
            mixProgress_ = -1.0;
            settleNote(*session, finished.leftForNextStart);
            if (finished.leftForNextStart) {
                post([this] {
                    state_->stopping = false;
                    if (onStateChange)
                        onStateChange(false);
                });
                return;
            }
            const std::optional<QString>& kept = finished.file;
            quorlinLog(QStringLiteral("Quorlin Recording: stop reason=%1 file=%2")
                           .arg(interruption ? RecordingInterruption::rawValue(*interruption) : QStringLiteral("failed"),
                               kept.value_or(QStringLiteral("none"))));
            QString text;
            if (interruption) {
                text = RecordingInterruption::message(*interruption, kept, finished.voiceFile);
            } else {
                text = pipelineErrorText(stage, detail, diagnostics);
                if (kept)
                    text += QLatin1Char('\n') + partialRecordingKeptText(*kept);
                if (finished.voiceFile)
                    text += QLatin1Char('\n')
                        + (kept ? RecordingInterruption::voiceKeptApartMessage(
                               *finished.voiceFile, finished.voiceFailure == MediaWriteFailure::diskFull)
                                : onlyVoiceKeptText(*finished.voiceFile));
            }
            post([this, text] {
                state_->stopping = false;
                if (onStateChange)
                    onStateChange(false);
                if (onError)
                    onError(text);
            });
        });
    });
}
