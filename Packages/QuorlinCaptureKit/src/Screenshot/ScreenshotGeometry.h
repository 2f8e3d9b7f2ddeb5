#pragma once

#include <QuorlinCaptureKit/Screenshot/ScreenshotDisplay.h>
#include <QuorlinCaptureKit/Screenshot/ScreenshotError.h>

#include <QList>
#include <QRect>
#include <QRectF>
#include <QSize>

#include <optional>
#include <variant>

// Where a screenshot's pixels come from: the display, the part of it in points and in X pixels,
// and the size of the image.
struct ScreenshotSource {
    ScreenshotDisplay display;
    // Display-local points, origin at the display's top-left corner (empty for a whole display).
    QRectF sourceRect;
    // X pixels, root window coordinates.
    QRect nativeRect;
    // The image's size in pixels.
    QSize pixelSize;
};

// The geometry of display and rectangle captures.
class ScreenshotGeometry {
public:
    ScreenshotGeometry() = delete;

    // The display that holds the largest part of the rectangle (both in global y-up points);
    // among equal parts the earliest in the list. Nothing when the rectangle meets no display.
    static std::optional<qsizetype> screenForCaptureRect(const QRectF& rect, const QList<QRectF>& frames);

    // The smallest rectangle with whole-number origin and size that holds the rectangle.
    static QRectF integral(const QRectF& rect);

    // A rectangle in global y-up points (already clipped to the display's frame) in the display's
    // own top-left points, made integral and kept inside the display.
    static QRectF displayLocalRect(const QRectF& clipped, const QRectF& frame);

    // The image size for a basis in points: each side times the scale, taken down to a whole
    // number, at least 1.
    static QSize pixelSize(const QSizeF& basis, qreal scale);

    // A whole display.
    static ScreenshotSource displaySource(const ScreenshotDisplay& display);

    // A rectangle in global y-up points: captured on the display that holds most of it, and only
    // the part on that display. Fails with codes 2, 3, 4 and 5 of ScreenshotError.
    static std::variant<ScreenshotSource, ScreenshotError> rectSource(
        const QRectF& rect, const QList<ScreenshotDisplay>& displays);
};
