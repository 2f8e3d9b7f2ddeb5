// The microphone's mix-down into a finished screen recording against ffmpeg, in one run, on one
// recording of N minutes (320×240 H.264 at 30 fps with a 440-Hz AAC track) and a microphone side
// file of the same length (660 Hz, AAC):
//   MixFfmpeg    ffmpeg -i rec.mp4 -i mic.m4a -filter_complex amix=inputs=2:normalize=0
//                -map 0:v -c:v copy -c:a aac -b:a 128k -movflags +faststart out.mp4
//   MixInPlace   AudioMixdown::mixAudioTracksInPlace(copy of rec.mp4, mic.m4a)
// Counter: rss_growth_mb, how much the process's peak memory grew during the mix. The sound is
// mixed a stretch at a time, so only the files' indexes grow with the length (under a megabyte
// a minute), not the sound (23 MB a minute of 48-kHz stereo floats).
// Goal: rss_growth_mb under 100 for a 60-minute recording; MixInPlace ≤ 1.5 × MixFfmpeg in a
// release build (not yet measured there). In the sanitizer-instrumented test tree, run with
// ASAN_OPTIONS=quarantine_size_mb=0 (freed memory is otherwise held back and counted): there a
// 10-minute mix took 16.9 s against ffmpeg's 7.5 s, and rss_growth_mb was 38 for 5 minutes and 50
// for 20.
//
//   build/<tree>/bench/MixdownBench [--minutes N]     (30 by default)
#include <QuorlinPlatform/Media/AudioMixdown.h>

#include <PeakMemory.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int minutes = 30;
QTemporaryDir* folder = nullptr;
QString recording;
QString microphone;

bool ffmpeg(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("ffmpeg"),
        QStringList { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y") } + arguments);
    return process.waitForFinished(-1) && process.exitCode() == 0;
}

double peakMegabytes()
{
    return double(QuorlinTest::peakResidentBytes()) / (1024.0 * 1024.0);
}

void MixFfmpeg(benchmark::State& state)
{
    const QString output = folder->filePath(QStringLiteral("ffmpeg.mp4"));
    for (auto _ : state) {
        if (!ffmpeg({ QStringLiteral("-i"), recording, QStringLiteral("-i"), microphone,
                QStringLiteral("-filter_complex"), QStringLiteral("[0:a][1:a]amix=inputs=2:normalize=0[a]"),
                QStringLiteral("-map"), QStringLiteral("0:v"), QStringLiteral("-map"), QStringLiteral("[a]"),
                QStringLiteral("-c:v"), QStringLiteral("copy"), QStringLiteral("-c:a"), QStringLiteral("aac"),
                QStringLiteral("-b:a"), QStringLiteral("128k"), QStringLiteral("-movflags"),
                QStringLiteral("+faststart"), output }))
            state.SkipWithError("ffmpeg failed");
    }
}

void MixInPlace(benchmark::State& state)
{
    const QString copy = folder->filePath(QStringLiteral("mixed.mp4"));
    double growth = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(copy);
        QFile::copy(recording, copy);
        const double before = peakMegabytes();
        state.ResumeTiming();
        const AudioMixdown::Result result = AudioMixdown::mixAudioTracksInPlace(copy, microphone);
        if (result.outcome != AudioMixdown::Outcome::replaced)
            state.SkipWithError(qPrintable(QStringLiteral("mix failed: ") + result.error));
        growth = std::max(growth, peakMegabytes() - before);
    }
    state.counters["rss_growth_mb"] = growth;
}

} // namespace

BENCHMARK(MixFfmpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(MixInPlace)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

int main(int argc, char** argv)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--minutes") == 0)
            minutes = std::max(1, std::atoi(argv[i + 1]));
    }
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    folder = &dir;
    recording = dir.filePath(QStringLiteral("rec.mp4"));
    microphone = dir.filePath(QStringLiteral("mic.m4a"));
    const int seconds = minutes * 60;
    if (!ffmpeg({ QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("testsrc=size=320x240:rate=30:duration=%1").arg(seconds), QStringLiteral("-f"),
            QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("sine=frequency=440:sample_rate=48000:duration=%1").arg(seconds), QStringLiteral("-c:v"),
            QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"), QStringLiteral("-pix_fmt"),
            QStringLiteral("yuv420p"), QStringLiteral("-c:a"), QStringLiteral("aac"), recording })
        || !ffmpeg({ QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("sine=frequency=660:sample_rate=48000:duration=%1").arg(seconds), QStringLiteral("-c:a"),
            QStringLiteral("aac"), microphone })) {
        std::fprintf(stderr, "could not make the recording\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
