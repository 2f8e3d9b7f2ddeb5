// The video trim editor's cut MP4 against ffmpeg, in one run, on one 60-s 1080p30 recording with
// a tone (moving test picture, H.264 with a key frame every second, AAC), two middle cuts:
//   TrimFfmpeg   trim/atrim of the three kept stretches joined by concat, libx264 at the same
//                preset and CRF, AAC at the same rate, faststart
//   Trimmer      RecordingTrimmer::saveKeepRanges with the same stretches
// Goal: Trimmer ≤ 1.1 × TrimFfmpeg. Compare in a release build (the sanitizer-instrumented test
// tree runs the in-process side several times slower).
//
//   build/<tree>/bench/VideoTrimBench [--seconds N]
#include <QuorlinPlatform/Media/VideoEditRenderer.h>
#include <QuorlinRecordingKit/VideoTrim/RecordingTrimmer.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstring>

namespace {

int seconds = 60;
QTemporaryDir* folder = nullptr;
QString recording;

// Two cuts: [12, 20) and [33.5, 41).
QList<MediaTimeRange> keepRanges()
{
    const double scale = seconds / 60.0;
    return { MediaTimeRange::fromSeconds(0, 12 * scale), MediaTimeRange::fromSeconds(20 * scale, 33.5 * scale),
        MediaTimeRange::fromSeconds(41 * scale, seconds) };
}

bool ffmpeg(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("ffmpeg"),
        QStringList { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y") } + arguments);
    return process.waitForFinished(-1) && process.exitCode() == 0;
}

void TrimFfmpeg(benchmark::State& state)
{
    const QList<MediaTimeRange> list = keepRanges();
    QString graph;
    for (int i = 0; i < list.size(); ++i)
        graph += QStringLiteral("[0:v]trim=start=%1:end=%2,setpts=PTS-STARTPTS[v%3];"
                                "[0:a]atrim=start=%1:end=%2,asetpts=PTS-STARTPTS[a%3];")
                     .arg(list[i].startSeconds())
                     .arg(list[i].endSeconds())
                     .arg(i);
    for (int i = 0; i < list.size(); ++i)
        graph += QStringLiteral("[v%1][a%1]").arg(i);
    graph += QStringLiteral("concat=n=%1:v=1:a=1[v][a]").arg(list.size());
    const QString output = folder->filePath(QStringLiteral("ffmpeg.mp4"));
    for (auto _ : state) {
        if (!ffmpeg({ QStringLiteral("-i"), recording, QStringLiteral("-filter_complex"), graph, QStringLiteral("-map"),
                QStringLiteral("[v]"), QStringLiteral("-map"), QStringLiteral("[a]"), QStringLiteral("-c:v"),
                QStringLiteral("libx264"), QStringLiteral("-preset"), QString::fromLatin1(VideoEditRenderer::preset),
                QStringLiteral("-crf"), QString::number(VideoEditRenderer::crf), QStringLiteral("-c:a"),
                QStringLiteral("aac"), QStringLiteral("-b:a"), QString::number(VideoEditRenderer::audioBitRate),
                QStringLiteral("-movflags"), QStringLiteral("+faststart"), output }))
            state.SkipWithError("ffmpeg failed");
    }
}

void Trimmer(benchmark::State& state)
{
    const QString output = folder->filePath(QStringLiteral("trimmed.mp4"));
    for (auto _ : state) {
        const auto result = RecordingTrimmer::saveKeepRanges(recording, output, keepRanges());
        if (result.error)
            state.SkipWithError(result.error->localizedDescription().toStdString().c_str());
    }
}

} // namespace

BENCHMARK(TrimFfmpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(Trimmer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

int main(int argc, char** argv)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0)
            seconds = std::max(3, std::atoi(argv[i + 1]));
    }
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    folder = &dir;
    recording = dir.filePath(QStringLiteral("recording.mp4"));
    if (!ffmpeg({ QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("testsrc2=s=1920x1080:r=30:d=%1").arg(seconds), QStringLiteral("-f"),
            QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=f=440:d=%1").arg(seconds),
            QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("veryfast"),
            QStringLiteral("-g"), QStringLiteral("30"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
            QStringLiteral("-c:a"), QStringLiteral("aac"), recording })) {
        std::fprintf(stderr, "could not make the recording\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
