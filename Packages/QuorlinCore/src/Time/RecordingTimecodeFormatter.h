#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// The running time of a recording: "mm:ss" below an hour, "h:mm:ss" from an hour on.
class RecordingTimecodeFormatter {
public:
    RecordingTimecodeFormatter() = delete;

    // A negative count reads as 0 ("00:00"); 3725 reads "1:02:05".
    static QString string(qint64 elapsedSeconds);
    // The whole seconds from the start to now (truncated toward zero); "00:00" without a start
    // (an invalid date counts as none) and for a start after now.
    static QString string(const std::optional<QDateTime>& startDate, const QDateTime& now);
};
