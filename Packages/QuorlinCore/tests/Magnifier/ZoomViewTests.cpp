#include <QuorlinCore/Magnifier/LoupeLens.h>
#include <QuorlinCore/Magnifier/ZoomSettingsProviding.h>
#include <QuorlinCore/Magnifier/ZoomView.h>
#include <QuorlinCore/Overlay/OverlayView.h>

#include <FakeOverlaySettings.h>

#include <NoiseImage.h>

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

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
            { { { 300.5, 200.5 }, { 150, 50 } }, { { 303.5, 201.5 }, { 150, 50 } },
                { { 301.5, 198.5 }, { 150, 50 } } } },
        { "a place within a pixel and a factor that change", 140, 1.0,
            { { { 300.5, 200.5 }, { 154, 54 } }, { { 301.0, 200.5 }, { 155, 54 } }, { { 302.0, 201.0 }, { 156, 55 } },
                { { 303.5, 201.5 }, { 157, 55 }, 3.0 }, { { 304.5, 202.5 }, { 158, 56 }, 3.0 },
                { { 305.5, 203.5 }, { 159, 57 } } } },
        { "two device pixels a pixel", 140, 2.0,
            { { { 300.5, 200.5 }, { 154, 54 } }, { { 306.5, 203.5 }, { 160, 57 } },
                { { 311.5, 190.5 }, { 165, 44 } } } },
        { "a device pixel and a half a pixel", 140, 1.5,
            { { { 300.5, 200.5 }, { 154, 54 } }, { { 305.5, 207.5 }, { 159, 61 } },
                { { 296.5, 209.5 }, { 150, 63 } } } },
        { "a small loupe", 80, 1.0,
            { { { 300.5, 200.5 }, { 214, 114 } }, { { 307.5, 206.5 }, { 221, 120 } },
                { { 312.5, 199.5 }, { 226, 113 } } } },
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

namespace {

// What the opaque window showed when it was drawn in two passes: the view's own picture
// (drawWindowPicture), laid over the desktop beneath row by row. Each device pixel of the window
// shows the frame's pixel under its centre, the nearest one where the frame does not reach, or
// black under the boxes.
QImage twoPassWindowPicture(
    ZoomView& view, const QSize& size, qreal ratio, const QPoint& origin, const QSize& frameSize)
{
    QImage drawn(size, QImage::Format_ARGB32_Premultiplied);
    drawn.setDevicePixelRatio(ratio);
    drawn.fill(qRgba(1, 2, 3, 4));
    view.drawWindowPicture(drawn, origin);
    const QImage& frame = view.frameImage();
    const QRect area = view.frameArea();
    const bool overBlack = view.layout().kind != ZoomLoupeLayout::Kind::loupe || frame.isNull();
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    std::vector<QRgb> beneath(size_t(size.width()));
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            if (overBlack) {
                beneath[size_t(x)] = qRgb(0, 0, 0);
                continue;
            }
            const qreal scaleX = qreal(frameSize.width()) / view.width();
            const qreal scaleY = qreal(frameSize.height()) / view.height();
            const int frameX = int(std::floor((origin.x() + (x + 0.5) / ratio) * scaleX));
            const int frameY = int(std::floor((origin.y() + (y + 0.5) / ratio) * scaleY));
            beneath[size_t(x)] = frame.pixel(std::clamp(frameX - area.left(), 0, frame.width() - 1),
                std::clamp(frameY - area.top(), 0, frame.height() - 1));
        }
        LoupeLens::drawOver(reinterpret_cast<QRgb*>(picture.scanLine(y)),
            reinterpret_cast<const QRgb*>(drawn.constScanLine(y)), beneath.data(), size.width());
    }
    return picture;
}

// Where the magnifier's window lies for the view's drawing: around the loupe (one size wherever
// it is), or around a box, cut at the display's edges.
QRect windowPlace(const ZoomView& view)
{
    const ZoomLoupeLayout layout = view.layout();
    const QRect display(QPoint(0, 0), view.size());
    if (layout.kind == ZoomLoupeLayout::Kind::nothing)
        return QRect(0, 0, 1, 1);
    if (layout.kind != ZoomLoupeLayout::Kind::loupe)
        return layout.paintedBounds().toAlignedRect().adjusted(-1, -1, 1, 1) & display;
    const QRectF bounds = layout.paintedBounds();
    const int side = int(std::ceil(std::max(bounds.width(), bounds.height()))) + 4;
    const QPointF centre = layout.loupeRect.center();
    return QRect(int(std::floor(centre.x())) - side / 2, int(std::floor(centre.y())) - side / 2, side, side) & display;
}

} // namespace

// The opaque window's picture, drawn in one pass straight over the desktop, holds the same pixels
// as the view's own picture laid over the desktop beneath: frame after frame of a moving loupe
// (each with a new picture of the screen) in the middle of the display and cut at its edges, at
// one, one and a half and two device pixels a pixel, with a frame that holds only part of the
// crop or of the display, one scaled to the display (the desktop beneath gathered), a small loupe
// whose label reaches over its rim, a factor that changes, and the loading and error boxes.
TEST(ZoomView, TheOpaqueWindowsPictureIsTheViewsPictureOverTheDesktopBeneath)
{
    enum class Frame { whole, part, none };
    struct Step {
        QPointF pointer; // view pixels, y-down
        double factor = 2.5;
    };
    const struct {
        const char* name;
        qreal ratio;
        double radius;
        Frame frame;
        // The frame's size (empty: the display's in device pixels) and, for a part, the part.
        QSize frameSize;
        QRect part;
        std::optional<QString> error;
        std::vector<Step> steps;
    } cases[] = {
        { "in the middle", 1.0, 140, Frame::whole, {}, {}, {},
            { { { 300.5, 200.5 } }, { { 309.5, 204.5 } }, { { 321.3, 199.8 } }, { { 330.0, 190.0 } },
                { { 331.0, 191.0 } } } },
        { "in the middle, two device pixels a pixel", 2.0, 140, Frame::whole, {}, {}, {},
            { { { 300.5, 200.5 } }, { { 306.5, 203.5 } }, { { 311.25, 190.75 } }, { { 312.0, 191.0 } } } },
        { "in the middle, a device pixel and a half a pixel", 1.5, 140, Frame::whole, {}, {}, {},
            { { { 300.5, 200.5 } }, { { 305.5, 207.5 } }, { { 296.0, 209.0 } }, { { 297.0, 210.0 } } } },
        { "cut at the display's edges", 1.0, 140, Frame::whole, {}, {}, {},
            { { { 20.5, 240.5 } }, { { 10.5, 5.5 } }, { { 0.5, 0.5 } }, { { 630.5, 300.5 } }, { { 639.5, 479.5 } },
                { { 320.5, 475.5 } }, { { 320.5, 470.5 } }, { { 150.5, 100.5 } } } },
        { "cut at the display's edges, two device pixels a pixel", 2.0, 140, Frame::whole, {}, {}, {},
            { { { 20.5, 240.5 } }, { { 10.0, 5.0 } }, { { 630.5, 300.5 } }, { { 639.5, 479.5 } },
                { { 320.5, 475.5 } } } },
        { "a frame of part of the display, holding the crop", 1.0, 140, Frame::part, QSize(640, 480),
            QRect(200, 120, 260, 220), {}, { { { 300.5, 200.5 } }, { { 340.5, 250.5 } }, { { 420.5, 320.5 } } } },
        { "a frame that holds only part of the crop", 1.0, 140, Frame::part, QSize(640, 480), QRect(280, 170, 70, 60),
            {}, { { { 300.5, 200.5 } }, { { 330.5, 230.5 } }, { { 400.5, 260.5 } } } },
        { "a frame that holds only part of the crop, two device pixels a pixel", 2.0, 140, Frame::part,
            QSize(1280, 960), QRect(560, 340, 140, 120), {},
            { { { 300.5, 200.5 } }, { { 330.5, 230.5 } }, { { 20.5, 20.5 } } } },
        { "a frame larger than the display (the desktop beneath gathered)", 1.0, 140, Frame::whole, QSize(1280, 960),
            {}, {}, { { { 300.5, 200.5 } }, { { 311.5, 207.5 } }, { { 630.5, 470.5 } } } },
        { "a frame of the display's points at two device pixels a pixel (gathered)", 2.0, 140, Frame::whole,
            QSize(640, 480), {}, {}, { { { 300.5, 200.5 } }, { { 303.5, 201.5 } }, { { 5.5, 300.5 } } } },
        { "a small loupe whose label reaches over its rim", 1.0, 80, Frame::whole, {}, {}, {},
            { { { 300.5, 200.5 } }, { { 307.5, 206.5 } }, { { 5.5, 474.5 } } } },
        { "a factor that changes", 1.0, 140, Frame::whole, {}, {}, {},
            { { { 300.5, 200.5 } }, { { 301.5, 200.5 }, 3.0 }, { { 302.5, 201.5 }, 3.0 }, { { 303.5, 201.5 }, 2.0 } } },
        { "the loading box", 1.0, 140, Frame::none, {}, {}, {}, { { { 300.5, 200.5 } }, { { 310.5, 200.5 } } } },
        { "the loading box, two device pixels a pixel", 2.0, 140, Frame::none, {}, {}, {}, { { { 300.5, 200.5 } } } },
        { "the error box", 1.0, 140, Frame::whole, {}, {}, QStringLiteral("No access"),
            { { { 300.5, 200.5 } }, { { 5.5, 5.5 } } } },
    };
    const QSize display(640, 480);
    for (const auto& c : cases) {
        LoupeSettings settings;
        settings.radius = c.radius;
        // One view draws every frame into the same window picture, as the window does; the other
        // draws the reference afresh.
        ZoomView view(&settings);
        ZoomView reference(&settings);
        for (ZoomView* each : { &view, &reference }) {
            each->resize(display);
            each->setCursorOnScreen(true);
            each->setErrorMessage(c.error);
        }
        const QSize frameSize = c.frameSize.isEmpty() ? display * c.ratio : c.frameSize;
        QImage window;
        int frame = 0;
        for (const Step& step : c.steps) {
            settings.factor = step.factor;
            ++frame;
            for (ZoomView* each : { &view, &reference }) {
                each->setCursorLocal(QPointF(step.pointer.x(), display.height() - step.pointer.y()));
                if (c.frame == Frame::whole)
                    each->setFrame(noiseImage(frameSize, quint32(frame)), QRect(QPoint(0, 0), frameSize), frameSize);
                else if (c.frame == Frame::part)
                    each->setFrame(noiseImage(c.part.size(), quint32(frame)), c.part, frameSize);
            }
            const QRect place = windowPlace(view);
            const QSize size = place.size() * c.ratio;
            if (window.size() != size) {
                window = QImage(size, QImage::Format_ARGB32_Premultiplied);
                window.fill(qRgba(200, 10, 10, 255));
            }
            window.setDevicePixelRatio(c.ratio);
            view.drawOpaqueWindowPicture(window, place.topLeft());
            const QImage want = twoPassWindowPicture(reference, size, c.ratio, place.topLeft(), frameSize);
            int differing = 0;
            QPoint firstDiffering(-1, -1);
            for (int y = 0; y < size.height(); ++y) {
                for (int x = 0; x < size.width(); ++x) {
                    if (window.pixel(x, y) != want.pixel(x, y) && differing++ == 0)
                        firstDiffering = QPoint(x, y);
                }
            }
            EXPECT_EQ(differing, 0) << c.name << ", frame " << frame << ": the window at " << place.x() << ","
                                    << place.y() << " " << place.width() << "x" << place.height()
                                    << ", first differing at " << firstDiffering.x() << "," << firstDiffering.y();
        }
    }
}

// The halo the loupe carries for the pointer overlay lies over the loupe's picture just as the
// overlay draws it (OverlayView::paintHalo) over the same picture: frame after frame of a moving
// loupe, at one and two device pixels a pixel, cut at the display's corner, at a point between
// pixels (a second display's matching point), and with the halo's look changing between frames.
TEST(ZoomView, TheCarriedHaloLiesOverTheLoupeAsTheOverlayDrawsIt)
{
    struct Step {
        QPointF pointer; // view pixels, y-down
        qreal haloRadius = 22;
        QColor haloColor = QColor(255, 220, 0);
    };
    const struct {
        const char* name;
        qreal ratio;
        std::vector<Step> steps;
    } cases[] = {
        { "in the middle", 1.0, { { { 300.5, 200.5 } }, { { 309.5, 204.5 } }, { { 331.5, 190.5 } } } },
        { "two device pixels a pixel", 2.0, { { { 300.5, 200.5 } }, { { 306.5, 203.5 } }, { { 312.0, 191.0 } } } },
        { "cut at the display's corner", 1.0, { { { 3.5, 3.5 } }, { { 0.5, 0.5 } }, { { 639.5, 479.5 } } } },
        { "between pixels", 1.0, { { { 300.25, 200.75 } }, { { 301.75, 201.25 } }, { { 302.5, 202.5 } } } },
        { "a look that changes", 1.0,
            { { { 300.5, 200.5 } }, { { 301.5, 200.5 }, 40 }, { { 302.5, 201.5 }, 40, QColor(40, 120, 255) },
                { { 303.5, 201.5 } } } },
    };
    const QSize display(640, 480);
    for (const auto& c : cases) {
        LoupeSettings settings;
        FakeOverlaySettings overlay;
        overlay.halo = true;
        overlay.haloAlpha = 0.8;
        ZoomView view(&settings);
        ZoomView reference(&settings);
        view.setCarriedHalo(&overlay);
        int frame = 0;
        for (const Step& step : c.steps) {
            overlay.haloSize = step.haloRadius;
            overlay.haloTint = step.haloColor;
            ++frame;
            const QSize frameSize = display * c.ratio;
            for (ZoomView* each : { &view, &reference }) {
                each->resize(display);
                each->setCursorOnScreen(true);
                each->setCursorLocal(QPointF(step.pointer.x(), display.height() - step.pointer.y()));
                each->setFrame(noiseImage(frameSize, quint32(frame)), QRect(QPoint(0, 0), frameSize), frameSize);
            }
            const QRect place = windowPlace(view);
            const QSize size = place.size() * c.ratio;
            QImage window(size, QImage::Format_ARGB32_Premultiplied);
            window.setDevicePixelRatio(c.ratio);
            view.drawOpaqueWindowPicture(window, place.topLeft());
            QImage want(size, QImage::Format_ARGB32_Premultiplied);
            want.setDevicePixelRatio(c.ratio);
            reference.drawOpaqueWindowPicture(want, place.topLeft());
            {
                QPainter painter(&want);
                painter.translate(-place.topLeft());
                OverlayView::paintHalo(painter, overlay, QSizeF(display), reference.cursorLocal(), true);
            }
            int differing = 0;
            int haloPixels = 0;
            QPoint firstDiffering(-1, -1);
            for (int y = 0; y < size.height(); ++y) {
                for (int x = 0; x < size.width(); ++x) {
                    const QRgb got = window.pixel(x, y);
                    const QRgb wanted = want.pixel(x, y);
                    const int worst = std::max({ std::abs(qRed(got) - qRed(wanted)),
                        std::abs(qGreen(got) - qGreen(wanted)), std::abs(qBlue(got) - qBlue(wanted)) });
                    if (worst > 1 && differing++ == 0)
                        firstDiffering = QPoint(x, y);
                }
            }
            QImage bare(size, QImage::Format_ARGB32_Premultiplied);
            bare.setDevicePixelRatio(c.ratio);
            reference.drawOpaqueWindowPicture(bare, place.topLeft());
            for (int y = 0; y < size.height(); ++y) {
                for (int x = 0; x < size.width(); ++x)
                    haloPixels += window.pixel(x, y) != bare.pixel(x, y) ? 1 : 0;
            }
            EXPECT_EQ(differing, 0) << c.name << ", frame " << frame << ": first differing at " << firstDiffering.x()
                                    << "," << firstDiffering.y();
            EXPECT_GT(haloPixels, 100) << c.name << ", frame " << frame << ": no halo drawn";
        }
    }
}
