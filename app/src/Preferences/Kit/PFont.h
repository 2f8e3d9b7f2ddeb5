#pragma once

#include <QFont>

// The handwriting face of the preferences' titles: "Gaegu" when installed, else "Nanum Pen Script"
// (fonts-nanum-extra), else the heaviest default sans. QFont would fall back silently to some other
// family for a missing name, so each family is checked in the font database first.
class PFont {
public:
    PFont() = delete;

    // Sizes are in points of the window's design, drawn as that many device-independent pixels.
    static QFont chalkTitle(qreal pointSize);
    // The default sans (or its monospaced design) at a size and weight.
    static QFont system(qreal pointSize, QFont::Weight weight = QFont::Normal, bool monospaced = false);
    // The family chalkTitle() picks with the fonts installed now (empty for the default sans).
    static QString chalkTitleFamily();
};
