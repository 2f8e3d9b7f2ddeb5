#pragma once

#include <QString>

// The localisation function: every user-visible text is written inline at its call site with its
// Korean, English and (optional) Khmer form; the Korean text is the string's identity.
//
// t() returns the override stored for the current interface language when there is a non-empty
// one, else the Korean or English text, or for Khmer the Khmer text (English when none is given);
// Japanese and Chinese show English unless overridden. The language and the override are read
// from the user defaults on every call, so a change applies to the next lookup. Callable from
// any thread.
class L {
public:
    L() = delete;
    static QString t(const QString& ko, const QString& en, const QString& km = QString());
};
