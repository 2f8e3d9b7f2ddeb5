#include "Replay/ReplaySoundNotice.h"

#include "Replay/ReplayStyle.h"
#include "Replay/SessionReplayModel.h"

#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/ViewKit/WrappedTextLabel.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

ReplaySoundNotice::ReplaySoundNotice(SessionReplayModel& model, QWidget* parent)
    : QFrame(parent)
    , model_(model)
{
    setObjectName(QStringLiteral("replaySoundNotice"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#replaySoundNotice { background: %1; border-bottom: 1px solid %2; }")
                      .arg(ReplayStyle::css(QColor(255, 149, 0, 38)), ReplayStyle::css(QColor(255, 149, 0, 77))));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 6, 8, 6);
    row->setSpacing(8);
    row->addWidget(ReplayStyle::symbolLabel(QStringLiteral("speaker.slash.fill"), 11, QColor(255, 149, 0), this), 0,
        Qt::AlignVCenter);
    text_ = new WrappedTextLabel(this);
    text_->setObjectName(QStringLiteral("replaySoundNoticeText"));
    text_->setFont(ReplayStyle::font(11));
    row->addWidget(text_, 1, Qt::AlignVCenter);
    close_ = new QToolButton(this);
    close_->setObjectName(QStringLiteral("replaySoundNoticeClose"));
    close_->setAutoRaise(true);
    close_->setText(L::t(QStringLiteral("닫기"), QStringLiteral("Close"), QStringLiteral("បិទ")));
    close_->setFont(ReplayStyle::font(11, QFont::DemiBold));
    close_->setStyleSheet(QStringLiteral("color: white;"));
    connect(close_, &QToolButton::clicked, this, &QWidget::hide);
    row->addWidget(close_, 0, Qt::AlignVCenter);
    connect(&model_, &SessionReplayModel::silentReasonChanged, this, &ReplaySoundNotice::follow);
    hide();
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
    if (reason)
        text_->setText(message(*reason));
    setVisible(reason.has_value());
}
