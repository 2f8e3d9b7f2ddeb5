#pragma once

#include <QuorlinLectureKit/Sessions/SessionFiles.h>

#include "Replay/ReplayNoticeRow.h"

#include <QList>
#include <QString>

class SessionReplayModel;

// The replay window's word that the loaded session names files that are not its own (another
// session's JSON or side file, a path, a name of the wrong kind), which it therefore goes without:
// a row under the tool bar, shown when such a session is opened, until the teacher closes it or
// another session is loaded.
class ReplayFilesNotice : public ReplayNoticeRow {
    Q_OBJECT
public:
    ReplayFilesNotice(SessionReplayModel& model, QWidget* parent);

    // One sentence in the interface language naming the refused names.
    static QString message(const QList<SessionFiles::RefusedSidecar>& refused);

private:
    void follow();

    SessionReplayModel& model_;
};
