#include "Replay/ReplayFilesNotice.h"

#include "Replay/ReplayStyle.h"
#include "Replay/SessionReplayModel.h"

#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/ViewKit/WrappedTextLabel.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QStringList>
#include <QToolButton>

ReplayFilesNotice::ReplayFilesNotice(SessionReplayModel& model, QWidget* parent)
    : QFrame(parent)
    , model_(model)
{
    setObjectName(QStringLiteral("replayFilesNotice"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#replayFilesNotice { background: %1; border-bottom: 1px solid %2; }")
                      .arg(ReplayStyle::css(QColor(255, 149, 0, 38)), ReplayStyle::css(QColor(255, 149, 0, 77))));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 6, 8, 6);
    row->setSpacing(8);
    row->addWidget(ReplayStyle::symbolLabel(QStringLiteral("exclamationmark.triangle"), 11, QColor(255, 149, 0), this),
        0, Qt::AlignVCenter);
    text_ = new WrappedTextLabel(this);
    text_->setObjectName(QStringLiteral("replayFilesNoticeText"));
    text_->setFont(ReplayStyle::font(11));
    row->addWidget(text_, 1, Qt::AlignVCenter);
    close_ = new QToolButton(this);
    close_->setObjectName(QStringLiteral("replayFilesNoticeClose"));
    close_->setAutoRaise(true);
    close_->setText(L::t(QStringLiteral("닫기"), QStringLiteral("Close"), QStringLiteral("បិទ")));
    close_->setFont(ReplayStyle::font(11, QFont::DemiBold));
    close_->setStyleSheet(QStringLiteral("color: white;"));
    connect(close_, &QToolButton::clicked, this, &QWidget::hide);
    row->addWidget(close_, 0, Qt::AlignVCenter);
    connect(&model_, &SessionReplayModel::refusedSidecarsChanged, this, &ReplayFilesNotice::follow);
    hide();
}

QString ReplayFilesNotice::message(const QList<SessionFiles::RefusedSidecar>& refused)
{
    QStringList names;
    for (const SessionFiles::RefusedSidecar& each : refused)
        names.append(QStringLiteral("“%1”").arg(each.name));
    return L::t(QStringLiteral("이 세션에 적힌 파일 중 이 세션의 파일이 아닌 것은 쓰지 않습니다: %1."),
        QStringLiteral("Files this session names that are not its own are left out: %1."),
        QStringLiteral("ឯកសារដែលវគ្គនេះដាក់ឈ្មោះ តែមិនមែនជារបស់វា ត្រូវបានទុកចោល៖ %1។"))
        .arg(names.join(QStringLiteral(", ")));
}

void ReplayFilesNotice::follow()
{
    const QList<SessionFiles::RefusedSidecar>& refused = model_.refusedSidecars();
    if (!refused.isEmpty())
        text_->setText(message(refused));
    setVisible(!refused.isEmpty());
}
