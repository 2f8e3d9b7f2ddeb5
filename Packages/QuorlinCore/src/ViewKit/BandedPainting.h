#pragma once

#include <QRegion>

#include <functional>

class QImage;
class QPainter;
class QPointF;

// Qt's raster painter hands every fill or picture of more than about a hundred rows to worker
// threads. For the small pictures the live tools repaint at every pointer move, waking those
// threads costs more than the painting itself; painted in bands of fewer rows, the same pixels
// come out on the painting thread alone.
namespace BandedPainting {

// The most rows one band holds.
inline constexpr int bandHeight = 64;

// Runs `paint` once for each band of `region` (the painter's logical coordinates), with the
// painter clipped to the band's part of the region. `paint` draws the whole picture every time.
void paintInBands(QPainter& painter, const QRegion& region, const std::function<void()>& paint);

// Draws `image` with its top-left corner at `at` (logical points, as QPainter::drawImage), band
// by band.
void drawImage(QPainter& painter, const QPointF& at, const QImage& image);

} // namespace BandedPainting
