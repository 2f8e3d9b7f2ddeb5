#pragma once

#include <QFont>
#include <QString>

#include <optional>

// Names of the installed fonts as their font files state them (the OpenType 'name' table): the
// PostScript name that the drawing settings store, and the full name shown on font buttons. Qt
// substitutes a similar font for any name it does not know, so a name is only trusted when a
// real installed face carries it. May be called from any thread.
class FontNameIndex {
public:
    FontNameIndex() = delete;

    struct Names {
        QString postScriptName;
        QString fullName;
        QString family;
    };

    // The names of the face Qt actually uses for `font`; no value when it has no readable table.
    static std::optional<Names> namesOf(const QFont& font);
    // The installed face whose PostScript name is `postScriptName` (exact), at `pointSize`.
    static std::optional<QFont> fontForPostScriptName(const QString& postScriptName, qreal pointSize);
    // True when `family` is one of QFontDatabase::families() (exact).
    static bool hasFamily(const QString& family);

    // Reads the English (or first usable) record with `nameId` from raw 'name' table data.
    static QString nameRecord(const QByteArray& nameTable, quint16 nameId);
};
