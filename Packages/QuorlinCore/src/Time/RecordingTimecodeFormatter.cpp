#include "Time/RecordingTimecodeFormatter.h"

QString RecordingTimecodeFormatter::string(qint64 elapsedSeconds)
{
    const qint64 total = elapsedSeconds < 0 ? 0 : elapsedSeconds;
    const qint64 hours = total / 3600;
    const qint64 minutes = (total % 3600) / 60;
    const qint64 seconds = total % 60;
    const QChar zero(u'0');
    if (hours == 0)
        return QStringLiteral("%1:%2").arg(minutes, 2, 10, zero).arg(seconds, 2, 10, zero);
    return QStringLiteral("%1:%2:%3").arg(hours).arg(minutes, 2, 10, zero).arg(seconds, 2, 10, zero);
}

QString RecordingTimecodeFormatter::string(const std::optional<QDateTime>& startDate, const QDateTime& now)
{
    if (!startDate || !startDate->isValid())
        return QStringLiteral("00:00");
    // Integer division truncates toward zero: 90.9 s → 90, -0.5 s → 0.
    return string(startDate->msecsTo(now) / 1000);
}
