#include "Settings/SessionStorageLocation.h"

#include <QDir>
#include <QFileInfo>

const QString SessionStorageLocation::defaultFolderName = QStringLiteral("Quorlin Sessions");
const QStringList SessionStorageLocation::legacyFolderNames
    = { QStringLiteral("Tovan Sessions"), QStringLiteral("Vostik Sessions") };
const QString SessionStorageLocation::bookmarkKey = QStringLiteral("sessionStorageBookmark");

namespace {

bool isSpaceOrTab(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

// Something (a file, a folder, even a dangling link) is at the path.
bool somethingAt(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

QString expandingTilde(const QString& path)
{
    if (path == QLatin1String("~"))
        return QDir::homePath();
    if (path.startsWith(QLatin1String("~/")))
        return QDir::homePath() + path.mid(1);
    return path;
}

} // namespace

QString SessionStorageLocation::trimmedPath(const QString& path)
{
    qsizetype begin = 0;
    qsizetype end = path.size();
    while (begin < end && isSpaceOrTab(path.at(begin)))
        ++begin;
    while (end > begin && isSpaceOrTab(path.at(end - 1)))
        --end;
    return path.mid(begin, end - begin);
}

std::optional<QUrl> SessionStorageLocation::resolve(const QString& rawPath, const QString& documentsFolder)
{
    const QString chosen = trimmedPath(rawPath);
    if (!chosen.isEmpty())
        return QUrl::fromLocalFile(QFileInfo(expandingTilde(chosen)).absoluteFilePath());

    if (documentsFolder.isEmpty())
        return std::nullopt;
    const QDir documents(documentsFolder);
    const QString target = documents.filePath(defaultFolderName);
    for (const QString& name : legacyFolderNames) {
        const QString legacy = documents.filePath(name);
        if (somethingAt(legacy) && !somethingAt(target))
            QDir().rename(legacy, target); // a failed move leaves the former folder where it is
    }
    QDir().mkpath(target);
    return QUrl::fromLocalFile(target);
}
