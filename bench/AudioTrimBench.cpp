// The audio trim editor's file work against ffmpeg, in one run, on one 60-minute mono 48-kHz memo
// (pink noise, AAC):
//   AnalyzerFloor   ffmpeg -i memo.m4a -f null -          (plain decoding: the floor)
//   Analyzer        AudioWaveformAnalyzer::samples(memo, 96)
//   TrimFfmpeg      three atrim ranges joined by concat, -c:a aac
//   Trimmer         AudioTrimmer::saveKeepRanges with the same three ranges
// Goals: Analyzer ≤ 1.3 × AnalyzerFloor; Trimmer ≤ 1.1 × TrimFfmpeg. Compare in a release build
// (the sanitizer-instrumented test tree runs the in-process side several times slower).
//
//   build/<tree>/bench/AudioTrimBench [--minutes N]
#include <QuorlinRecordingKit/AudioTrim/AudioTrimmer.h>
#include <QuorlinRecordingKit/AudioTrim/AudioWaveformAnalyzer.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstring>

namespace {

int minutes = 60;
QTemporaryDir* folder = nullptr;
QString memo;

const QList<MediaTimeRange> ranges = { MediaTimeRange::fromSeconds(10, 600), MediaTimeRange::fromSeconds(900, 1800),
    MediaTimeRange::fromSeconds(2000, 3500) };

bool ffmpeg(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("ffmpeg"),
        QStringList { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y") } + arguments);
    return process.waitForFinished(-1) && process.exitCode() == 0;
}

QList<MediaTimeRange> scaledRanges()
{
    // Shorter memos (--minutes) scale the ranges with them.
    QList<MediaTimeRange> result;
    for (const MediaTimeRange& range : ranges)
        result.append({ range.start * minutes / 60, range.end * minutes / 60 });
    return result;
}

void AnalyzerFloor(benchmark::State& state)
{
    for (auto _ : state) {
        if (!ffmpeg({ QStringLiteral("-i"), memo, QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-") }))
            state.SkipWithError("ffmpeg failed");
    }
}

void Analyzer(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(AudioWaveformAnalyzer::samples(memo, 96));
}

void TrimFfmpeg(benchmark::State& state)
{
    QString graph;
    const QList<MediaTimeRange> list = scaledRanges();
    for (int i = 0; i < list.size(); ++i)
        graph += QStringLiteral("[0:a]atrim=start=%1:end=%2,asetpts=PTS-STARTPTS[a%3];")
                     .arg(list[i].startSeconds())
                     .arg(list[i].endSeconds())
                     .arg(i);
    for (int i = 0; i < list.size(); ++i)
        graph += QStringLiteral("[a%1]").arg(i);
    graph += QStringLiteral("concat=n=%1:v=0:a=1[out]").arg(list.size());
    const QString output = folder->filePath(QStringLiteral("ffmpeg.m4a"));
    for (auto _ : state) {
        if (!ffmpeg({ QStringLiteral("-i"), memo, QStringLiteral("-filter_complex"), graph, QStringLiteral("-map"),
                QStringLiteral("[out]"), QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-b:a"),
                QStringLiteral("128k"), output }))
            state.SkipWithError("ffmpeg failed");
    }
}

void Trimmer(benchmark::State& state)
{
    for (auto _ : state) {
        const QString output = AudioTrimmer::defaultTrimOutputURL(memo);
        const auto result = AudioTrimmer::saveKeepRanges(memo, output, scaledRanges());
        if (result.error)
            state.SkipWithError("trim failed");
        QFile::remove(output);
    }
}

} // namespace

BENCHMARK(AnalyzerFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(Analyzer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(TrimFfmpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(Trimmer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

int main(int argc, char** argv)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--minutes") == 0)
            minutes = std::max(1, std::atoi(argv[i + 1]));
    }
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    folder = &dir;
    memo = dir.filePath(QStringLiteral("memo.m4a"));
    // The memo keeps ffmpeg's own AAC bit rate (128 kbit/s), which the trimmer then keeps too.
    if (!ffmpeg({ QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("anoisesrc=d=%1:c=pink:r=48000:a=0.3").arg(minutes * 60), QStringLiteral("-ac"),
            QStringLiteral("1"), QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-b:a"),
            QStringLiteral("128k"), memo })) {
        std::fprintf(stderr, "could not make the memo\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
