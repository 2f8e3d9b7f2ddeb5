#include "Library/SessionLibraryCSV.h"

#include <QuorlinLectureKit/Sessions/LectureSession.h>

#include <QSaveFile>

namespace SessionLibraryCSV {

std::optional<SessionLibraryCSVRow> row(const QString& jsonPath, SessionLibraryCSVRow listed)
{
    const std::optional<LectureSession> session = LectureSession::load(jsonPath);
    if (!session)
        return std::nullopt;
    listed.counts = SessionActivityAnalyzer::eventStatistics(*session);
    return listed;
}

QString field(const QString& value)
{
    const bool needsQuotes = value.contains(QLatin1Char(',')) || value.contains(QLatin1Char('"'))
        || value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r'));
    if (!needsQuotes)
        return value;
    QString quoted = value;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString textCell(const QString& value)
{
    static const QString formulaStarts = QStringLiteral("=+-@");
    if (!value.isEmpty() && formulaStarts.contains(value.front()))
        return field(QLatin1Char('\'') + value);
    return field(value);
}

QString line(const SessionLibraryCSVRow& row)
{
    QString title = row.customTitle.value_or(row.sourceName.value_or(QString()));
    title.replace(QLatin1Char(','), QLatin1Char(';'));
    QString source = row.sourceName.value_or(QString());
    source.replace(QLatin1Char(','), QLatin1Char(';'));
    const QStringList fields {
        textCell(row.fileName),
        textCell(title),
        textCell(source),
        row.startedAt.toUTC().toString(Qt::ISODate),
        QString::asprintf("%.2f", row.duration),
        QString::number(row.counts.slideChanges),
        QString::number(row.counts.drawings),
        QString::number(row.counts.bookmarks),
        row.hasAudio ? QStringLiteral("true") : QStringLiteral("false"),
        textCell(row.tags.join(QLatin1Char('|'))),
    };
    return fields.join(QLatin1Char(','));
}

QString text(const QList<SessionLibraryCSVRow>& rows)
{
    QStringList lines { QString::fromLatin1(header) };
    for (const SessionLibraryCSVRow& row : rows)
        lines.append(line(row));
    return lines.join(QLatin1Char('\n'));
}

bool write(const QList<SessionLibraryCSVRow>& rows, const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = text(rows).toUtf8();
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace SessionLibraryCSV
