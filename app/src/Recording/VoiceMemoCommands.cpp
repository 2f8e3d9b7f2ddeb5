#include "Recording/VoiceMemoCommands.h"

#include "Controller/HotkeyCommands.h"
#include "Recording/MicrophoneAccessCheck.h"
#include "Settings/AppSettings.h"

#include <QuorlinCore/Feedback/TransientToast.h>
#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinCore/Storage/CaptureStorage.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QPointer>

VoiceMemoCommands::VoiceMemoCommands(AppSettings& settings, MicrophoneAccessCheck& microphone,
    VoiceMemoRecorder::Environment environment, QObject* parent)
    : QObject(parent)
    , settings_(settings)
    , microphone_(microphone)
    , recorder_(std::make_unique<VoiceMemoRecorder>(std::move(environment)))
{
}

VoiceMemoCommands::~VoiceMemoCommands() = default;

void VoiceMemoCommands::toast(const QString& text)
{
    if (hooks.showToast)
        hooks.showToast(text);
    else
        TransientToast::show(text, HotkeyCommands::toastAccent(), HotkeyCommands::toastDuration);
}

void VoiceMemoCommands::setIdle()
{
    settings_.setIsVoiceRecording(false);
    settings_.setIsVoiceRecordingPaused(false);
    settings_.setVoiceRecordingStartDate(std::nullopt);
}

QString VoiceMemoCommands::defaultVoiceMemoPath() const
{
    const QDateTime now = hooks.now ? hooks.now() : QDateTime::currentDateTime();
    const QString folder
        = hooks.captureDirectory ? hooks.captureDirectory() : CaptureStorage::defaultCaptureDirectory();
    const QString name
        = QStringLiteral("Quorlin Voice ") + now.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH.mm.ss")) + ".m4a";
    return QDir(folder).filePath(name);
}

void VoiceMemoCommands::toggleVoiceRecordingFromPanel()
{
    if (settings_.isVoiceRecording()) {
        recorder_->setGain(settings_.voiceRecordingGain());
        recorder_->stop();
        return;
    }
    if (settings_.isRecording()) {
        toast(L::t(QStringLiteral("화면 녹화 중에는 음성 녹음을 따로 시작할 수 없습니다"),
            QStringLiteral("Voice recording can't start during screen recording.")));
        return;
    }
    if (!settings_.recordingAudioDeviceUID())
        settings_.setRecordingAudioDeviceUID(QStringLiteral("default"));
    QPointer<VoiceMemoCommands> self(this);
    const auto retry = [self] {
        if (self)
            self->toggleVoiceRecordingFromPanel();
    };
    if (!(hooks.ensureMicrophonePermission ? hooks.ensureMicrophonePermission(retry) : microphone_.ensure(retry)))
        return;

    const QString path = defaultVoiceMemoPath();
    const std::optional<QString> device = settings_.recordingAudioDeviceUID();
    recorder_->onFinish = [self](const QString& file, const std::optional<VoiceMemoFailure>& failure) {
        if (self)
            self->finished(file, failure);
    };
    QString error;
    if (recorder_->start(device, path, settings_.voiceRecordingQuality(), settings_.voiceRecordingGain(), &error)) {
        settings_.setIsVoiceRecording(true);
        settings_.setIsVoiceRecordingPaused(false);
        settings_.setVoiceRecordingStartDate(hooks.now ? hooks.now() : QDateTime::currentDateTime());
        toast(L::t(QStringLiteral("음성 녹음 시작"), QStringLiteral("Voice recording started")));
    } else {
        setIdle();
        toast(
            L::t(QStringLiteral("음성 녹음을 시작할 수 없습니다: "), QStringLiteral("Couldn't start voice recording: "))
            + error);
    }
}

void VoiceMemoCommands::togglePauseVoiceRecordingFromPanel()
{
    if (!settings_.isVoiceRecording())
        return;
    if (!settings_.isVoiceRecordingPaused()) {
        recorder_->pause();
        settings_.setIsVoiceRecordingPaused(true);
        quorlinLog(QStringLiteral("Quorlin Voice: paused=1"));
        toast(L::t(QStringLiteral("음성 녹음 일시정지"), QStringLiteral("Voice recording paused")));
    } else {
        recorder_->resume();
        settings_.setIsVoiceRecordingPaused(false);
        quorlinLog(QStringLiteral("Quorlin Voice: paused=0"));
        toast(L::t(QStringLiteral("음성 녹음 재개"), QStringLiteral("Voice recording resumed")));
    }
}

void VoiceMemoCommands::finished(const QString& path, const std::optional<VoiceMemoFailure>& failure)
{
    setIdle();
    if (failure && failure->stage == VoiceMemoFailure::Stage::recording) {
        // Nothing usable was recorded: the partial file goes.
        if (!path.isEmpty())
            QFile::remove(path);
        toast(L::t(QStringLiteral("음성 녹음 저장 실패: "), QStringLiteral("Couldn't save voice recording: "))
            + failure->message);
        return;
    }
    if (path.isEmpty())
        return;
    // A memo whose volume could not be changed is still a good memo: it is kept and opened.
    const QString saved = failure && failure->keptCopy ? *failure->keptCopy : path;
    if (hooks.refreshRecentCapturesNowAndSoon)
        hooks.refreshRecentCapturesNowAndSoon(saved);
    if (failure)
        toast(L::t(QStringLiteral("음성 녹음을 저장했지만 볼륨을 적용하지 못했습니다: "),
                  QStringLiteral("Voice recording saved without the volume change: "))
            + failure->message);
    else
        toast(L::t(QStringLiteral("음성 녹음 저장됨"), QStringLiteral("Voice recording saved")));
    if (hooks.openTrim)
        hooks.openTrim(saved);
}

void VoiceMemoCommands::finishBeforeQuit()
{
    if (!recorder_->isRecording())
        return;
    recorder_->onFinish = {};
    recorder_->finishNow();
    setIdle();
}
