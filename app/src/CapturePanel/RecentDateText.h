#pragma once

#include <QDateTime>
#include <QString>

// The age of a recent capture as the card's date line shows it: the largest whole unit between
// the date and now, in the short numeric style of the interface language ("5 min. ago",
// "3시간 전"), from a table of each language's phrases.
namespace RecentDateText {

// languageCode: "ko", "en", "km", "ja", "zh".
QString relative(const QDateTime& date, const QDateTime& now, const QString& languageCode);
// The same in the current interface language, relative to now.
QString relative(const QDateTime& date);

} // namespace RecentDateText
