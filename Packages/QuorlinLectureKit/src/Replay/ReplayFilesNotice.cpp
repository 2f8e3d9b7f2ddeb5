#include "Replay/ReplayFilesNotice.h"

#include "Replay/SessionReplayModel.h"

#include <QuorlinCore/Localization/L.h>

#include <QStringList>

ReplayFilesNotice::ReplayFilesNotice(SessionReplayModel& model, QWidget* parent)
    : ReplayNoticeRow(QStringLiteral("replayFilesNotice"), QStringLiteral("exclamationmark.triangle"), parent)
    , model_(model)
{
    connect(&model_, &SessionReplayModel::refusedSidecarsChanged, this, &ReplayFilesNotice::follow);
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
    tell(refused.isEmpty() ? QString() : message(refused));
}
