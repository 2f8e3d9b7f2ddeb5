#pragma once

#include <QString>

// What the font panel reads and writes: the text tool's font in the drawing settings. Implemented
// by QObjects only (the settings object), so the panel can hold them weakly.
class DrawFontPanelSettingsProviding {
public:
    virtual ~DrawFontPanelSettingsProviding() = default;

    // The text tool's font as a PostScript name; empty means the system font.
    virtual QString drawFontName() const = 0;
    virtual void setDrawFontName(const QString& name) = 0;
    // The text tool's font size in points.
    virtual qreal drawFontSize() const = 0;
    virtual void setDrawFontSize(qreal size) = 0;
};
