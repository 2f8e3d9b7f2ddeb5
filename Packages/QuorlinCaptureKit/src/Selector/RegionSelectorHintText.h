#pragma once

#include <QString>

// The two hint lines at the top of the area selector.
struct RegionSelectorHintText {
    QString line1;
    QString line2;

    // The English lines.
    static RegionSelectorHintText english();
    // The lines in the interface language.
    static RegionSelectorHintText localized();
};
