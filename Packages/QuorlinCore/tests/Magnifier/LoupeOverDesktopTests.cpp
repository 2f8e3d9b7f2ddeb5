#include <QuorlinCore/Magnifier/LoupeLens.h>
#include <QuorlinCore/Magnifier/LoupeOverDesktop.h>

#include <NoiseImage.h>

#include <gtest/gtest.h>

#include <QPainter>

#include <cmath>
#include <vector>

namespace {

// A round overlay of `radius` device pixels, soft at its edge and opaque in a ring within it, as a
// halo or a label with opaque text: clear, translucent and opaque pixels.
QImage disc(int radius, QRgb colour)
{
    QImage image(QSize(2 * radius + 2, 2 * radius + 2), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(255, 255, 255), 2));
    painter.setBrush(QColor::fromRgba(colour));
    painter.drawEllipse(QRectF(1.5, 1.5, 2 * radius - 1, 2 * radius - 1));
    return image;
}

} // namespace

// The loupe laid over the desktop in one pass holds, pixel for pixel, the loupe's picture composed
// on its own (the lens filled and cut by its mask, the rim's spans copied and blended, the layers
// blended) and then drawn over the desktop: a window larger than the picture and one that cuts it
// at each edge and corner, two device pixels a pixel, a lens whose source does not reach all of it
// (its translucent ground shows), layers over the rim, past the picture's edge and in the clear
// corners, and a desktop gathered from a larger picture.
TEST(LoupeOverDesktop, DrawsThePictureComposedAloneOverTheDesktop)
{
    struct Overlay {
        QPoint at;
        int radius = 0;
    };
    const struct {
        const char* name;
        int ratio;
        QSize window;
        QPoint at; // the picture's top-left corner in the window
        bool wholeSource;
        std::vector<Overlay> layers;
        bool gathered;
    } cases[] = {
        { "in the middle of a larger window, a label and a halo", 1, { 140, 130 }, { 10, 8 }, true,
            { { { 40, 80 }, 12 }, { { 50, 50 }, 15 } }, false },
        { "a halo over the rim and past the picture's edge", 1, { 120, 120 }, { 0, 0 }, true,
            { { { -8, 40 }, 14 }, { { 90, 90 }, 20 } }, false },
        { "cut at the left and top", 1, { 90, 80 }, { -25, -30 }, true, { { { 5, 5 }, 18 } }, false },
        { "cut at the right and bottom", 1, { 90, 80 }, { 30, 20 }, true, { { { 70, 60 }, 18 } }, false },
        { "cut on every side", 1, { 60, 50 }, { -20, -25 }, true, { { { 30, 30 }, 10 } }, true },
        { "two device pixels a pixel", 2, { 230, 220 }, { 6, 4 }, true, { { { 150, 160 }, 24 }, { { 2, 90 }, 20 } },
            false },
        { "a source that does not reach all of the lens", 1, { 120, 120 }, { 4, 4 }, false, { { { 30, 70 }, 12 } },
            false },
        { "a source that does not reach all of the lens, cut, gathered", 2, { 150, 200 }, { -40, 2 }, false,
            { { { 60, 10 }, 30 } }, true },
    };
    for (const auto& c : cases) {
        // The loupe's pieces as the magnifier draws them: a round mask, a rim 3 pixels beyond it.
        const int reach = 3 * c.ratio;
        const QSize lensSize(100 * c.ratio + 1, 100 * c.ratio + 1);
        const QSize size = lensSize + QSize(2 * reach, 2 * reach);
        QImage mask(lensSize, QImage::Format_Alpha8);
        mask.fill(Qt::transparent);
        {
            QPainter painter(&mask);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::white);
            painter.drawEllipse(QRectF(QPointF(0.5, 0.5), QSizeF(lensSize) - QSizeF(1, 1)));
        }
        QImage rim(size, QImage::Format_ARGB32_Premultiplied);
        rim.fill(Qt::transparent);
        {
            QPainter painter(&rim);
            painter.setRenderHint(QPainter::Antialiasing);
            const QRectF circle(QPointF(reach + 0.5, reach + 0.5), QSizeF(lensSize) - QSizeF(1, 1));
            painter.setPen(QPen(Qt::white, 3 * c.ratio));
            painter.drawEllipse(circle);
            painter.setPen(QPen(QColor(0, 0, 0, 128), c.ratio));
            painter.drawEllipse(circle.adjusted(-2 * c.ratio, -2 * c.ratio, 2 * c.ratio, 2 * c.ratio));
        }
        const LoupeLens::Coverage coverage = LoupeLens::coverageOf(mask);
        const LoupeLens::SplitSpans rimSpans
            = LoupeLens::splitSpans(rim, LoupeLens::visibleSpans(rim), [&](int x, int y) {
                  const QPoint inLens(x - reach, y - reach);
                  return !mask.rect().contains(inLens) || mask.constScanLine(inLens.y())[inLens.x()] == 0;
              });
        const LoupeOverDesktop::Plan plan(size, QPoint(reach, reach), lensSize, mask, coverage, rim, rimSpans);

        const QImage source = noiseImage(QSize(45, 45) * c.ratio, 3);
        const QRectF target = c.wholeSource ? QRectF(QPointF(-1.5, -2.25), QSizeF(lensSize) * 1.04)
                                            : QRectF(QPointF(20.5, 10.25), QSizeF(lensSize) * 0.6);
        const QRgb ground = qPremultiply(qRgba(0, 0, 0, 89));
        std::vector<QImage> overlays;
        std::vector<std::vector<LoupeLens::Span>> spans;
        std::vector<std::vector<QRgb>> pixels;
        for (const Overlay& overlay : c.layers) {
            overlays.push_back(disc(overlay.radius * c.ratio, qPremultiply(qRgba(255, 220, 0, 128))));
            spans.push_back(LoupeLens::visibleSpans(overlays.back()));
            pixels.push_back(LoupeLens::packedPixels(overlays.back(), spans.back()));
        }
        std::vector<LoupeOverDesktop::Layer> layers;
        for (size_t i = 0; i < overlays.size(); ++i)
            layers.push_back(LoupeOverDesktop::Layer { &spans[i], pixels[i].data(), c.layers[i].at * c.ratio });

        // The desktop beneath: a picture read straight, or every other of its columns and rows.
        const QImage frame = noiseImage(c.window * 2, 11);
        LoupeOverDesktop::Desktop desktop;
        desktop.frame = frame.constBits();
        desktop.stride = frame.bytesPerLine();
        for (int x = 0; x < c.window.width(); ++x)
            desktop.columns.push_back(c.gathered ? 2 * x + 1 : x + 7);
        for (int y = 0; y < c.window.height(); ++y)
            desktop.rows.push_back(c.gathered ? 2 * y + 1 : y + 5);
        desktop.straight = !c.gathered;

        QImage window(c.window, QImage::Format_ARGB32_Premultiplied);
        window.fill(qRgba(200, 10, 10, 255));
        LoupeLens::LensRows lens(lensSize.width(), target, source, ground);
        LoupeOverDesktop::draw(window, c.at, plan, lens, layers, desktop);

        // The picture composed on its own, then over the desktop.
        QImage picture(size, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QImage lensPicture(lensSize, QImage::Format_ARGB32_Premultiplied);
        LoupeLens::fill(lensPicture, mask, target, source, ground, &coverage);
        {
            QPainter painter(&picture);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(QPoint(reach, reach), lensPicture);
        }
        LoupeLens::copyOver(picture, rim, QPoint(0, 0), rimSpans.copied);
        LoupeLens::blendOver(picture, rim, QPoint(0, 0), rimSpans.blended);
        for (size_t i = 0; i < overlays.size(); ++i)
            LoupeLens::blendOver(picture, overlays[i], c.layers[i].at * c.ratio, spans[i]);
        // The pixels as they are (QImage::pixel would not give the premultiplied ones).
        const auto at = [](const QImage& image, int x, int y) {
            return reinterpret_cast<const QRgb*>(image.constScanLine(y))[x];
        };
        int differing = 0;
        QPoint firstDiffering(-1, -1);
        for (int y = 0; y < c.window.height(); ++y) {
            for (int x = 0; x < c.window.width(); ++x) {
                const QRgb beneath = at(frame, desktop.columns[size_t(x)], desktop.rows[size_t(y)]);
                const QPoint inPicture = QPoint(x, y) - c.at;
                QRgb want = beneath;
                if (picture.rect().contains(inPicture)) {
                    const QRgb over = at(picture, inPicture.x(), inPicture.y());
                    LoupeLens::drawOver(&want, &over, &beneath, 1);
                }
                if (at(window, x, y) != want && differing++ == 0)
                    firstDiffering = QPoint(x, y);
            }
        }
        EXPECT_EQ(differing, 0) << c.name << ": first differing at " << firstDiffering.x() << "," << firstDiffering.y();
    }
}
