// One picture of the loupe as the magnifier window sends it at every frame the pointer moves: the
// default loupe (radius 140, factor 2.5) over a 1920x1080 display, the pointer a few pixels
// further each time, drawn into the window's picture. At pointer rate this is the application's
// largest share of a moving magnifier.
#include <QuorlinCore/Magnifier/ZoomSettingsProviding.h>
#include <QuorlinCore/Magnifier/ZoomView.h>

#include <FakeOverlaySettings.h>
#include <NoiseImage.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include <vector>

namespace {
struct Settings : ZoomSettingsProviding {
    double zoomFactor() const override { return 2.5; }
    double zoomRadius() const override { return 140; }
};

// The pointer's halo as the application shows it by default (radius 22, half opaque), which the
// loupe carries.
FakeOverlaySettings defaultHalo()
{
    FakeOverlaySettings halo;
    halo.halo = true;
    halo.haloSize = 22;
    halo.haloAlpha = 0.5;
    return halo;
}

// The loupe over a display of noise, the pointer on it, with the halo.
struct MovingLoupe {
    Settings settings;
    FakeOverlaySettings halo = defaultHalo();
    ZoomView view { &settings };
    MovingLoupe()
    {
        view.resize(1920, 1080);
        view.setFullScreenImage(noiseImage(QSize(1920, 1080), 7));
        view.setCursorOnScreen(true);
        view.setCarriedHalo(&halo);
    }
};
// 32 MiB walked between two pictures: by then the caches hold something else, as they do when the
// application draws a display frame apart (the server, the compositing manager and the other
// threads have had them).
class Elsewhere {
public:
    void walk()
    {
        for (size_t i = 0; i < bytes_.size(); i += 64)
            ++bytes_[i];
        benchmark::DoNotOptimize(bytes_.data());
    }

private:
    std::vector<char> bytes_ = std::vector<char>(size_t(32) << 20);
};
} // namespace

static void BM_LoupeWindowPicture(benchmark::State& state)
{
    MovingLoupe loupe;
    ZoomView& view = loupe.view;
    // The window's two pictures in turns, as the surface hands them out.
    QImage pictures[2] = { QImage(292, 292, QImage::Format_ARGB32_Premultiplied),
        QImage(292, 292, QImage::Format_ARGB32_Premultiplied) };
    int step = 0;
    for (auto _ : state) {
        const QPointF cursor(700 + (step % 200) * 3.3, 500 + (step % 150) * 1.7);
        view.setCursorLocal(cursor);
        QImage& picture = pictures[step % 2];
        view.drawWindowPicture(picture, QPoint(int(cursor.x()) - 146, 1080 - int(cursor.y()) - 146));
        benchmark::DoNotOptimize(picture.constBits());
        ++step;
    }
}
BENCHMARK(BM_LoupeWindowPicture)->Unit(benchmark::kMicrosecond);

// The same loupe as the window draws it: one picture handed out again at every frame (the server
// reads it while the next frame is drawn), the pointer on pixel centres and the window following
// it, so that only what moves is drawn again; with argument 0, drawn whole each time for comparison.
static void BM_LoupeWindowPictureDrawnOver(benchmark::State& state)
{
    MovingLoupe loupe;
    ZoomView& view = loupe.view;
    QImage picture(292, 292, QImage::Format_ARGB32_Premultiplied);
    int step = 0;
    for (auto _ : state) {
        const QPoint pixel(700 + (step % 200) * 3, 500 + (step % 150) * 2);
        view.setCursorLocal(QPointF(pixel) + QPointF(0.5, 0.5));
        view.drawWindowPicture(
            picture, QPoint(pixel.x() - 146, 1080 - pixel.y() - 1 - 146), state.range(0) != 0 && step > 0);
        benchmark::DoNotOptimize(picture.constBits());
        ++step;
    }
}
BENCHMARK(BM_LoupeWindowPictureDrawnOver)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// As the application draws it, a display frame apart: by then the server, the compositing manager
// and the other threads have had the caches, so each picture starts from memory, not from the
// processor's caches (32 MiB are walked between two pictures, untimed).
static void BM_LoupeWindowPictureDrawnOverFromMemory(benchmark::State& state)
{
    MovingLoupe loupe;
    ZoomView& view = loupe.view;
    QImage picture(292, 292, QImage::Format_ARGB32_Premultiplied);
    Elsewhere elsewhere;
    int step = 0;
    for (auto _ : state) {
        state.PauseTiming();
        elsewhere.walk();
        state.ResumeTiming();
        const QPoint pixel(700 + (step % 200) * 3, 500 + (step % 150) * 2);
        view.setCursorLocal(QPointF(pixel) + QPointF(0.5, 0.5));
        view.drawWindowPicture(picture, QPoint(pixel.x() - 146, 1080 - pixel.y() - 1 - 146), step > 0);
        benchmark::DoNotOptimize(picture.constBits());
        ++step;
    }
}
BENCHMARK(BM_LoupeWindowPictureDrawnOverFromMemory)->Unit(benchmark::kMicrosecond);

// What the opaque window puts: the loupe laid over the desktop beneath (the frame's pixels around
// the circle) in the window's picture, the window following the pointer. With argument 1, a
// display frame apart, as the application draws it: each picture starts from memory, not from the
// processor's caches, and the stream's picture of the display is a new one each time.
static void BM_LoupeOpaqueWindowPicture(benchmark::State& state)
{
    MovingLoupe loupe;
    ZoomView& view = loupe.view;
    const bool fromMemory = state.range(0) != 0;
    // A few pictures of the display in turns: the latest frame is seldom the one drawn last.
    std::vector<QImage> frames;
    if (fromMemory) {
        for (quint32 seed : { 7, 8, 9 })
            frames.push_back(noiseImage(QSize(1920, 1080), seed));
    }
    QImage picture(292, 292, QImage::Format_ARGB32_Premultiplied);
    Elsewhere elsewhere;
    int step = 0;
    for (auto _ : state) {
        if (fromMemory) {
            state.PauseTiming();
            elsewhere.walk();
            view.setFullScreenImage(frames[size_t(step) % frames.size()]);
            state.ResumeTiming();
        }
        const QPoint pixel(700 + (step % 200) * 3, 500 + (step % 150) * 2);
        view.setCursorLocal(QPointF(pixel) + QPointF(0.5, 0.5));
        view.drawOpaqueWindowPicture(picture, QPoint(pixel.x() - 146, 1080 - pixel.y() - 1 - 146));
        benchmark::DoNotOptimize(picture.constBits());
        ++step;
    }
}
BENCHMARK(BM_LoupeOpaqueWindowPicture)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
