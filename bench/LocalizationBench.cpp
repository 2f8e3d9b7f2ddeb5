// A text lookup after its first sighting: one lock, one set probe, two user-defaults reads and
// one hash. Every label of every window goes through it on each repaint, so it must stay in the
// low microseconds.
#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Localization/StableFNVHash.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>

static void BM_LookupOfASeenText(benchmark::State& state)
{
    const QString ko = QStringLiteral("최근 캡처 & 녹화");
    const QString en = QStringLiteral("Recent Captures & Recordings");
    L::t(ko, en);
    for (auto _ : state)
        benchmark::DoNotOptimize(L::t(ko, en));
}
BENCHMARK(BM_LookupOfASeenText);

static void BM_StableHash(benchmark::State& state)
{
    const QString text = QStringLiteral("화면 녹화와 미디어 캡처 도구");
    for (auto _ : state)
        benchmark::DoNotOptimize(stableFNVHash(text));
}
BENCHMARK(BM_StableHash);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
