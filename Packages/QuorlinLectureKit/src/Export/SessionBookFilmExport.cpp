#include "Export/SessionBookFilmExport.h"

#include "Export/SessionReplayExports.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

SessionBookFilmExport::SessionBookFilmExport(Hooks hooks, QObject* parent)
    : QObject(parent)
    , hooks_(std::move(hooks))
    , alive_(std::make_shared<bool>(true))
{
}

SessionBookFilmExport::~SessionBookFilmExport()
{
    *alive_ = false;
    // The exporter goes before the model it reads.
    exporter_.reset();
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

void SessionBookFilmExport::start(const QStringList& sessionPaths, const QString& destination,
    const SessionVideoExporter::Config& config, std::function<void(std::optional<QString>)> done)
{
    done_ = std::move(done);
    if (sessionPaths.size() < 2) {
        fail(SessionReplayExports::notEnoughSessionsMessage());
        return;
    }
    const std::weak_ptr<bool> alive = alive_;
    hooks_.mergeAll(sessionPaths, [this, alive, destination, config](std::optional<QString> merged, QString error) {
        if (alive.expired())
            return;
        if (!merged) {
            fail(error);
            return;
        }
        const QString mergedPath = *merged;
        hooks_.loadModel(mergedPath,
            [this, alive, mergedPath, destination, config](std::shared_ptr<SessionVideoExportModelProviding> model) {
                if (alive.expired())
                    return;
                if (!model) {
                    fail(QStringLiteral("Cannot decode session JSON"));
                    return;
                }
                model_ = std::move(model);
                exporter_ = std::make_unique<SessionVideoExporter>(*model_);
                exporter_->onProgress = [this](double value) {
                    if (onProgress)
                        onProgress(value);
                };
                exporter_->exportTo(destination, config,
                    [this, alive, mergedPath](std::optional<SessionVideoExporter::ExportError> error) {
                        if (alive.expired())
                            return;
                        if (error) {
                            // The merged session stays, so the work is not lost.
                            fail(error->description());
                            return;
                        }
                        removeMergedSession(mergedPath);
                        if (done_)
                            done_(std::nullopt);
                    });
            });
    });
}

void SessionBookFilmExport::fail(const QString& error)
{
    if (done_)
        done_(error);
}

void SessionBookFilmExport::removeMergedSession(const QString& mergedPath)
{
    const QFileInfo json(mergedPath);
    const QDir folder = json.absoluteDir();
    const QString stem = json.completeBaseName();
    QFile::remove(mergedPath);
    QFile::remove(folder.filePath(stem + QStringLiteral(".m4a")));
    QFile::remove(folder.filePath(stem + QStringLiteral(".png")));
}
