// Scrolling capture speed. Stitching 80 frames of 1,600 x 1,200 of a synthetic page, against
// composing the same pieces alone (goal: at most 3 times that); and the two frame tests the
// capture loop runs on the GUI thread every 0.35 s, on 3,840 x 2,160 frames, against a plain
// grey conversion of one such frame (goal: at most 3 times that).
#include <QuorlinCaptureKit/ScrollCapture/ScrollImageStitcher.h>
#include <QuorlinCaptureKit/ScrollCapture/ScrollStepMatch.h>
#include <QuorlinCore/Logging/QuorlinLog.h>

#include <benchmark/benchmark.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

namespace {

QImage page(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    for (int y = 0; y < height; y += 100)
        painter.fillRect(0, y, width, 100, QColor::fromHsv((y / 100 * 47) % 360, 90, 245));
    QRandomGenerator random(3);
    for (int line = 6; line + 8 < height; line += 20) {
        for (int x = 10; x < width - 20;) {
            const int w = 4 + int(random.bounded(26));
            if (random.bounded(10) < 8)
                painter.fillRect(x, line, std::min(w, width - 10 - x), 8, QColor(32, 32, 48));
            x += w + 3 + int(random.bounded(6));
        }
    }
    return image;
}

const QList<ScrollCaptureFrame>& frames()
{
    static const QList<ScrollCaptureFrame> list = [] {
        const QImage source = page(1600, 1200 + 79 * 300);
        QList<ScrollCaptureFrame> result;
        for (int i = 0; i < 80; ++i)
            result.append({ source.copy(0, 300 * i, 1600, 1200), std::nullopt });
        return result;
    }();
    return list;
}

struct QuietLog {
    QuietLog()
    {
        previous = setQuorlinLogSink([](const QString&) {});
    }
    ~QuietLog() { setQuorlinLogSink(previous); }
    QuorlinLogSink previous;
};

void BM_Stitch80Frames(benchmark::State& state)
{
    QuietLog quiet;
    const auto& list = frames();
    for (auto _ : state) {
        const QImage image = ScrollImageStitcher::stitch(list, 0.2);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["perPair_ms"]
        = benchmark::Counter(79, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ComposeSameStrips(benchmark::State& state)
{
    QuietLog quiet;
    const auto& list = frames();
    const ScrollImageStitcher::Plan plan = ScrollImageStitcher::plan(list);
    for (auto _ : state) {
        const QImage image = ScrollImageStitcher::compose(list, plan.pieces);
        benchmark::DoNotOptimize(image.constBits());
    }
}

const QImage& uhd(int shift)
{
    static const QImage source = page(3840, 2160 + 200);
    static const QImage a = source.copy(0, 0, 3840, 2160);
    static const QImage b = source.copy(0, 200, 3840, 2160);
    return shift ? b : a;
}

void BM_VisiblyDifferent4K(benchmark::State& state)
{
    uhd(0); // the frames are made before the clock runs
    for (auto _ : state)
        benchmark::DoNotOptimize(ScrollImageStitcher::framesAreVisiblyDifferentFast(uhd(0), uhd(1), 140, 0.15, 0.05));
}

// What the capture loop measures for each frame it keeps: the shift from the last kept one.
void BM_StepMatch4K(benchmark::State& state)
{
    uhd(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(ScrollStepMatch::measure(uhd(0), uhd(1)).delta);
}

void BM_NearDuplicate4K(benchmark::State& state)
{
    QuietLog quiet;
    for (auto _ : state)
        benchmark::DoNotOptimize(ScrollImageStitcher::framesAreNearDuplicate(uhd(0), uhd(1), 600, 0.15, 0.05));
}

void BM_GreyConversion4K(benchmark::State& state)
{
    for (auto _ : state) {
        const QImage grey = uhd(0).convertToFormat(QImage::Format_Grayscale8);
        benchmark::DoNotOptimize(grey.constBits());
    }
}

} // namespace

BENCHMARK(BM_Stitch80Frames)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ComposeSameStrips)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VisiblyDifferent4K)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NearDuplicate4K)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StepMatch4K)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GreyConversion4K)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
