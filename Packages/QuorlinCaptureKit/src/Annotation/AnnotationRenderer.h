#pragma once

#include <QuorlinCaptureKit/Annotation/AnnotationItem.h>

#include <QFont>
#include <QImage>
#include <QRect>
#include <QSizeF>

#include <optional>

class AnnotationBlurCache;
class QPainter;

// Draws one annotation item with a painter whose user space is image pixels (origin top-left,
// y down). The saved copy and the canvas use this one drawing, so the editor shows what will be
// written. Line widths and font sizes are image pixels and grow with the canvas zoom. The
// painter's state is the same after a call as before.
class AnnotationRenderer {
public:
    AnnotationRenderer() = delete;

    // The passes of one item: each is a single fill of the item's colour, except an arrow's, which
    // is two (the shaft, then the head over it).
    enum class Pass { whole, arrowShaft, arrowHead };

    // `cache` (optional) keeps blurred patches of the background of the given generation. `pass`
    // draws one pass of an arrow alone; the other shapes ignore it.
    static void draw(QPainter& painter, const AnnotationItem& item, const QImage& backgroundImage,
        const QSizeF& imagePixelSize, AnnotationBlurCache* cache = nullptr, quint64 backgroundGeneration = 0,
        Pass pass = Pass::whole);

    // The blurred part of the background a blur item shows: its frame clipped to the image and
    // rounded outward to whole pixels, and that part blurred (from `cache` when it has it).
    struct BlurPatch {
        QRect pixels;
        QImage image;
    };
    static std::optional<BlurPatch> blurPatch(const AnnotationShapes::Blur& blur, const QImage& backgroundImage,
        const QSizeF& imagePixelSize, AnnotationBlurCache* cache, quint64 backgroundGeneration);

    // A blurred copy of the same pixel size: a separable Gaussian whose standard deviation is
    // `radius` pixels, the edge pixels repeating outward. Null for a null image.
    static QImage gaussianBlur(const QImage& image, double radius);

    // The semibold interface font of a text item, sized in image pixels (whole pixels).
    static QFont textFont(double fontSize, QFont::Weight weight = QFont::DemiBold);
    // The box of the string in that font: lines run downward from the top-left corner.
    static QSizeF textSize(const QString& string, double fontSize, QFont::Weight weight = QFont::DemiBold);

    // The arrow's parts (head length, shaft end, the two back corners); nothing under 1 pixel.
    struct ArrowGeometry {
        double head = 0;
        QPointF shaftEnd;
        QPointF corner1;
        QPointF corner2;
    };
    static std::optional<ArrowGeometry> arrowGeometry(const QPointF& from, const QPointF& to, double lineWidth);
};
