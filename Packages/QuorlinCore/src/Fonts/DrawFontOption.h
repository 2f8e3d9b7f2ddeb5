#pragma once

#include <QFont>
#include <QString>

#include <optional>

// The text tool's font: turns the stored name and size into a font and a caption for the tool
// bars' font buttons. A name is a PostScript name (or a family name); a name that no installed
// font has falls back to the system font.
class DrawFontOption {
public:
    DrawFontOption() = delete;

    // The installed font of that name at `size`, else the system font of `size` and `weight`.
    static QFont resolveFont(const std::optional<QString>& name, qreal size, QFont::Weight weight);
    // "System" for no name; else the font's full name, its family, or the name itself.
    static QString displayName(const std::optional<QString>& name);

    // The installed font with that PostScript or family name at `size`; no value when none has it.
    static std::optional<QFont> installedFont(const QString& name, qreal size);
    static QFont systemFont(qreal size, QFont::Weight weight);
};
