#include "Capture/RememberedDesktop.h"

#include <algorithm>
#include <cstring>
#include <vector>

void RememberedDesktop::remember(const QImage& image, const QPoint& origin, const QRegion& bare, const QSize& screen)
{
    if (bare.isEmpty())
        return;
    if (picture_.size() != screen) {
        picture_ = QImage(screen, QImage::Format_RGB32);
        known_ = QRegion();
    }
    for (const QRect& r : bare) {
        const qsizetype bytes = qsizetype(r.width()) * 4;
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::memcpy(picture_.scanLine(y) + qsizetype(r.left()) * 4,
                image.constScanLine(y - origin.y()) + qsizetype(r.left() - origin.x()) * 4, size_t(bytes));
    }
    known_ += bare;
}

void RememberedDesktop::fillShortHoles(const QRect& rows, const QSize& screen)
{
    constexpr int longestHole = 96;
    if (picture_.size() != screen || known_.isEmpty())
        return;
    const int width = picture_.width();
    const int firstRow = std::max(0, rows.top());
    const int endRow = std::min(picture_.height(), rows.bottom() + 1);
    if (endRow <= firstRow)
        return;
    std::vector<uint8_t> known(size_t(width) * size_t(endRow - firstRow), 0);
    for (const QRect& r : known_& QRect(0, firstRow, width, endRow - firstRow)) {
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::fill_n(known.begin() + qsizetype(y - firstRow) * width + r.left(), r.width(), uint8_t(1));
    }
    QList<QRect> filled;
    for (int y = firstRow; y < endRow; ++y) {
        const uint8_t* row = known.data() + qsizetype(y - firstRow) * width;
        auto* line = reinterpret_cast<QRgb*>(picture_.scanLine(y));
        int x = 0;
        while (x < width) {
            if (row[x]) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < width && !row[x])
                ++x;
            const int length = x - start;
            const bool leftKnown = start > 0;
            const bool rightKnown = x < width;
            if (length > longestHole || (!leftKnown && !rightKnown))
                continue;
            const QRgb left = leftKnown ? line[start - 1] : line[x];
            const QRgb right = rightKnown ? line[x] : left;
            for (int i = 0; i < length; ++i) {
                const int t = (i + 1) * 256 / (length + 1);
                line[start + i] = qRgb((qRed(left) * (256 - t) + qRed(right) * t) >> 8,
                    (qGreen(left) * (256 - t) + qGreen(right) * t) >> 8,
                    (qBlue(left) * (256 - t) + qBlue(right) * t) >> 8);
            }
            filled.append(QRect(start, y, length, 1));
        }
    }
    if (filled.isEmpty())
        return;
    QRegion gaps;
    gaps.setRects(filled.constData(), int(filled.size()));
    known_ += gaps;
}

QRegion RememberedDesktop::paint(QImage& image, const QPoint& origin, const QRegion& region, const QSize& screen) const
{
    const QRegion known = picture_.size() == screen ? region & known_ : QRegion();
    for (const QRect& r : known) {
        const qsizetype bytes = qsizetype(r.width()) * 4;
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::memcpy(image.scanLine(y - origin.y()) + qsizetype(r.left() - origin.x()) * 4,
                picture_.constScanLine(y) + qsizetype(r.left()) * 4, size_t(bytes));
    }
    return region - known;
}
