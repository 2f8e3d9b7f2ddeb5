#include "CapturePanel/RecentDateText.h"

#include <QuorlinCore/Localization/AppLanguage.h>

#include <array>
#include <cmath>
#include <cstdlib>

namespace RecentDateText {

namespace {

// One unit's phrases; %1 stands for the count. The "one" pair is used for a count of exactly 1
// (only English tells it apart: "1 day ago", "2 days ago").
struct Phrases {
    const char16_t* past;
    const char16_t* future;
    const char16_t* pastOne;
    const char16_t* futureOne;
};

// Year, month, week, day, hour, minute, second: the short numeric relative-time style of each
// interface language, as CLDR words it.
using UnitPhrases = std::array<Phrases, 7>;
constexpr UnitPhrases phrasesByLanguage[] = {
    // ko
    {{
        { u"%1\uB144 \uC804", u"%1\uB144 \uD6C4", u"%1\uB144 \uC804", u"%1\uB144 \uD6C4" },
        { u"%1\uAC1C\uC6D4 \uC804", u"%1\uAC1C\uC6D4 \uD6C4", u"%1\uAC1C\uC6D4 \uC804", u"%1\uAC1C\uC6D4 \uD6C4" },
        { u"%1\uC8FC \uC804", u"%1\uC8FC \uD6C4", u"%1\uC8FC \uC804", u"%1\uC8FC \uD6C4" },
        { u"%1\uC77C \uC804", u"%1\uC77C \uD6C4", u"%1\uC77C \uC804", u"%1\uC77C \uD6C4" },
        { u"%1\uC2DC\uAC04 \uC804", u"%1\uC2DC\uAC04 \uD6C4", u"%1\uC2DC\uAC04 \uC804", u"%1\uC2DC\uAC04 \uD6C4" },
        { u"%1\uBD84 \uC804", u"%1\uBD84 \uD6C4", u"%1\uBD84 \uC804", u"%1\uBD84 \uD6C4" },
        { u"%1\uCD08 \uC804", u"%1\uCD08 \uD6C4", u"%1\uCD08 \uC804", u"%1\uCD08 \uD6C4" },
    }},
    // en
    {{
        { u"%1 yr. ago", u"in %1 yr.", u"%1 yr. ago", u"in %1 yr." },
        { u"%1 mo. ago", u"in %1 mo.", u"%1 mo. ago", u"in %1 mo." },
        { u"%1 wk. ago", u"in %1 wk.", u"%1 wk. ago", u"in %1 wk." },
        { u"%1 days ago", u"in %1 days", u"%1 day ago", u"in %1 day" },
        { u"%1 hr. ago", u"in %1 hr.", u"%1 hr. ago", u"in %1 hr." },
        { u"%1 min. ago", u"in %1 min.", u"%1 min. ago", u"in %1 min." },
        { u"%1 sec. ago", u"in %1 sec.", u"%1 sec. ago", u"in %1 sec." },
    }},
    // km
    {{
        { u"%1 \u1786\u17D2\u1793\u17B6\u17C6\u200B\u1798\u17BB\u1793", u"%1 \u1786\u17D2\u1793\u17B6\u17C6\u1791\u17C0\u178F", u"%1 \u1786\u17D2\u1793\u17B6\u17C6\u200B\u1798\u17BB\u1793", u"%1 \u1786\u17D2\u1793\u17B6\u17C6\u1791\u17C0\u178F" },
        { u"%1 \u1781\u17C2\u1798\u17BB\u1793", u"%1 \u1781\u17C2\u1791\u17C0\u178F", u"%1 \u1781\u17C2\u1798\u17BB\u1793", u"%1 \u1781\u17C2\u1791\u17C0\u178F" },
        { u"%1 \u179F\u1794\u17D2\u178A\u17B6\u17A0\u17CD\u200B\u1798\u17BB\u1793", u"%1 \u179F\u1794\u17D2\u178A\u17B6\u17A0\u17CD\u1791\u17C0\u178F", u"%1 \u179F\u1794\u17D2\u178A\u17B6\u17A0\u17CD\u200B\u1798\u17BB\u1793", u"%1 \u179F\u1794\u17D2\u178A\u17B6\u17A0\u17CD\u1791\u17C0\u178F" },
        { u"%1 \u1790\u17D2\u1784\u17C3\u200B\u200B\u1798\u17BB\u1793", u"%1 \u1790\u17D2\u1784\u17C3\u1791\u17C0\u178F", u"%1 \u1790\u17D2\u1784\u17C3\u200B\u200B\u1798\u17BB\u1793", u"%1 \u1790\u17D2\u1784\u17C3\u1791\u17C0\u178F" },
        { u"%1 \u1798\u17C9\u17C4\u1784\u200B\u1798\u17BB\u1793", u"%1 \u1798\u17C9\u17C4\u1784\u1791\u17C0\u178F", u"%1 \u1798\u17C9\u17C4\u1784\u200B\u1798\u17BB\u1793", u"%1 \u1798\u17C9\u17C4\u1784\u1791\u17C0\u178F" },
        { u"%1 \u1793\u17B6\u1791\u17B8\u200B\u200B\u1798\u17BB\u1793", u"%1 \u1793\u17B6\u1791\u17B8\u1791\u17C0\u178F", u"%1 \u1793\u17B6\u1791\u17B8\u200B\u200B\u1798\u17BB\u1793", u"%1 \u1793\u17B6\u1791\u17B8\u1791\u17C0\u178F" },
        { u"%1 \u179C\u17B7\u1793\u17B6\u1791\u17B8\u200B\u1798\u17BB\u1793", u"%1 \u179C\u17B7\u1793\u17B6\u1791\u17B8\u1791\u17C0\u178F", u"%1 \u179C\u17B7\u1793\u17B6\u1791\u17B8\u200B\u1798\u17BB\u1793", u"%1 \u179C\u17B7\u1793\u17B6\u1791\u17B8\u1791\u17C0\u178F" },
    }},
    // ja
    {{
        { u"%1 \u5E74\u524D", u"%1 \u5E74\u5F8C", u"%1 \u5E74\u524D", u"%1 \u5E74\u5F8C" },
        { u"%1 \u304B\u6708\u524D", u"%1 \u304B\u6708\u5F8C", u"%1 \u304B\u6708\u524D", u"%1 \u304B\u6708\u5F8C" },
        { u"%1 \u9031\u9593\u524D", u"%1 \u9031\u9593\u5F8C", u"%1 \u9031\u9593\u524D", u"%1 \u9031\u9593\u5F8C" },
        { u"%1 \u65E5\u524D", u"%1 \u65E5\u5F8C", u"%1 \u65E5\u524D", u"%1 \u65E5\u5F8C" },
        { u"%1 \u6642\u9593\u524D", u"%1 \u6642\u9593\u5F8C", u"%1 \u6642\u9593\u524D", u"%1 \u6642\u9593\u5F8C" },
        { u"%1 \u5206\u524D", u"%1 \u5206\u5F8C", u"%1 \u5206\u524D", u"%1 \u5206\u5F8C" },
        { u"%1 \u79D2\u524D", u"%1 \u79D2\u5F8C", u"%1 \u79D2\u524D", u"%1 \u79D2\u5F8C" },
    }},
    // zh
    {{
        { u"%1\u5E74\u524D", u"%1\u5E74\u540E", u"%1\u5E74\u524D", u"%1\u5E74\u540E" },
        { u"%1\u4E2A\u6708\u524D", u"%1\u4E2A\u6708\u540E", u"%1\u4E2A\u6708\u524D", u"%1\u4E2A\u6708\u540E" },
        { u"%1\u5468\u524D", u"%1\u5468\u540E", u"%1\u5468\u524D", u"%1\u5468\u540E" },
        { u"%1\u5929\u524D", u"%1\u5929\u540E", u"%1\u5929\u524D", u"%1\u5929\u540E" },
        { u"%1\u5C0F\u65F6\u524D", u"%1\u5C0F\u65F6\u540E", u"%1\u5C0F\u65F6\u524D", u"%1\u5C0F\u65F6\u540E" },
        { u"%1\u5206\u949F\u524D", u"%1\u5206\u949F\u540E", u"%1\u5206\u949F\u524D", u"%1\u5206\u949F\u540E" },
        { u"%1\u79D2\u524D", u"%1\u79D2\u540E", u"%1\u79D2\u524D", u"%1\u79D2\u540E" },
    }},
};

struct Language {
    const char* code;
    int phrases;
    QChar groupSeparator;
};
constexpr Language languages[] = {
    { "ko", 0, u',' },
    { "en", 1, u',' },
    { "km", 2, u'.' },
    { "ja", 3, u',' },
    { "zh", 4, u',' },
};

QString groupedDigits(qint64 count, QChar separator)
{
    const QString digits = QString::number(count);
    QString grouped;
    grouped.reserve(digits.size() + digits.size() / 3);
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += separator;
        grouped += digits.at(i);
    }
    return grouped;
}

} // namespace

QString relative(const QDateTime& date, const QDateTime& now, const QString& languageCode)
{
    // Milliseconds into the past (negative for a date still to come).
    const qint64 msecs = date.msecsTo(now);
    const double magnitude = std::fabs(double(msecs) / 1000.0);
    static constexpr double unitSeconds[] = { 365.0 * 86400, 30.0 * 86400, 7.0 * 86400, 86400, 3600, 60, 1 };
    int unit = 6;
    for (int i = 0; i < 7; ++i) {
        if (magnitude >= unitSeconds[i]) {
            unit = i;
            break;
        }
    }
    const qint64 count = qint64(std::floor(magnitude / unitSeconds[unit]));

    // An unknown code reads as English.
    const Language* language = &languages[1];
    for (const Language& candidate : languages) {
        if (languageCode == QLatin1StringView(candidate.code))
            language = &candidate;
    }
    const Phrases& phrases = phrasesByLanguage[language->phrases][unit];
    const bool past = msecs >= 0;
    const char16_t* pattern = count == 1 ? (past ? phrases.pastOne : phrases.futureOne)
                                         : (past ? phrases.past : phrases.future);
    return QString::fromUtf16(pattern).arg(groupedDigits(count, language->groupSeparator));
}

QString relative(const QDateTime& date)
{
    return relative(date, QDateTime::currentDateTime(), rawValue(currentAppLanguage()));
}

} // namespace RecentDateText
