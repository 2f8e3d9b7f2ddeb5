// The key map runs for every key-down of the desktop, and the set of grabbed keys is recomputed
// from it (2,048 resolutions) on every mode change: a resolution must stay in the microseconds and
// a recomputation well under a frame.
#include <QuorlinCore/Hotkeys/HotkeyRegistry.h>
#include <QuorlinCore/Hotkeys/HotkeyResolver.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>

static void BM_ResolveCanvasKey(benchmark::State& state)
{
    HotkeyRegistry registry;
    registry.registerAction({ HotkeyActionID("capture.area"), HotkeyKeyCombo(21, HotkeyModifiers(6)), true, 11 });
    const HotkeyResolver resolver(registry);
    HotkeyModeFlags flags;
    flags.drawModeActive = true;
    for (auto _ : state)
        benchmark::DoNotOptimize(resolver.resolve(35, HotkeyModifiers(), flags, QStringLiteral("p")));
}
BENCHMARK(BM_ResolveCanvasKey);

static void BM_SwallowedCombosInDrawMode(benchmark::State& state)
{
    HotkeyRegistry registry;
    registry.registerAction({ HotkeyActionID("capture.area"), HotkeyKeyCombo(21, HotkeyModifiers(6)), true, 11 });
    const HotkeyResolver resolver(registry);
    HotkeyModeFlags flags;
    flags.drawModeActive = true;
    flags.exitModeAvailable = true;
    for (auto _ : state)
        benchmark::DoNotOptimize(resolver.swallowedCombos(flags));
}
BENCHMARK(BM_SwallowedCombosInDrawMode)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
