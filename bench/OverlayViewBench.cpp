// One frame of a display's pointer overlay at 1920x1080 with the spotlight, the laser trail, four
// captions and a few clicks: the animation runs at 30 frames a second, so a frame must paint in a
// few milliseconds.
#include <QuorlinCore/Overlay/OverlayView.h>
#include <QuorlinCore/Time/MediaClock.h>

#include <FakeOverlaySettings.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

namespace {
// Every effect but the halo, as a busy lesson shows them.
FakeOverlaySettings busySettings()
{
    FakeOverlaySettings settings;
    settings.clickDuration = 0.6;
    settings.laser = true;
    settings.spotlight = 120;
    settings.haloTint = Qt::yellow;
    settings.leftColor = Qt::blue;
    settings.rightColor = Qt::red;
    settings.style = ClickEffectStyle::pobblePaw;
    return settings;
}
} // namespace

static void BM_PaintBusyFrame(benchmark::State& state)
{
    double now = 10;
    MediaClock::setSource([&now] { return now; });
    FakeOverlaySettings settings = busySettings();
    OverlayView view(&settings);
    view.resize(1920, 1080);
    view.setSpotlightActive(true);
    for (int i = 0; i < 16; ++i) {
        view.updateCursor(QPointF(400 + 20 * i, 500 + 5 * i), true);
        now += 0.02;
    }
    for (int i = 0; i < 4; ++i) {
        view.addClick(QPointF(300 + 200 * i, 300), i % 2 == 0);
        view.displayKeyPress(HotkeyKeyPress { { "Ctrl", "Shift", QString::number(i) }, true });
    }
    QImage frame(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        frame.fill(Qt::transparent);
        QPainter painter(&frame);
        view.paint(painter);
    }
    MediaClock::setSource({});
}
BENCHMARK(BM_PaintBusyFrame)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
