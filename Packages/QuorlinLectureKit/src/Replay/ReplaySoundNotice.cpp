#include "Replay/ReplaySoundNotice.h"

#include "Replay/SessionReplayModel.h"

#include <QuorlinCore/Localization/L.h>

ReplaySoundNotice::ReplaySoundNotice(SessionReplayModel& model, QWidget* parent)
    : ReplayNoticeRow(QStringLiteral("replaySoundNotice"), QStringLiteral("speaker.slash.fill"), parent)
    , model_(model)
{
    connect(&model_, &SessionReplayModel::silentReasonChanged, this, &ReplaySoundNotice::follow);
}

QString ReplaySoundNotice::message(MediaPlaybackEngine::SoundFailure failure)
{
    switch (failure) {
    case MediaPlaybackEngine::SoundFailure::noOutput:
        return L::t(QStringLiteral("소리 없이 재생합니다: 소리를 낼 출력 장치(사운드 서버)가 응답하지 않아요."),
            QStringLiteral("Playing without sound: no sound output (sound server) answers."),
            QStringLiteral("កំពុងចាក់ដោយគ្មានសំឡេង៖ គ្មានឧបករណ៍បញ្ចេញសំឡេង (ម៉ាស៊ីនមេសំឡេង) ឆ្លើយតបទេ។"));
    case MediaPlaybackEngine::SoundFailure::unreadable:
        break;
    }
    return L::t(QStringLiteral("소리 없이 재생합니다: 이 세션의 오디오 파일을 읽을 수 없어요."),
        QStringLiteral("Playing without sound: this session's audio file cannot be read."),
        QStringLiteral("កំពុងចាក់ដោយគ្មានសំឡេង៖ មិនអាចអានឯកសារសំឡេងរបស់វគ្គនេះបានទេ។"));
}

void ReplaySoundNotice::follow()
{
    const std::optional<MediaPlaybackEngine::SoundFailure> reason = model_.silentReason();
    tell(reason ? message(*reason) : QString());
}
