#include "CapturePanel/RecentDateText.h"

#include <QuorlinCore/Localization/AppLanguage.h>

#include <unicode/locid.h>
#include <unicode/reldatefmt.h>
#include <unicode/unistr.h>

#include <cmath>

namespace RecentDateText {

QString relative(const QDateTime& date, const QDateTime& now, const QString& languageCode)
{
    // Seconds into the past (negative for a date still to come).
    const double seconds = double(date.msecsTo(now)) / 1000.0;
    const double magnitude = std::fabs(seconds);
    struct Unit {
        double seconds;
        URelativeDateTimeUnit unit;
    };
    static constexpr Unit units[] = {
        { 365.0 * 86400, UDAT_REL_UNIT_YEAR },
        { 30.0 * 86400, UDAT_REL_UNIT_MONTH },
        { 7.0 * 86400, UDAT_REL_UNIT_WEEK },
        { 86400, UDAT_REL_UNIT_DAY },
        { 3600, UDAT_REL_UNIT_HOUR },
        { 60, UDAT_REL_UNIT_MINUTE },
        { 1, UDAT_REL_UNIT_SECOND },
    };
    Unit chosen = units[6];
    for (const Unit& unit : units) {
        if (magnitude >= unit.seconds) {
            chosen = unit;
            break;
        }
    }
    const double count = std::floor(magnitude / chosen.seconds);
    const double offset = seconds >= 0 ? -count : count;

    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale(languageCode.toLatin1().constData());
    icu::RelativeDateTimeFormatter formatter(locale, nullptr, UDAT_STYLE_SHORT, UDISPCTX_CAPITALIZATION_NONE, status);
    if (U_FAILURE(status))
        return QString();
    icu::UnicodeString text;
    formatter.formatNumeric(offset, chosen.unit, text, status);
    if (U_FAILURE(status))
        return QString();
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

QString relative(const QDateTime& date)
{
    return relative(date, QDateTime::currentDateTime(), rawValue(currentAppLanguage()));
}

} // namespace RecentDateText
