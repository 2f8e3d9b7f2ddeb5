// Cost of frames without our own windows, next to a plain XShm grab of the root window.
//
//   build/test/bench/FrameSourceBench            (needs an X display; skips without one)
//
// Cases, each a 1920×1080 area of the screen:
//   RawXShmRootGrab          xcb_shm_get_image of the root window, its pixels copied into a
//                            QImage: the floor any X capture into an image pays.
//   FrameSource/AsShown      the frame source's plain path: the root as shown, copied into a QImage.
//   FrameSource/LeaveOut/0   the frame source leaving out our own windows, none present.
//   FrameSource/LeaveOut/4   the same with four of our windows up (a full-screen translucent
//                            overlay, a managed window and two small override-redirect windows).
//   Stream30fps/...          the 30 fps stream: delivered frames a second and the whole process's
//                            CPU time per frame.
// Every case has a few windows of another connection on the screen. "fps" is frames per second of
// wall time; "CPU" is the benchmark thread's time per frame.
#include <QuorlinPlatform/Capture/LinuxDisplayFrameSource.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>

namespace {

const QRect area(0, 0, 1920, 1080);

double processCpuSeconds()
{
    timespec ts {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Windows of another X connection: what the frame source must keep.
class ForeignWindows {
public:
    ForeignWindows()
    {
        c_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c_))
            return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        const QRect rects[] = { { 100, 100, 900, 600 }, { 700, 300, 800, 600 }, { 1300, 50, 500, 900 } };
        const uint32_t colors[] = { 0x3060c0, 0x30a050, 0xc08030 };
        for (int i = 0; i < 3; ++i) {
            const xcb_window_t window = xcb_generate_id(c_);
            const uint32_t values[] = { colors[i], 1 };
            xcb_create_window(c_, XCB_COPY_FROM_PARENT, window, screen->root, int16_t(rects[i].x()),
                int16_t(rects[i].y()), uint16_t(rects[i].width()), uint16_t(rects[i].height()), 0,
                XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT,
                values);
            xcb_map_window(c_, window);
        }
        std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    }
    ~ForeignWindows() { xcb_disconnect(c_); }

private:
    xcb_connection_t* c_;
};

class Solid : public QWidget {
public:
    Solid(Qt::WindowFlags flags, const QColor& color, bool translucent)
        : QWidget(nullptr, flags)
        , color_(color)
    {
        if (translucent)
            setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(rect(), color_);
    }

private:
    QColor color_;
};

// Four of our own windows over the area.
std::vector<std::unique_ptr<QWidget>> showOwnWindows()
{
    const Qt::WindowFlags overlay = Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint
        | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput;
    std::vector<std::unique_ptr<QWidget>> windows;
    windows.push_back(std::make_unique<Solid>(overlay, QColor(255, 0, 255, 60), true));
    windows.back()->setGeometry(area);
    windows.push_back(std::make_unique<Solid>(Qt::Window, QColor(255, 0, 255), false));
    windows.back()->setGeometry(400, 300, 700, 500);
    windows.push_back(std::make_unique<Solid>(overlay, QColor(255, 0, 255), false));
    windows.back()->setGeometry(200, 800, 300, 200);
    windows.push_back(std::make_unique<Solid>(overlay, QColor(255, 0, 255), false));
    windows.back()->setGeometry(1500, 700, 240, 240);
    for (auto& window : windows) {
        window->show();
        (void)QTest::qWaitForWindowExposed(window.get());
    }
    QTest::qWait(200);
    return windows;
}

void RawXShmRootGrab(benchmark::State& state)
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const size_t bytes = size_t(area.width()) * size_t(area.height()) * 4;
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    void* data = shmat(id, nullptr, 0);
    const xcb_shm_seg_t seg = xcb_generate_id(c);
    std::free(xcb_request_check(c, xcb_shm_attach_checked(c, seg, uint32_t(id), 0)));
    shmctl(id, IPC_RMID, nullptr);
    for (auto _ : state) {
        std::free(xcb_shm_get_image_reply(c,
            xcb_shm_get_image(c, screen->root, 0, 0, uint16_t(area.width()), uint16_t(area.height()), ~0u,
                XCB_IMAGE_FORMAT_Z_PIXMAP, seg, 0),
            nullptr));
        QImage image(area.size(), QImage::Format_RGB32);
        for (int y = 0; y < area.height(); ++y)
            std::memcpy(image.scanLine(y), static_cast<const uchar*>(data) + size_t(y) * size_t(area.width()) * 4,
                size_t(area.width()) * 4);
        benchmark::DoNotOptimize(image.constBits());
    }
    xcb_shm_detach(c, seg);
    shmdt(data);
    xcb_disconnect(c);
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void FrameSourceGrab(benchmark::State& state, bool leaveOut, int ownWindows)
{
    LinuxDisplayFrameSource source;
    std::vector<std::unique_ptr<QWidget>> windows;
    if (ownWindows > 0)
        windows = showOwnWindows();
    DisplayFrameSource::Filter filter;
    filter.leaveOutOwnWindows = leaveOut;
    if (leaveOut && !source.canLeaveOutOwnWindows()) {
        state.SkipWithError("no Composite extension");
        return;
    }
    for (auto _ : state) {
        QImage image = source.grab(area, QSize(), filter);
        if (image.isNull()) {
            state.SkipWithError("grab failed");
            break;
        }
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void Stream30fps(benchmark::State& state, int ownWindows)
{
    LinuxDisplayFrameSource source;
    std::vector<std::unique_ptr<QWidget>> windows;
    if (ownWindows > 0)
        windows = showOwnWindows();
    std::atomic<int> frames { 0 };
    double seconds = 0;
    double cpu = 0;
    for (auto _ : state) {
        DisplayFrameSource::StreamConfiguration configuration;
        configuration.sourceRect = area;
        frames = 0;
        const double cpuBefore = processCpuSeconds();
        const auto before = std::chrono::steady_clock::now();
        if (source.startStream(configuration, [&](const DisplayFrame&) { ++frames; })) {
            state.SkipWithError("stream failed to start");
            return;
        }
        std::this_thread::sleep_for(std::chrono::seconds(2));
        source.stopStream();
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
        cpu = processCpuSeconds() - cpuBefore;
    }
    state.counters["fps"] = frames / seconds;
    state.counters["cpu_ms_per_frame"] = frames > 0 ? cpu * 1000.0 / frames : 0.0;
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "FrameSourceBench: no DISPLAY; skipped\n");
        return 0;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication application(argc, argv);
    const ForeignWindows others;

    benchmark::RegisterBenchmark("RawXShmRootGrab", RawXShmRootGrab)->UseRealTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("FrameSource/AsShown", FrameSourceGrab, false, 0)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("FrameSource/LeaveOut/0", FrameSourceGrab, true, 0)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("FrameSource/LeaveOut/4", FrameSourceGrab, true, 4)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Stream30fps/LeaveOut/0", Stream30fps, 0)
        ->Iterations(1)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Stream30fps/LeaveOut/4", Stream30fps, 4)
        ->Iterations(1)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
