#include "Storage/CaptureFileNaming.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

} // namespace

QString CaptureFileNaming::numberedName(const QString& fileName, int n)
{
    if (n <= 1)
        return fileName;
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? fileName.left(dot) : fileName;
    const QString suffix = dot > 0 ? fileName.mid(dot) : QString();
    return QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix);
}

bool CaptureFileNaming::isPlainName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

std::optional<QString> CaptureFileNaming::createNewFile(
    const QString& folder, const QString& fileName, QFile& file, QString* error)
{
    if (!isPlainName(fileName)) {
        setError(error, QStringLiteral("not a plain file name: %1").arg(fileName));
        return std::nullopt;
    }
    const QDir dir(folder);
    for (int n = 1; n <= maximumAttempts; ++n) {
        const QString path = dir.absoluteFilePath(numberedName(fileName, n));
        if (QFileInfo(path).absolutePath() != dir.absolutePath()) {
            setError(error, QStringLiteral("file name leaves the folder: %1").arg(fileName));
            return std::nullopt;
        }
        file.setFileName(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // Taken (a file, a folder or a link of that name): try the next number.
            if (QFileInfo(path).exists() || QFileInfo(path).isSymLink())
                continue;
            setError(error, file.errorString());
            return std::nullopt;
        }
        return path;
    }
    setError(error, QStringLiteral("no free file name for %1").arg(fileName));
    return std::nullopt;
}

std::optional<QString> CaptureFileNaming::claimNewFile(const QString& folder, const QString& fileName, QString* error)
{
    QFile file;
    std::optional<QString> path = createNewFile(folder, fileName, file, error);
    file.close();
    return path;
}
