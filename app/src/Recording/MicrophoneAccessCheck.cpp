#include "Recording/MicrophoneAccessCheck.h"

#include "Settings/AppSettings.h"

#include <QuorlinCore/Defaults/UserDefaults.h>
#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinCore/Modal/QuorlinModalRouter.h>
#include <QuorlinCore/SystemSettings/SystemSettingsLink.h>
#include <QuorlinPlatform/Audio/CaptureDeviceCatalog.h>

MicrophoneAccessCheck::MicrophoneAccessCheck(AppSettings& settings)
    : settings_(settings)
{
}

MicrophoneAccessCheck::Missing MicrophoneAccessCheck::missing(
    const std::optional<QString>& selected, const std::optional<QList<AudioCaptureSource::Device>>& sources)
{
    if (!selected)
        return Missing::nothing;
    if (!sources)
        return Missing::soundServer;
    for (const AudioCaptureSource::Device& source : *sources) {
        if (source.isMonitor)
            continue;
        if (*selected == QLatin1String("default") || source.name == *selected)
            return Missing::nothing;
    }
    return Missing::microphone;
}

QuorlinAlert MicrophoneAccessCheck::alertFor(Missing missing)
{
    QuorlinAlert alert;
    alert.style = QuorlinAlert::Style::warning;
    alert.title = L::t(QStringLiteral("마이크를 사용할 수 없습니다"), QStringLiteral("Microphone not available"));
    const QString offHint = L::t(QStringLiteral(" 마이크가 필요 없으면 녹화 옵션에서 입력을 끄면 됩니다."),
        QStringLiteral(" If you do not need mic audio, turn the input off in Recording Options."));
    if (missing == Missing::soundServer)
        alert.text = L::t(QStringLiteral("소리 서버(PulseAudio 또는 PipeWire)가 응답하지 않습니다. 소리 서버를 시작한 뒤 다시 "
                                         "시도해주세요."),
                         QStringLiteral("No sound server (PulseAudio or PipeWire) is answering. Start it, then try again."))
            + offHint;
    else
        alert.text = L::t(QStringLiteral("선택한 마이크가 연결되어 있지 않습니다. 마이크를 연결하거나 다른 입력을 고른 뒤 다시 "
                                         "시도해주세요."),
                         QStringLiteral("The chosen microphone is not connected. Connect it or choose another input, "
                                        "then try again."))
            + offHint;
    alert.buttons = { L::t(QStringLiteral("설정 열기"), QStringLiteral("Open Settings")),
        L::t(QStringLiteral("마이크 끄기"), QStringLiteral("Turn Mic Off")), L::t(QStringLiteral("취소"), QStringLiteral("Cancel")) };
    return alert;
}

bool MicrophoneAccessCheck::ensure(const std::function<void()>&)
{
    const std::optional<QString> selected = settings_.recordingAudioDeviceUID();
    if (!selected)
        return true;
    if (!hooks.sources) {
        // A sound server started (or restarted) since the last look is found now, also by the
        // lists the recording takes its microphone from.
        CaptureDeviceCatalog::shared().reconnectAudioIfLost();
    }
    const auto sources = hooks.sources ? hooks.sources() : AudioCaptureSource::devices();
    UserDefaults::standard().setValue(QString::fromLatin1(requestAttemptedKey), true);
    const Missing what = missing(selected, sources);
    if (what == Missing::nothing)
        return true;
    quorlinLog(QStringLiteral("Quorlin: microphone unavailable uid=%1 reason=%2")
                   .arg(*selected, what == Missing::soundServer ? QStringLiteral("no sound server") : QStringLiteral("not connected")));
    const int response = hooks.runAlert ? hooks.runAlert(alertFor(what)) : QuorlinModalRouter::alert(alertFor(what));
    quorlinLog(QStringLiteral("Quorlin: microphone alert answer=%1")
                   .arg(response == QuorlinAlert::firstButtonReturn       ? QStringLiteral("settings")
                           : response == QuorlinAlert::secondButtonReturn ? QStringLiteral("mic off")
                                                                          : QStringLiteral("cancel")));
    if (response == QuorlinAlert::firstButtonReturn) {
        if (hooks.openSettings)
            hooks.openSettings();
        else
            SystemSettingsLink::microphone();
    } else if (response == QuorlinAlert::secondButtonReturn) {
        settings_.setRecordingAudioDeviceUID(std::nullopt);
    }
    return false;
}
