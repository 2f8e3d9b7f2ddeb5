#pragma once

#include <QColor>
#include <QFont>

// The capture panel's own palette (sRGB, opaque) and its text font. Every view of the panel draws
// with these, with the core palette's tool colours, or with plain white and black.
class CapturePanelDesign {
public:
    CapturePanelDesign() = delete;

    static QColor appBackgroundTop();
    static QColor appBackgroundBottom();
    static QColor panel();
    static QColor panel2();
    static QColor panel3();
    static QColor line();
    static QColor lineSoft();
    static QColor text();
    static QColor textDim();
    static QColor textMute();
    static QColor accentBlue();
    static QColor accentViolet();

    // The colour at the given opacity (0 to 1).
    static QColor withOpacity(const QColor& color, qreal opacity);

    // The interface font at a size in design points (one point is one device-independent pixel).
    static QFont font(qreal points, QFont::Weight weight = QFont::Normal);
    // The monospaced interface font at a size in design points.
    static QFont monospacedFont(qreal points, QFont::Weight weight = QFont::Normal);
};
