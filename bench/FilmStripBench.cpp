// The trim editor's film strip of a fresh recording: 64 pictures of 320×180 across an 8-s 1080p30
// H.264 screen recording, decoded as the strip decodes them (one sampler, pictures in time order).
// Decoded on every core (/0) and on one thread as the strip does (/1). Besides the wall time it
// reports the processor time of the whole process (every decoding thread, user and system): the
// strip opens after every recording, and in the sanitizer-built test tree its decoding was a large
// part of each recording test's work.
//
//   build/<tree>/bench/FilmStripBench
#include <QuorlinPlatform/Media/VideoFrameSampler.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstring>

namespace {

QTemporaryDir* folder = nullptr;
QString recording;

double processSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

bool makeRecording()
{
    recording = folder->filePath(QStringLiteral("recording.mp4"));
    QProcess process;
    process.start(QStringLiteral("ffmpeg"),
        { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
            QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc2=size=1920x1088:rate=30:duration=8"),
            QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("veryfast"),
            QStringLiteral("-g"), QStringLiteral("30"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
            recording });
    return process.waitForFinished(300000) && process.exitCode() == 0;
}

void FilmStrip(benchmark::State& state)
{
    constexpr int pictures = 64;
    constexpr double length = 8;
    double cpu = 0;
    for (auto _ : state) {
        const double before = processSeconds();
        auto sampler = VideoFrameSampler::open(recording,
            state.range(0) ? VideoFrameSampler::Decoding::oneThread : VideoFrameSampler::Decoding::allCores);
        if (!sampler) {
            state.SkipWithError("the recording does not open");
            return;
        }
        for (int i = 0; i < pictures; ++i)
            benchmark::DoNotOptimize(sampler->frameAt(length * (i + 0.5) / pictures, QSize(320, 180)));
        sampler.reset();
        cpu += processSeconds() - before;
    }
    state.counters["cpu_s"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
}
BENCHMARK(FilmStrip)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    folder = &dir;
    if (!dir.isValid() || !makeRecording())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
