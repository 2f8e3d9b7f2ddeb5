#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QRegion>
#include <QSizeF>
#include <QString>

#include <optional>

// Where everything the magnifier view draws goes, decided from the view's state alone: the
// loupe around the pointer with its crop of the latest frame and its factor label, or the
// loading or error box in the middle of the display, or nothing.
//
// Input points are the view's own y-up coordinates (origin bottom-left); every output rectangle
// is in Qt's y-down view coordinates, ready to paint.
class ZoomLoupeLayout {
public:
    enum class Kind { nothing, loadingBox, errorBox, loupe };

    struct Input {
        qreal zoomFactor = 2.0;
        qreal zoomRadius = 120.0;
        QPointF cursorLocal; // y-up
        bool cursorOnScreen = false;
        QSizeF viewSize;
        QSize imageSize; // empty: no frame yet
        std::optional<QString> errorMessage;
    };

    static ZoomLoupeLayout make(const Input& input);
    // What make() lays out for `input`, without laying it out.
    static Kind kindOf(const Input& input);

    // The loupe's factor label, "%.1f×" ("2.5×").
    static QString factorLabel(qreal zoomFactor);
    static QFont labelFont();
    static QFont titleFont();
    static QFont bodyFont();
    static QColor loadingBorderColor();
    static QColor errorBorderColor();

    Kind kind = Kind::nothing;

    // Centre box.
    QRectF box;
    QString title;
    QString body;
    QColor borderColor;
    QRectF titleRect;
    QRectF bodyRect;

    // Loupe.
    QRectF loupeRect; // square around the circle
    QRect crop; // frame pixels
    QRectF cropTarget; // where the crop lands inside the loupe
    QString label;
    QRectF pillRect;
    QRectF labelRect;

    // Everything this layout paints (strokes included); empty when nothing.
    QRectF paintedBounds() const;
    // The same, closer: the loupe's circle with its rings and the label's pill, or the box.
    QRegion paintedRegion() const;
};
