#include "Lecture/UnfinishedSessionRecovery.h"

#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinLectureKit/Replay/SessionSplitThumbnail.h>
#include <QuorlinLectureKit/Sessions/SessionRecorder.h>
#include <QuorlinLectureKit/Sessions/SessionRecovery.h>
#include <QuorlinLectureKit/Sessions/SessionSplitter.h>

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

UnfinishedSessionRecovery::UnfinishedSessionRecovery(
    std::optional<QString> sessionFolder, std::function<void(const QString&)> showToast, QObject* parent)
    : QObject(parent)
    , sessionFolder_(std::move(sessionFolder))
    , showToast_(std::move(showToast))
{
}

QString UnfinishedSessionRecovery::recoveredMessage(const SessionRecovery::PastLongest& dropped)
{
    const QString recovered = L::t(QStringLiteral("마치지 못한 강의 세션을 복구해 세션 폴더에 저장했습니다."),
        QStringLiteral("An unfinished lecture session was recovered and saved to the session folder."),
        QStringLiteral("វគ្គបង្រៀនដែលមិនទាន់បញ្ចប់ត្រូវបានស្ដារ និងរក្សាទុកក្នុងថតវគ្គ។"));
    return dropped.any() ? recovered + QLatin1Char(' ') + SessionRecovery::pastLongestMessage(dropped) : recovered;
}

void UnfinishedSessionRecovery::start()
{
    if (started_)
        return;
    started_ = true;
    const QStringList journals = SessionRecorder::temporaryAudioFolder().isEmpty()
        ? QStringList()
        : SessionRecovery::unfinishedJournals(SessionRecorder::temporaryAudioFolder());
    quorlinLog(QStringLiteral("Quorlin: session recovery found=%1").arg(journals.size()));
    if (journals.isEmpty() || !sessionFolder_) {
        emit finished();
        return;
    }
    QPointer<UnfinishedSessionRecovery> self(this);
    const QString folder = *sessionFolder_;
    // Each recovered session gets the thumbnail a stop gives it: the deck's first page, drawn
    // here on the GUI thread (decks open through its event loop) while the worker waits.
    const SessionSplitter::ThumbnailProvider onGUIThread
        = SessionSplitter::waitingOn(SessionSplitThumbnail::provider(), this);
    const SessionRecovery::DeckThumbnailMaker thumbnail
        = [onGUIThread](const std::optional<QString>& deck, const QString& output) -> std::optional<QString> {
        return onGUIThread ? onGUIThread({}, deck, output) : std::nullopt;
    };
    QThreadPool::globalInstance()->start([self, journals, folder, thumbnail] {
        for (const QString& journal : journals) {
            SessionRecovery::PastLongest dropped;
            const std::optional<QString> saved = SessionRecovery::recover(journal, folder, thumbnail, &dropped);
            if (!saved)
                continue;
            QMetaObject::invokeMethod(
                qApp,
                [self, path = *saved, dropped] {
                    if (!self)
                        return;
                    if (self->showToast_)
                        self->showToast_(recoveredMessage(dropped));
                    emit self->sessionRecovered(path);
                },
                Qt::QueuedConnection);
        }
        QMetaObject::invokeMethod(
            qApp,
            [self] {
                if (self)
                    emit self->finished();
            },
            Qt::QueuedConnection);
    });
}
