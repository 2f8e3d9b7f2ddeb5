#include "Export/SessionBookFilmExport.h"

#include "Export/SessionBookFilmModel.h"
#include "Export/SessionReplayExports.h"
#include "Sessions/SessionAudioSplice.h"
#include "Sessions/SessionMerger.h"

#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Localization/PlainReasons.h>
#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinCore/Storage/ScratchFile.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPointer>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <thread>

SessionBookFilmExport::SessionBookFilmExport(Hooks hooks, QObject* parent)
    : QObject(parent)
    , hooks_(std::move(hooks))
    , alive_(std::make_shared<bool>(true))
{
}

SessionBookFilmExport::~SessionBookFilmExport()
{
    *alive_ = false;
    // A join under way stops within a block of sound and its file goes with it (see joinAudio);
    // the exporter goes before the model it reads.
    joinCancelled_->store(true);
    exporter_.reset();
    removeJoinedAudio();
}

bool SessionBookFilmExport::stopAndWait(std::chrono::milliseconds budget)
{
    const auto deadline = std::chrono::steady_clock::now() + budget;
    joinCancelled_->store(true);
    bool ended = true;
    if (exporter_)
        ended = exporter_->stopAndWait(budget);
    while (joining_.isValid() && !joining_.isFinished() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return ended && (!joining_.isValid() || joining_.isFinished());
}

QStringList SessionBookFilmExport::existingSessionPaths(const QString& sessionFolder, const QStringList& sessionFiles)
{
    QStringList paths;
    const QDir folder(sessionFolder);
    for (const QString& name : sessionFiles) {
        // Books hold plain file names; anything with a path in it is not one of the folder's files.
        if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".")
            || name == QLatin1String(".."))
            continue;
        const QString path = folder.filePath(name);
        if (QFileInfo(path).isFile())
            paths.append(path);
    }
    return paths;
}

QString SessionBookFilmExport::proposedFileName(const QString& bookDisplayTitle)
{
    QString name = bookDisplayTitle;
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    return name + QStringLiteral(".mp4");
}

struct SessionBookFilmExport::FilmParts {
    QStringList paths;
    QString destination;
    SessionVideoExporter::Config config;
    QList<std::shared_ptr<SessionVideoExportModelProviding>> models;
};

void SessionBookFilmExport::start(const QStringList& sessionPaths, const QString& destination,
    const SessionVideoExporter::Config& config, std::function<void(std::optional<QString>)> done)
{
    done_ = std::move(done);
    if (sessionPaths.size() < 2) {
        fail(SessionReplayExports::notEnoughSessionsMessage());
        return;
    }
    if (sessionPaths.size() > SessionBookFilmModel::maximumParts) {
        const QString most = QString::number(SessionBookFilmModel::maximumParts);
        fail(L::t(QStringLiteral("동영상 하나에는 세션을 %1개까지만 이어 붙일 수 있습니다.").arg(most),
            QStringLiteral("A film can join at most %1 sessions.").arg(most),
            QStringLiteral("ខ្សែភាពយន្តមួយអាចភ្ជាប់សម័យបានយ៉ាងច្រើន %1។").arg(most)));
        return;
    }
    auto parts = std::make_shared<FilmParts>();
    parts->paths = sessionPaths;
    parts->destination = destination;
    parts->config = config;
    loadNext(parts);
}

void SessionBookFilmExport::loadNext(std::shared_ptr<FilmParts> parts)
{
    if (parts->models.size() == parts->paths.size()) {
        joinAudio(parts);
        return;
    }
    // One session at a time: each deck opens (a converter may run for it) before the next begins.
    const std::weak_ptr<bool> alive = alive_;
    if (!hooks_.loadModel) {
        fail(unreadableSessionText(parts->paths[parts->models.size()]));
        return;
    }
    hooks_.loadModel(parts->paths[parts->models.size()],
        [this, alive, parts](std::shared_ptr<SessionVideoExportModelProviding> model) {
            if (alive.expired())
                return;
            if (!model) {
                fail(unreadableSessionText(parts->paths[parts->models.size()]));
                return;
            }
            parts->models.append(std::move(model));
            loadNext(parts);
        });
}

void SessionBookFilmExport::joinAudio(std::shared_ptr<FilmParts> parts)
{
    model_ = std::make_shared<SessionBookFilmModel>(parts->models);
    const QList<SessionBookFilmModel::AudioPlacement> placements = model_->audioPlacements();
    if (placements.isEmpty()) {
        render(parts, std::nullopt);
        return;
    }
    QString folderError;
    const std::optional<QString> folder = SessionVideoExporter::temporaryFolder(&folderError);
    if (!folder) {
        quorlinLog(QStringLiteral("Quorlin: book film export failed detail=%1").arg(folderError));
        fail(SessionVideoExporter::ExportError { SessionVideoExporter::ExportError::Kind::writerSetup,
            PlainReasons::of(SystemFailure::noPermission) }
                .description());
        return;
    }
    const QString audioPath = QDir(*folder).filePath(
        QStringLiteral("quorlin-book-%1.m4a").arg(QUuid::createUuid().toString(QUuid::WithoutBraces)));
    // Each part's audio from its place up to where the next part's audio begins (a recording that
    // ran longer than its events would run over the next lecture), the last one up to the film's
    // end: no file costs more than the time it stands for on the film.
    QList<SessionAudioSplice::Run> runs;
    for (qsizetype k = 0; k < placements.size(); ++k) {
        SessionAudioSplice::Run run;
        run.path = placements[k].path;
        run.at = placements[k].at;
        const double end = k + 1 < placements.size() ? placements[k + 1].at : model_->duration();
        run.sourceUntil = std::max(0.0, end - run.at);
        runs.append(run);
    }
    const std::weak_ptr<bool> alive = alive_;
    auto* watcher = new QFutureWatcher<SessionAudioSplice::Outcome>(this);
    connect(watcher, &QFutureWatcher<SessionAudioSplice::Outcome>::finished, this, [this, alive, watcher, parts] {
        watcher->deleteLater();
        if (alive.expired())
            return;
        // Taken out of the future, so that the file is this object's alone (and goes with it).
        SessionAudioSplice::Outcome outcome = watcher->future().takeResult();
        if (outcome.cancelled)
            return;
        if (outcome.error) {
            quorlinLog(QStringLiteral("Quorlin: book film audio merge failed detail=%1").arg(*outcome.error));
            fail(joinFailureText(outcome));
            return;
        }
        joinedAudio_ = outcome.file;
        render(parts, joinedAudio_ ? std::optional(joinedAudio_->path()) : std::nullopt);
    });
    // The join reads the flag after every block of sound; a join stopped (or whose film went
    // meanwhile) removes its file itself, so none is left whenever the stop comes.
    const std::shared_ptr<std::atomic<bool>> cancelled = joinCancelled_;
    joining_ = QtConcurrent::run([runs, audioPath, cancelled] {
        SessionAudioSplice::Control control;
        control.cancelled = cancelled.get();
        SessionAudioSplice::Outcome outcome = SessionAudioSplice::write(
            runs, audioPath, SessionMerger::sampleRate, SessionMerger::channels, SessionMerger::bitRate, control);
        if (cancelled->load()) {
            outcome.file.reset();
            outcome.cancelled = true;
        }
        return outcome;
    });
    watcher->setFuture(joining_);
}

QString SessionBookFilmExport::joinFailureText(const SessionAudioSplice::Outcome& outcome)
{
    const QString why = PlainReasons::of(outcome.failure);
    if (outcome.unreadableSource) {
        return L::t(QStringLiteral("소리 파일 \u201C%1\u201D을(를) 읽지 못해 세션들의 소리를 합치지 못했습니다: %2."),
            QStringLiteral("The sessions' sound could not be joined: the sound file \u201C%1\u201D could not be read "
                           "because %2."),
            QStringLiteral("មិនអាចភ្ជាប់សំឡេងនៃសម័យបានទេ ព្រោះមិនអាចអានឯកសារសំឡេង \u201C%1\u201D បាន៖ %2។"))
            .arg(QFileInfo(*outcome.unreadableSource).fileName(), why);
    }
    return L::t(QStringLiteral("세션들의 소리를 합치지 못했습니다: %1."),
        QStringLiteral("The sessions' sound could not be joined: %1."), QStringLiteral("មិនអាចភ្ជាប់សំឡេងនៃសម័យបានទេ៖ %1។"))
        .arg(why);
}

void SessionBookFilmExport::render(std::shared_ptr<FilmParts> parts, std::optional<QString> joinedAudio)
{
    model_->setJoinedAudio(std::move(joinedAudio));
    // The parts' models now live in the film's model only.
    parts->models.clear();
    exporter_ = std::make_unique<SessionVideoExporter>(*model_);
    exporter_->onProgress = [this](double value) {
        if (onProgress)
            onProgress(value);
    };
    const std::weak_ptr<bool> alive = alive_;
    exporter_->exportTo(
        parts->destination, parts->config, [this, alive](std::optional<SessionVideoExporter::ExportError> error) {
            if (alive.expired())
                return;
            removeJoinedAudio();
            // A film stopped (stopAndWait) reports nothing, as a stopped join does not.
            if (error && error->kind == SessionVideoExporter::ExportError::Kind::cancelled)
                return;
            if (error) {
                fail(error->description());
                return;
            }
            if (done_)
                done_(std::nullopt);
        });
}

QString SessionBookFilmExport::unreadableSessionText(const QString& path)
{
    return L::t(QStringLiteral("\u201C%1\u201D 세션을 읽을 수 없습니다."), QStringLiteral("The session \u201C%1\u201D could not be read."),
        QStringLiteral("មិនអាចអានសម័យ \u201C%1\u201D បានទេ។"))
        .arg(QFileInfo(path).fileName());
}

void SessionBookFilmExport::fail(const QString& error)
{
    removeJoinedAudio();
    if (done_)
        done_(error);
}

void SessionBookFilmExport::removeJoinedAudio()
{
    // The last owner of the scratch file removes it.
    joinedAudio_.reset();
}
