#include "Storage/CaptureStorage.h"

#include "Logging/QuorlinLog.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>

namespace {

QMutex providerMutex;

CaptureStorage::LocationsProvider& currentProvider()
{
    static CaptureStorage::LocationsProvider provider;
    return provider;
}

CaptureStorage::Locations desktopLocations()
{
    // Qt reads XDG_DOWNLOAD_DIR from user-dirs.dirs here.
    return {QStandardPaths::writableLocation(QStandardPaths::DownloadLocation), QDir::homePath()};
}

// Links may point at links; a loop of dangling links stops after this many steps.
constexpr int maxLinkDepth = 40;

QString resolve(const QString& path, int depth)
{
    const QFileInfo info(path);
    if (info.exists())
        return info.canonicalFilePath();
    if (depth >= maxLinkDepth)
        return QDir::cleanPath(info.absoluteFilePath());
    if (info.isSymLink())
        return resolve(info.symLinkTarget(), depth + 1);
    const QString parent = info.absolutePath();
    if (parent == info.absoluteFilePath())  // the root
        return parent;
    const QString resolvedParent = resolve(parent, depth + 1);
    return QDir(resolvedParent).filePath(info.fileName());
}

}  // namespace

QString CaptureStorage::defaultCaptureDirectory()
{
    LocationsProvider provider;
    {
        QMutexLocker lock(&providerMutex);
        provider = currentProvider();
    }
    const Locations locations = provider ? provider() : desktopLocations();

    QString folder = locations.downloads;
    if (folder.isEmpty())
        folder = QDir(locations.home).filePath(QStringLiteral("Downloads"));
    folder = resolveSymbolicLinks(folder);

    if (!QDir().mkpath(folder))
        quorlinLog(QStringLiteral("Quorlin: could not create capture folder path=%1").arg(quorlinQuoted(folder)));
    return folder;
}

void CaptureStorage::setLocationsProvider(LocationsProvider provider)
{
    QMutexLocker lock(&providerMutex);
    currentProvider() = std::move(provider);
}

QString CaptureStorage::resolveSymbolicLinks(const QString& path)
{
    if (path.isEmpty())
        return path;
    return resolve(QDir::cleanPath(QFileInfo(path).absoluteFilePath()), 0);
}
