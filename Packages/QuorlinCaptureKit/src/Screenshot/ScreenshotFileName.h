#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// The file names of screenshots:
//   "Quorlin Shot 2025-03-07 14.05.09.123.png"
//   "Quorlin Shot - Editor - 2025-03-07 14.05.09.123.png"  (with the front application's name)
class ScreenshotFileName {
public:
    ScreenshotFileName() = delete;

    // The longest application name a file name carries, in UTF-8 bytes.
    static constexpr int maximumAppNameBytes = 80;

    // The local date and time as "yyyy-MM-dd HH.mm.ss.SSS" (24-hour clock, milliseconds).
    static QString timestamp(const QDateTime& date);

    // Another program's name made safe for a file name: white space is trimmed from both ends;
    // "/", ":", "\", "?", "*", "|", the double quote, "<", ">", NUL and every other control
    // character become "-"; white space is trimmed again; the result is cut to at most
    // `maximumAppNameBytes` UTF-8 bytes on a character boundary; an empty result becomes "App".
    static QString sanitizedFilename(const QString& name);

    // The name of the next screenshot. With `includeAppName` and a non-blank application name,
    // the name carries it (sanitised); otherwise it is the time-stamp form.
    static QString make(const QDateTime& date, bool includeAppName, const std::optional<QString>& appName);
};
