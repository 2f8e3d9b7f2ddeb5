#include <QuorlinCaptureKit/Screenshot/ScreenshotGeometry.h>

#include <algorithm>
#include <cmath>

namespace {

qreal area(const QRectF& rect)
{
    return rect.isEmpty() ? 0.0 : rect.width() * rect.height();
}

// Points of a display-local rectangle to X pixels: scaled about the display's corner.
QRect nativeRect(const ScreenshotDisplay& display, const QRectF& local, const QSize& pixels)
{
    return QRect(display.nativeOrigin.x() + int(std::floor(local.x() * display.scale)),
        display.nativeOrigin.y() + int(std::floor(local.y() * display.scale)), pixels.width(), pixels.height());
}

} // namespace

std::optional<qsizetype> ScreenshotGeometry::screenForCaptureRect(const QRectF& rect, const QList<QRectF>& frames)
{
    std::optional<qsizetype> best;
    qreal bestArea = 0.0;
    for (qsizetype i = 0; i < frames.size(); ++i) {
        const qreal overlap = area(frames.at(i).intersected(rect.normalized()));
        if (overlap > bestArea) {
            best = i;
            bestArea = overlap;
        }
    }
    return best;
}

QRectF ScreenshotGeometry::integral(const QRectF& rect)
{
    const QRectF r = rect.normalized();
    const qreal left = std::floor(r.left());
    const qreal top = std::floor(r.top());
    const qreal right = std::ceil(r.right());
    const qreal bottom = std::ceil(r.bottom());
    return QRectF(left, top, right - left, bottom - top);
}

QRectF ScreenshotGeometry::displayLocalRect(const QRectF& clipped, const QRectF& frame)
{
    const QRectF moved = clipped.translated(-frame.x(), -frame.y());
    const QRectF flipped(moved.x(), frame.height() - (moved.y() + moved.height()), moved.width(), moved.height());
    return integral(flipped).intersected(QRectF(0, 0, frame.width(), frame.height()));
}

QSize ScreenshotGeometry::pixelSize(const QSizeF& basis, qreal scale)
{
    const qreal s = std::max<qreal>(scale, 1.0);
    return QSize(std::max(1, int(std::floor(basis.width() * s))), std::max(1, int(std::floor(basis.height() * s))));
}

ScreenshotSource ScreenshotGeometry::displaySource(const ScreenshotDisplay& display)
{
    ScreenshotSource source;
    source.display = display;
    source.pixelSize = pixelSize(display.frame.size(), display.scale);
    source.nativeRect = nativeRect(display, QRectF(), source.pixelSize);
    return source;
}

std::variant<ScreenshotSource, ScreenshotError> ScreenshotGeometry::rectSource(
    const QRectF& rect, const QList<ScreenshotDisplay>& displays)
{
    QList<QRectF> frames;
    for (const ScreenshotDisplay& display : displays)
        frames.append(display.frame);
    const auto index = screenForCaptureRect(rect, frames);
    if (!index)
        return ScreenshotError::noDisplayFor(rect);
    const ScreenshotDisplay& display = displays.at(*index);

    const QRectF clipped = rect.normalized().intersected(display.frame);
    if (clipped.isEmpty() || clipped.width() < 1.0 || clipped.height() < 1.0)
        return ScreenshotError::invalidCaptureRegion(rect);
    if (display.id == 0)
        return ScreenshotError::rectDisplayMissing(display.id);

    const QRectF local = displayLocalRect(clipped, display.frame);
    if (local.isEmpty() || local.width() < 1.0 || local.height() < 1.0)
        return ScreenshotError::sourceRectOutside();

    ScreenshotSource source;
    source.display = display;
    source.sourceRect = local;
    source.pixelSize = pixelSize(local.size(), display.scale);
    source.nativeRect = nativeRect(display, local, source.pixelSize);
    return source;
}
