#pragma once

#include <QColor>
#include <QString>

// One swatch of the drawing colour palette: its colour, the digit key that picks it and its name.
struct DrawingColorPaletteItem {
    QColor color;
    QString key;
    QString koLabel;
    QString enLabel;

    QString id() const { return key; }
    // The name in the interface language.
    QString displayName() const;
};
