// The voice memo gain pass against ffmpeg, in one run, on one 60-minute mono 48-kHz memo (pink
// noise, AAC 192 kbit/s as the "High Quality" preset writes it):
//   GainFfmpeg   ffmpeg -i memo.m4a -af volume=4 -c:a aac -b:a 192k out.m4a
//   GainPass     VoiceMemoGainProcessor::applyGain(4.0, copy of the memo, high)
// Goal: GainPass ≤ 1.2 × GainFfmpeg. Compare in a release build (the sanitizer-instrumented test
// tree runs the in-process side several times slower).
//
//   build/<tree>/bench/VoiceGainBench [--minutes N]
#include <QuorlinRecordingKit/Voice/VoiceMemoGainProcessor.h>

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

bool ffmpeg(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("ffmpeg"),
        QStringList { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y") } + arguments);
    return process.waitForFinished(-1) && process.exitCode() == 0;
}

void GainFfmpeg(benchmark::State& state)
{
    const QString output = folder->filePath(QStringLiteral("ffmpeg.m4a"));
    for (auto _ : state) {
        if (!ffmpeg(
                { QStringLiteral("-i"), memo, QStringLiteral("-af"), QStringLiteral("volume=4"), QStringLiteral("-c:a"),
                    QStringLiteral("aac"), QStringLiteral("-b:a"), QStringLiteral("192k"), output }))
            state.SkipWithError("ffmpeg failed");
    }
}

void GainPass(benchmark::State& state)
{
    const QString copy = folder->filePath(QStringLiteral("pass.m4a"));
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(copy);
        QFile::copy(memo, copy);
        state.ResumeTiming();
        if (VoiceMemoGainProcessor::applyGain(4.0, copy, VoiceRecordingQuality::high).error)
            state.SkipWithError("gain pass failed");
    }
}

} // namespace

BENCHMARK(GainFfmpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(GainPass)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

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
    if (!ffmpeg({ QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("anoisesrc=d=%1:c=pink:r=48000:a=0.1").arg(minutes * 60), QStringLiteral("-ac"),
            QStringLiteral("1"), QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-b:a"),
            QStringLiteral("192k"), memo })) {
        std::fprintf(stderr, "could not make the memo\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
