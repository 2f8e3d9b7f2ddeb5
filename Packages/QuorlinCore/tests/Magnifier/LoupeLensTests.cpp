#include <QuorlinCore/Magnifier/LoupeLens.h>

#include <gtest/gtest.h>

#include <QPainter>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

QRgb mix(QRgb a, QRgb b, uint weight)
{
    const uint inverse = 256 - weight;
    const uint redBlue = ((a & 0xff00ff) * inverse + (b & 0xff00ff) * weight) >> 8;
    const uint alphaGreen = (((a >> 8) & 0xff00ff) * inverse + ((b >> 8) & 0xff00ff) * weight) >> 8;
    return QRgb((redBlue & 0xff00ff) | ((alphaGreen & 0xff00ff) << 8));
}

// The lens worked out one pixel at a time, the four source pixels of each read afresh: the
// picture the loupe has always shown.
QImage plainLens(const QSize& size, const QImage& mask, const QRectF& target, const QImage& source, QRgb ground)
{
    QImage lens(size, QImage::Format_ARGB32_Premultiplied);
    const bool hasSource = !source.isNull() && !target.isEmpty();
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const uint a = mask.constScanLine(y)[x];
            QRgb pixel = ground;
            const QPointF centre(x + 0.5, y + 0.5);
            if (hasSource && centre.x() >= target.left() && centre.x() < target.right() && centre.y() >= target.top()
                && centre.y() < target.bottom()) {
                const int lastX = source.width() - 1;
                const int lastY = source.height() - 1;
                const qreal sx = std::clamp<qreal>(
                    (centre.x() - target.left()) * (source.width() / target.width()) - 0.5, 0, lastX);
                const qreal sy = std::clamp<qreal>(
                    (centre.y() - target.top()) * (source.height() / target.height()) - 0.5, 0, lastY);
                const int x0 = int(sx);
                const int x1 = std::min(x0 + 1, lastX);
                const int y0 = int(sy);
                const int y1 = std::min(y0 + 1, lastY);
                const uint wx = uint((sx - x0) * 256);
                const uint wy = uint((sy - y0) * 256);
                const auto at
                    = [&](int px, int py) { return reinterpret_cast<const QRgb*>(source.constScanLine(py))[px]; };
                pixel = mix(mix(at(x0, y0), at(x1, y0), wx), mix(at(x0, y1), at(x1, y1), wx), wy);
            }
            QRgb out = 0;
            if (a != 0)
                out = a == 255 ? pixel : mix(0, pixel, a + (a >> 7));
            lens.setPixel(x, y, out);
        }
    }
    return lens;
}

QImage noise(const QSize& size, bool translucent)
{
    QRandomGenerator random(size.width() * 31 + size.height());
    QImage image(size, translucent ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const QRgb pixel = random.generate() | 0xff000000u;
            line[x] = translucent
                ? qPremultiply(qRgba(qRed(pixel), qGreen(pixel), qBlue(pixel), int(random.bounded(256))))
                : pixel;
        }
    }
    return image;
}

QImage roundMask(const QSize& size, const QRectF& circle)
{
    QImage mask(size, QImage::Format_Alpha8);
    mask.fill(Qt::transparent);
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(circle);
    return mask;
}

} // namespace

TEST(LoupeLens, FillsTheSamePixelsAsWorkingOutEachPixelAlone)
{
    const QRgb ground = qPremultiply(qRgba(0, 0, 0, 89));
    const struct {
        const char* name;
        QSize lens;
        QRectF circle;
        QRectF target;
        QSize source;
        bool translucent;
    } cases[] = {
        { "factor 2, whole", QSize(121, 121), QRectF(0.5, 0.5, 120, 120), QRectF(0, 0, 121, 121), QSize(61, 61),
            false },
        { "factor 2, half-pixel place", QSize(122, 122), QRectF(0.5, 0, 121, 121), QRectF(0.5, -0.25, 122, 122),
            QSize(62, 62), false },
        { "factor 1.5, translucent", QSize(150, 150), QRectF(0, 0, 150, 150), QRectF(-3.5, 2.25, 150, 151),
            QSize(101, 100), true },
        { "factor 4", QSize(200, 200), QRectF(1, 1, 198, 198), QRectF(0, 0, 200, 200), QSize(50, 50), false },
        { "factor 1", QSize(90, 90), QRectF(0, 0, 90, 90), QRectF(0, 0, 90, 90), QSize(90, 90), false },
        { "display edge: left and top dark", QSize(120, 120), QRectF(0, 0, 120, 120), QRectF(37.5, 20, 82.5, 100),
            QSize(41, 50), false },
        { "display edge: right and bottom dark", QSize(120, 120), QRectF(0, 0, 120, 120), QRectF(0, 0, 70.25, 44),
            QSize(35, 22), true },
        { "one source pixel", QSize(40, 40), QRectF(0, 0, 40, 40), QRectF(10, 10, 4, 4), QSize(1, 1), false },
        { "target outside the lens", QSize(60, 60), QRectF(0, 0, 60, 60), QRectF(100, 100, 20, 20), QSize(10, 10),
            false },
        { "no picture yet", QSize(60, 60), QRectF(0, 0, 60, 60), QRectF(), QSize(), false },
        { "a larger lens", QSize(240, 240), QRectF(1, 1, 238, 238), QRectF(-1, 1, 242, 240), QSize(61, 60), false },
        { "factor 3, a source just eight wide", QSize(30, 30), QRectF(0, 0, 30, 30), QRectF(0.5, 1.5, 27, 27),
            QSize(9, 9), true },
        { "factor 1.25, odd places", QSize(100, 100), QRectF(0, 0, 100, 100), QRectF(-2.75, 0.5, 101.25, 100),
            QSize(81, 80), false },
    };
    for (const auto& c : cases) {
        const QImage mask = roundMask(c.lens, c.circle);
        const QImage source = c.source.isEmpty() ? QImage() : noise(c.source, c.translucent);
        const QImage want = plainLens(c.lens, mask, c.target, source, ground);
        // Filled twice into one lens: what the last paint left there must not show. The second
        // time with the mask's coverage worked out beforehand, as the loupe keeps it.
        const LoupeLens::Coverage coverage = LoupeLens::coverageOf(mask);
        QImage lens(c.lens, QImage::Format_ARGB32_Premultiplied);
        lens.fill(0xff123456u);
        for (int round = 0; round < 2; ++round) {
            LoupeLens::fill(lens, mask, c.target, source, ground, round == 1 ? &coverage : nullptr);
            int differing = 0;
            for (int y = 0; y < c.lens.height(); ++y) {
                for (int x = 0; x < c.lens.width(); ++x)
                    differing += lens.pixel(x, y) != want.pixel(x, y);
            }
            EXPECT_EQ(differing, 0) << c.name << ", round " << round;
        }
    }
}

TEST(LoupeLens, APartOfAPictureSharesItsPixelsAndEndsAtTheEdges)
{
    const QImage image = noise(QSize(50, 40), false);
    const QImage part = LoupeLens::view(image, QRect(10, 5, 20, 30));
    ASSERT_EQ(part.size(), QSize(20, 30));
    EXPECT_EQ(part.constBits(), image.constScanLine(5) + 10 * 4);
    EXPECT_EQ(part, image.copy(10, 5, 20, 30));
    EXPECT_EQ(LoupeLens::view(image, QRect(40, 30, 20, 20)), image.copy(40, 30, 10, 10));
    EXPECT_TRUE(LoupeLens::view(image, QRect(60, 0, 5, 5)).isNull());
}

// The rim and the label go over the lens as the painter would draw them there, also where they
// reach past the picture's edges, and the clear parts of each row leave the lens as it was; the
// same from the overlay's pixels packed.
TEST(LoupeLens, BlendsAnOverlayAsThePainterDrawsIt)
{
    const QSize pictureSize(90, 70);
    const struct {
        const char* name;
        QSize overlay;
        QPoint at;
    } cases[] = {
        { "inside", QSize(40, 30), QPoint(20, 15) },
        { "the whole picture", QSize(90, 70), QPoint(0, 0) },
        { "past the top-left corner", QSize(40, 30), QPoint(-12, -7) },
        { "past the bottom-right corner", QSize(40, 30), QPoint(70, 55) },
        { "larger than the picture", QSize(120, 100), QPoint(-15, -15) },
        { "outside", QSize(20, 20), QPoint(95, 10) },
    };
    for (const auto& c : cases) {
        // A ring, as the rim: rows clear at both ends, clear in the middle, and clear rows.
        QImage overlay = noise(c.overlay, true);
        for (int y = 0; y < overlay.height(); ++y) {
            for (int x = 0; x < overlay.width(); ++x) {
                const double dx = (x + 0.5) / overlay.width() - 0.5;
                const double dy = (y + 0.5) / overlay.height() - 0.5;
                const double d = dx * dx + dy * dy;
                if (d < 0.09 || d > 0.2)
                    overlay.setPixel(x, y, 0);
                else if ((x + y) % 5 == 0)
                    overlay.setPixel(x, y, qRgba(200, 180, 20, 255));
            }
        }
        const std::vector<LoupeLens::Span> spans = LoupeLens::visibleSpans(overlay);
        // Every visible pixel lies in one span, and no clear one does.
        std::vector<int> inSpans(size_t(overlay.width() * overlay.height()), 0);
        for (const LoupeLens::Span& span : spans) {
            ASSERT_TRUE(span.row >= 0 && span.row < overlay.height() && span.first >= 0 && span.first < span.end
                && span.end <= overlay.width())
                << c.name;
            for (int x = span.first; x < span.end; ++x)
                ++inSpans[size_t(span.row * overlay.width() + x)];
        }
        for (int y = 0; y < overlay.height(); ++y) {
            for (int x = 0; x < overlay.width(); ++x) {
                ASSERT_EQ(inSpans[size_t(y * overlay.width() + x)], qAlpha(overlay.pixel(x, y)) != 0 ? 1 : 0)
                    << c.name << " at " << x << "," << y;
            }
        }

        const QImage base = noise(pictureSize, true);
        QImage want = base;
        {
            QPainter painter(&want);
            painter.drawImage(c.at, overlay);
        }
        QImage got = base;
        LoupeLens::blendOver(got, overlay, c.at, spans);
        int differing = 0;
        for (int y = 0; y < pictureSize.height(); ++y) {
            for (int x = 0; x < pictureSize.width(); ++x) {
                const QRgb a = got.pixel(x, y);
                const QRgb b = want.pixel(x, y);
                differing += std::abs(qRed(a) - qRed(b)) > 1 || std::abs(qGreen(a) - qGreen(b)) > 1
                    || std::abs(qBlue(a) - qBlue(b)) > 1 || std::abs(qAlpha(a) - qAlpha(b)) > 1;
            }
        }
        EXPECT_EQ(differing, 0) << c.name;

        // The same from the overlay's pixels packed span after span.
        QImage packed = base;
        LoupeLens::blendPacked(packed, LoupeLens::packedPixels(overlay, spans), c.at, spans);
        EXPECT_EQ(packed, got) << c.name << ", packed";
    }
}

// The rim is drawn as a copy where it is opaque or the picture beneath is clear, and blended
// elsewhere: the same pixels as blending all of it, wherever the rim lies on the picture.
TEST(LoupeLens, CopyingWhereTheBlendWouldGiveTheOverlayLeavesThePictureAsBlending)
{
    const QSize pictureSize(90, 70);
    const QSize overlaySize(60, 50);
    for (const QPoint at : { QPoint(15, 10), QPoint(-20, -12), QPoint(50, 40) }) {
        // A ring of opaque, translucent and clear pixels.
        QImage overlay = noise(overlaySize, true);
        for (int y = 0; y < overlay.height(); ++y) {
            for (int x = 0; x < overlay.width(); ++x) {
                const double dx = (x + 0.5) / overlay.width() - 0.5;
                const double dy = (y + 0.5) / overlay.height() - 0.5;
                const double d = dx * dx + dy * dy;
                if (d < 0.08 || d > 0.22)
                    overlay.setPixel(x, y, 0);
                else if (d < 0.12 || (x + y) % 3 == 0)
                    overlay.setPixel(x, y, qRgba(250, 250, 250, 255));
            }
        }
        // A picture with a clear disc, as the lens leaves its corners.
        QImage base = noise(pictureSize, true);
        for (int y = 0; y < base.height(); ++y) {
            for (int x = 0; x < base.width(); ++x) {
                if (std::hypot(x - 45.0, y - 35.0) > 30)
                    base.setPixel(x, y, 0);
            }
        }
        const std::vector<LoupeLens::Span> spans = LoupeLens::visibleSpans(overlay);
        const LoupeLens::SplitSpans split = LoupeLens::splitSpans(overlay, spans, [&](int x, int y) {
            const QPoint p = QPoint(x, y) + at;
            return !base.rect().contains(p) || base.pixel(p) == 0;
        });
        EXPECT_FALSE(split.copied.empty());
        EXPECT_FALSE(split.blended.empty());
        // Every visible pixel is in exactly one of them.
        std::vector<int> count(size_t(overlay.width() * overlay.height()), 0);
        for (const auto* part : { &split.copied, &split.blended }) {
            for (const LoupeLens::Span& span : *part) {
                for (int x = span.first; x < span.end; ++x)
                    ++count[size_t(span.row * overlay.width() + x)];
            }
        }
        for (int y = 0; y < overlay.height(); ++y) {
            for (int x = 0; x < overlay.width(); ++x)
                ASSERT_EQ(count[size_t(y * overlay.width() + x)], qAlpha(overlay.pixel(x, y)) != 0 ? 1 : 0);
        }

        QImage blended = base;
        LoupeLens::blendOver(blended, overlay, at, spans);
        QImage copied = base;
        LoupeLens::copyOver(copied, overlay, at, split.copied);
        LoupeLens::blendOver(copied, overlay, at, split.blended);
        EXPECT_EQ(copied, blended) << at.x() << "," << at.y();
    }
}
