#include "Sessions/LectureSessionFileNames.h"

#include <QDir>
#include <QFileInfo>

namespace LectureSessionFileNames {

QString sessionStem(const QDateTime& date, const std::optional<QString>& suffix)
{
    QString stem = QStringLiteral("session-")
        + date.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'")).replace(QLatin1Char(':'), QLatin1Char('-'));
    if (suffix && !suffix->isEmpty())
        stem += QLatin1Char('-') + *suffix;
    return stem;
}

QString sidecarPath(const QString& folder, const QString& stem, const QString& extension)
{
    return QDir(folder).filePath(stem + QLatin1Char('.') + extension);
}

QString sessionPath(const QString& folder, const QString& stem)
{
    return sidecarPath(folder, stem, QStringLiteral("json"));
}

QString audioPath(const QString& folder, const QString& stem)
{
    return sidecarPath(folder, stem, QStringLiteral("m4a"));
}

QString thumbnailPath(const QString& folder, const QString& stem)
{
    return sidecarPath(folder, stem, QStringLiteral("png"));
}

QString transcriptPath(const QString& folder, const QString& stem)
{
    return sidecarPath(folder, stem + QStringLiteral(".transcript"), QStringLiteral("json"));
}

QString transcriptPath(const QString& sessionJSONPath)
{
    const QFileInfo info(sessionJSONPath);
    QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        name.truncate(dot);
    return transcriptPath(info.dir().path(), name);
}

} // namespace LectureSessionFileNames
