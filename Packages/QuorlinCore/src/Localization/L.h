#pragma once

#include <QString>

// The localisation function: every user-visible text is written inline at its call site with its
// Korean, English and (optional) Khmer form; the Korean text is the string's identity.
class L {
public:
    L() = delete;
    static QString t(const QString& ko, const QString& en, const QString& km = QString());
};
