// The window picker over 40 windows of another program, next to a plain loop that reads the same
// windows from their Composite pixmaps and scales them to thumbnails.
//
//   build/test/bench/WindowPickerBench            (needs an X display with an EWMH window
//                                                  manager; best with a compositor; skips
//                                                  without a display)
//
// Cases:
//   PlainPixmapLoop        the frame source's one-window pictures of the 40 windows, each scaled
//                          to 360 pixels wide, one after another on one thread: the floor.
//   Picker/ToGrid          a new picker and its present() (one turn, as in the application)
//                          until the grid of cards shows.
//   Picker/ToLastThumbnail present() until the last (40th) card has its thumbnail; counters:
//                          "vsPlain" is this time over the plain loop's (goal: at most 1.5), and
//                          "maxStall_ms" the longest wait of the GUI thread's event loop
//                          meanwhile (goal: under one 60 Hz frame, 16.7 ms); "maxStallCpu_ms" the
//                          longest the GUI thread itself computed without turning (on a busy
//                          machine the wait also holds time other programs took); "laterStall…" the
//                          same over all opens but the first of each case. Each picker is closed
//                          and the next opened 1.5 s later, as a user would. Windows that did not
//                          change since the last open keep their thumbnails.
//   Picker/ToLastThumbnailChanged
//                          the same, with every window drawn into anew before each open: no
//                          thumbnail can be kept, all 40 are read again.
#include <QuorlinCaptureKit/Screenshot/ScreenshotManager.h>
#include <QuorlinCaptureKit/WindowPicker/WindowCapturePickerModel.h>
#include <QuorlinCaptureKit/WindowPicker/WindowCapturePickerView.h>
#include <QuorlinCaptureKit/WindowPicker/WindowCapturePickerWindow.h>
#include <QuorlinPlatform/Capture/DisplayFrameSource.h>
#include <QuorlinPlatform/Windows/WindowListService.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

namespace {

constexpr int windowCount = 40;
// Between a picker's closing and the next opening.
constexpr int idleBetweenOpensMs = 1500;
double plainLoopMs = 0;

// 40 ordinary managed windows of another X connection, each with a class and a title.
class ForeignWindows {
public:
    ForeignWindows()
    {
        c_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c_))
            return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        for (int i = 0; i < windowCount; ++i) {
            const xcb_window_t window = xcb_generate_id(c_);
            const uint32_t values[] = { 0x203040u + uint32_t(i) * 0x050301u };
            const int x = 40 + (i % 8) * 200;
            const int y = 40 + (i / 8) * 190;
            xcb_create_window(c_, XCB_COPY_FROM_PARENT, window, screen->root, int16_t(x), int16_t(y), 640, 400, 0,
                XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, values);
            const QByteArray title = QStringLiteral("Document %1").arg(i + 1).toUtf8();
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                uint32_t(title.size()), title.constData());
            const char wmClass[] = "bench\0Bench\0";
            xcb_change_property(
                c_, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof wmClass - 1, wmClass);
            xcb_map_window(c_, window);
            windows_.push_back(window);
        }
        std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    }
    ~ForeignWindows() { xcb_disconnect(c_); }

    const std::vector<xcb_window_t>& windows() const { return windows_; }

    // Every window gets a new background colour and paints it.
    void repaintAll()
    {
        ++round_;
        for (size_t i = 0; i < windows_.size(); ++i) {
            const uint32_t values[] = { 0x203040u + uint32_t(i) * 0x050301u + uint32_t(round_ % 7) * 0x101010u };
            xcb_change_window_attributes(c_, windows_[i], XCB_CW_BACK_PIXEL, values);
            xcb_clear_area(c_, 0, windows_[i], 0, 0, 0, 0);
        }
        std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    }

private:
    xcb_connection_t* c_;
    std::vector<xcb_window_t> windows_;
    int round_ = 0;
};

void PlainPixmapLoop(benchmark::State& state, const ForeignWindows* windows)
{
    auto source = DisplayFrameSource::create();
    double total = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        int made = 0;
        for (const xcb_window_t window : windows->windows()) {
            QImage image = source->grabWindow(window);
            if (image.isNull())
                continue;
            if (image.width() > 360)
                image = image.scaledToWidth(360, Qt::SmoothTransformation);
            benchmark::DoNotOptimize(image);
            ++made;
        }
        total += timer.nsecsElapsed() / 1e6;
        state.counters["pictures"] = made;
    }
    plainLoopMs = total / double(state.iterations());
}

qint64 threadCpuNanoseconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The longest wait between turns of the GUI thread's event loop, and the longest time the GUI
// thread itself computed between two turns (the part of a wait that is not other programs
// holding the processors or the X server).
class StallWatch : public QObject {
public:
    StallWatch()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1);
        connect(&timer_, &QTimer::timeout, this, [this] {
            const qint64 now = clock_.nsecsElapsed();
            const qint64 cpu = threadCpuNanoseconds();
            longest_ = std::max(longest_, now - last_);
            longestCpu_ = std::max(longestCpu_, cpu - lastCpu_);
            last_ = now;
            lastCpu_ = cpu;
        });
        clock_.start();
        lastCpu_ = threadCpuNanoseconds();
        timer_.start();
    }
    double longestMs() const { return longest_ / 1e6; }
    double longestCpuMs() const { return longestCpu_ / 1e6; }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
    qint64 lastCpu_ = 0;
    qint64 longestCpu_ = 0;
};

enum class Until { grid, lastThumbnail, lastThumbnailChanged };

void Picker(benchmark::State& state, Until until, ForeignWindows* windows)
{
    const bool toLastThumbnail = until != Until::grid;
    double stall = 0;
    double stallCpu = 0;
    double laterStall = 0;
    double laterStallCpu = 0;
    int opened = 0;
    double total = 0;
    qsizetype cards = 0;
    for (auto _ : state) {
        if (until == Until::lastThumbnailChanged) {
            windows->repaintAll();
            // The server's damage reports are on their way before the picker opens.
            QTest::qWait(20);
        }
        QCoreApplication::processEvents();
        StallWatch watch;
        QElapsedTimer timer;
        timer.start();
        // As the application does: the picker is made and presented in one turn of the loop.
        std::unique_ptr<WindowCapturePickerWindow> owned(
            WindowCapturePickerWindow::make([](const WindowCapturePickerItem&) {}, [] {}));
        WindowCapturePickerWindow& window = *owned;
        window.present(QGuiApplication::primaryScreen());
        const auto done = [&] {
            if (window.view().state() != WindowCapturePickerView::State::grid)
                return false;
            if (!toLastThumbnail)
                return true;
            const auto& items = window.model().items();
            return !items.isEmpty() && !items.last().thumbnail.isNull();
        };
        while (!done() && timer.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const double elapsed = timer.nsecsElapsed() / 1e6;
        QCoreApplication::processEvents();
        total += elapsed;
        stall = std::max(stall, watch.longestMs());
        stallCpu = std::max(stallCpu, watch.longestCpuMs());
        // Later opens: the first one of the process also pays for Qt's one-time set-up.
        if (opened++ > 0) {
            laterStall = std::max(laterStall, watch.longestMs());
            laterStallCpu = std::max(laterStallCpu, watch.longestCpuMs());
        }
        cards = window.view().cards().size();
        state.SetIterationTime(elapsed / 1000.0);
        // The picker closes; the user's next opening comes a moment later (the application
        // readies the next picker meanwhile).
        owned.reset();
        QTest::qWait(idleBetweenOpensMs);
    }
    state.counters["cards"] = double(cards);
    state.counters["maxStall_ms"] = stall;
    state.counters["maxStallCpu_ms"] = stallCpu;
    state.counters["laterStall_ms"] = laterStall;
    state.counters["laterStallCpu_ms"] = laterStallCpu;
    if (toLastThumbnail && plainLoopMs > 0)
        state.counters["vsPlain"] = total / double(state.iterations()) / plainLoopMs;
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "WindowPickerBench: no DISPLAY; skipped\n");
        return 0;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication application(argc, argv);
    ForeignWindows windows;
    // What the application readies some time after start-up.
    ScreenshotManager::warmUp();
    WindowCapturePickerWindow::warmUp();
    // Let the window manager frame and list them.
    QTest::qWait(1500);
    QString failure;
    const auto listed = WindowListService::shared().queryWindowsFrontToBack(&failure);
    std::fprintf(stderr, "WindowPickerBench: %d windows listed%s\n", listed ? int(listed->size()) : -1,
        listed ? "" : qPrintable(QStringLiteral(" (") + failure + QStringLiteral(")")));

    benchmark::RegisterBenchmark("PlainPixmapLoop", PlainPixmapLoop, &windows)
        ->Iterations(5)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Picker/ToGrid", Picker, Until::grid, &windows)
        ->Iterations(5)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Picker/ToLastThumbnailChanged", Picker, Until::lastThumbnailChanged, &windows)
        ->Iterations(5)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Picker/ToLastThumbnail", Picker, Until::lastThumbnail, &windows)
        ->Iterations(5)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
