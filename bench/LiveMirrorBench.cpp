// The software display mirror, next to a plain XShm grab in the same run.
//
//   build/test/bench/LiveMirrorBench            (needs an X display; skips without one)
//
//   RawXShmRootGrab      xcb_shm_get_image of a 1920×1080 area copied into a QImage: the floor.
//   MirrorFrame          one mirror frame: the source display grabbed as shown, scaled to the
//                        presenter display and painted aspect-fit on black (goal ≤ 3× the floor).
//   MirrorIdle           the mirror's stream over a still screen for one second: frames delivered
//                        after the first (goal: none) and the process's CPU time.
#include <QuorlinLectureKit/Slides/NormalizedSlideSpace.h>
#include <QuorlinPlatform/Capture/LinuxDisplayFrameSource.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

const QRect area(0, 0, 1920, 1080);

double processCpuSeconds()
{
    timespec ts {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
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
}

void MirrorFrame(benchmark::State& state, QSize presenter)
{
    LinuxDisplayFrameSource source;
    DisplayFrameSource::Filter filter;
    filter.leaveOutOwnWindows = false;
    QImage target(presenter, QImage::Format_RGB32);
    const QSize scaled = area.size().scaled(presenter, Qt::KeepAspectRatio);
    for (auto _ : state) {
        const QImage frame = source.grab(area, scaled, filter);
        if (frame.isNull()) {
            state.SkipWithError("grab failed");
            break;
        }
        QPainter painter(&target);
        painter.fillRect(target.rect(), Qt::black);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(NormalizedSlideSpace::aspectFitRect(QSizeF(area.size()), QRectF(target.rect())), frame);
        painter.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}

void MirrorIdle(benchmark::State& state)
{
    for (auto _ : state) {
        LinuxDisplayFrameSource source;
        int frames = 0;
        QObject::connect(&source, &DisplayFrameSource::frameReady, &source, [&](const DisplayFrame&) { ++frames; });
        DisplayStreamConfiguration configuration;
        configuration.sourceRect = area;
        configuration.outputSize = QSize(1280, 720);
        configuration.onlyWhenChanged = true;
        configuration.filter.leaveOutOwnWindows = false;
        if (source.startStream(configuration)) {
            state.SkipWithError("stream failed");
            break;
        }
        QElapsedTimer timer;
        timer.start();
        while (frames == 0 && timer.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const int first = frames;
        const double cpu = processCpuSeconds();
        timer.restart();
        while (timer.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        state.counters["framesWhileStill"] = frames - first;
        state.counters["cpuMsWhileStill"] = (processCpuSeconds() - cpu) * 1000;
        source.stopStream();
    }
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "LiveMirrorBench: no DISPLAY; skipped\n");
        return 0;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication application(argc, argv);
    benchmark::RegisterBenchmark("RawXShmRootGrab", RawXShmRootGrab)->UseRealTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("MirrorFrame/1920x1080", MirrorFrame, QSize(1920, 1080))
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("MirrorFrame/1280x720", MirrorFrame, QSize(1280, 720))
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("MirrorIdle", MirrorIdle)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
