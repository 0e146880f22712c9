// How many times faster than real time the engine runs at 48 kHz stereo in 512-sample
// blocks (counter "realtime"), at the factory sound and with the optional stages on.
#include "engine/HalcyraEngine.h"

#include "vantor_test/Signals.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

void run(benchmark::State& state, const HalcyraParams& p)
{
    juce::ScopedNoDenormals noDenormals; // as the processor's audio callback does
    HalcyraEngine engine(kRate, 2);
    engine.prepare(kRate, kBlock, 2);
    // Ten seconds of a bass riff, processed block by block from a copy.
    juce::AudioBuffer<float> source(2, (int) kRate * 10);
    vantor::test::fillBassRiff(source, kRate, 0.6f);
    juce::AudioBuffer<float> block(2, kBlock);
    int pos = 0;
    for (auto _ : state)
    {
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom(ch, 0, source, ch, pos, kBlock);
        pos = (pos + kBlock) % (source.getNumSamples() - kBlock);
        engine.setParams(p);
        engine.process(block);
        benchmark::DoNotOptimize(block.getReadPointer(0)[0]);
    }
    state.counters["realtime"] =
        benchmark::Counter((double) state.iterations() * kBlock / kRate, benchmark::Counter::kIsRate);
}

void Defaults(benchmark::State& state) { run(state, HalcyraParams {}); }

void ShimmerCrtStatic(benchmark::State& state)
{
    HalcyraParams p;
    p.shimmer = 0.7f;
    p.crt = true;
    p.staticAmt = 0.5f;
    run(state, p);
}

void EveryStage(benchmark::State& state)
{
    HalcyraParams p;
    p.shimmer = 0.7f;
    p.crt = true;
    p.staticAmt = 0.5f;
    p.noise = 3;
    p.reverse = 0.8f;
    p.chorus = 0.9f;
    p.crtMono = false;
    run(state, p);
}
} // namespace

BENCHMARK(Defaults);
BENCHMARK(ShimmerCrtStatic);
BENCHMARK(EveryStage);
BENCHMARK_MAIN();
