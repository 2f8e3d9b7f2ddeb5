#include <QuorlinCore/Magnifier/ZoomSettingsProviding.h>
#include <QuorlinCore/Magnifier/ZoomView.h>

#include <NoiseImage.h>

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>

namespace {

struct LoupeSettings : ZoomSettingsProviding {
    double factor = 2.5;
    double radius = 140;
    double zoomFactor() const override { return factor; }
    double zoomRadius() const override { return radius; }
};

// One frame of a moving loupe: where the pointer is (view pixels, y-down), where the window lies
// (its top-left corner in the view) and the factor.
struct LoupeStep {
    QPointF pointer;
    QPoint window;
    double factor = 2.5;
};

} // namespace

// The window's picture, drawn into again at each frame with only what moved, is at every frame
// the picture drawn whole: the pointer moving within the window and with it, the loupe changing
// its place within a pixel and its label, at one, one and a half and two device pixels a pixel,
// and a loupe so small that its label reaches over the clear corner and the rim.
TEST(ZoomView, TheWindowsPictureDrawnOverIsThePictureDrawnWhole)
{
    const struct {
        const char* name;
        double radius;
        qreal ratio;
        std::vector<LoupeStep> steps;
    } cases[] = {
        { "moving with the window", 140, 1.0,
            { { { 300.5, 200.5 }, { 154, 54 } }, { { 309.5, 204.5 }, { 163, 58 } }, { { 321.5, 199.5 }, { 175, 53 } },
                { { 330.5, 190.5 }, { 184, 44 } } } },
        { "moving within a still window", 140, 1.0,
            { { { 300.5, 200.5 }, { 150, 50 } }, { { 303.5, 201.5 }, { 150, 50 } }, { { 301.5, 198.5 }, { 150, 50 } } } },
        { "a place within a pixel and a factor that change", 140, 1.0,
            { { { 300.5, 200.5 }, { 154, 54 } }, { { 301.0, 200.5 }, { 155, 54 } }, { { 302.0, 201.0 }, { 156, 55 } },
                { { 303.5, 201.5 }, { 157, 55 }, 3.0 }, { { 304.5, 202.5 }, { 158, 56 }, 3.0 },
                { { 305.5, 203.5 }, { 159, 57 } } } },
        { "two device pixels a pixel", 140, 2.0,
            { { { 300.5, 200.5 }, { 154, 54 } }, { { 306.5, 203.5 }, { 160, 57 } }, { { 311.5, 190.5 }, { 165, 44 } } } },
        { "a device pixel and a half a pixel", 140, 1.5,
            { { { 300.5, 200.5 }, { 154, 54 } }, { { 305.5, 207.5 }, { 159, 61 } }, { { 296.5, 209.5 }, { 150, 63 } } } },
        { "a small loupe", 80, 1.0,
            { { { 300.5, 200.5 }, { 214, 114 } }, { { 307.5, 206.5 }, { 221, 120 } }, { { 312.5, 199.5 }, { 226, 113 } } } },
    };
    for (const auto& c : cases) {
        LoupeSettings settings;
        settings.radius = c.radius;
        // One view draws over its picture, the other (as a fresh window would) draws whole ones.
        ZoomView view(&settings);
        ZoomView fresh(&settings);
        for (ZoomView* each : { &view, &fresh }) {
            each->resize(640, 480);
            each->setCursorOnScreen(true);
        }
        const QSize side(int(std::ceil(2 * c.radius)) + 12, int(std::ceil(2 * c.radius)) + 12);
        QImage kept(side * c.ratio, QImage::Format_ARGB32_Premultiplied);
        kept.setDevicePixelRatio(c.ratio);
        kept.fill(qRgba(10, 20, 30, 40));
        int frame = 0;
        for (const LoupeStep& step : c.steps) {
            settings.factor = step.factor;
            // A new picture of the screen at each frame: the lens changes all over.
            const QImage screen = noiseImage(QSize(640, 480) * c.ratio, quint32(++frame));
            for (ZoomView* each : { &view, &fresh }) {
                each->setFullScreenImage(screen);
                each->setCursorLocal(QPointF(step.pointer.x(), 480 - step.pointer.y()));
            }
            view.drawWindowPicture(kept, step.window, true);
            QImage whole(kept.size(), QImage::Format_ARGB32_Premultiplied);
            whole.setDevicePixelRatio(c.ratio);
            whole.fill(qRgba(50, 40, 30, 60));
            fresh.drawWindowPicture(whole, step.window);
            ASSERT_EQ(view.layout().kind, ZoomLoupeLayout::Kind::loupe) << c.name;
            EXPECT_TRUE(kept == whole) << c.name << ", frame " << frame;
        }
    }
}
