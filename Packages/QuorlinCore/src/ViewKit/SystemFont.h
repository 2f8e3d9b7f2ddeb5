#pragma once

#include <QFont>

// The interface font at a size given in points of the design (one point = one device-independent
// pixel), so that text keeps the size the layouts were measured for.
class SystemFont {
public:
    SystemFont() = delete;

    static QFont ofSize(qreal points, QFont::Weight weight = QFont::Normal);
};
