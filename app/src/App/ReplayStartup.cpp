#include "App/ReplayStartup.h"

#include "App/ApplicationShell.h"
#include "Lecture/UnfinishedSessionRecovery.h"
#include "Lecture/WindowCommands.h"
#include "Settings/AppSettings.h"

#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinCore/Storage/ScratchFile.h>
#include <QuorlinLectureKit/Export/SessionBookFilmExport.h>
#include <QuorlinLectureKit/Export/SessionVideoExporter.h>
#include <QuorlinLectureKit/Replay/SessionReplayView.h>
#include <QuorlinLectureKit/Replay/SessionReplayWindow.h>
#include <QuorlinLectureKit/Sessions/SessionAudioSplice.h>

#include <QThreadPool>
#include <QUrl>

ReplayStartup::ReplayStartup(AppSettings& settings, ApplicationShell& shell, QObject* parent)
    : QObject(parent)
    , settings_(settings)
    , windowCommands_(std::make_unique<WindowCommands>(settings, settings, shell))
{
}

ReplayStartup::~ReplayStartup() = default;

void ReplayStartup::recoverUnfinishedSessions()
{
    const std::optional<QUrl> sessionFolder = settings_.sessionStorageURL();
    removeAbandonedScratch(sessionFolder ? std::optional(sessionFolder->toLocalFile()) : std::nullopt);
    (new UnfinishedSessionRecovery(
         sessionFolder ? std::optional(sessionFolder->toLocalFile()) : std::nullopt,
         [](const QString& text) { ApplicationShell::showToast(text); }, this))
        ->start();
}

void ReplayStartup::removeAbandonedScratch(const std::optional<QString>& sessionFolder)
{
    // A folder on a server that went away could hold the listing: never on the interface thread.
    QThreadPool::globalInstance()->start([sessionFolder] {
        if (sessionFolder)
            ScratchFile::removeAbandoned(
                *sessionFolder, { QString::fromLatin1(SessionAudioSplice::scratchNamePattern) });
        if (const std::optional<QString> films = SessionVideoExporter::temporaryFolder()) {
            ScratchFile::removeAbandoned(*films,
                { QString::fromLatin1(SessionAudioSplice::scratchNamePattern),
                    QString::fromLatin1(SessionBookFilmExport::scratchNamePattern),
                    QString::fromLatin1(SessionVideoExporter::scratchNamePattern) });
        }
    });
}

void ReplayStartup::finishBeforeQuit()
{
    SessionReplayWindow* window = windowCommands_->sessionReplayWindow();
    if (!window)
        return;
    const bool ended = window->view().stopBackgroundWork(quitBudget);
    quorlinLog(QStringLiteral("Quorlin: replay work stopped before quit ended=%1").arg(ended ? "yes" : "no"));
}
