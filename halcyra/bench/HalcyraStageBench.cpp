// The engine's stages one at a time, over 256-sample chunks of a bass riff at 48 kHz, with
// the factory sound's settings unless a stage needs its own: where the engine's time goes.
// items_per_second counts sample frames (Time / 256 is the time per frame).
#include "../tests/engine/HalcyraEngineProbe.h"

#include "vantor_test/Signals.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kChunk = HalcyraEngineProbe::kChunk;

struct Bench
{
    HalcyraEngine e { kRate, 2 };
    HalcyraEngineProbe probe { e };
    juce::AudioBuffer<float> source { 2, (int) kRate * 4 };
    juce::AudioBuffer<float> work { 2, kChunk };
    int pos = 0;
    juce::ScopedNoDenormals noDenormals;

    explicit Bench(const HalcyraParams& p)
    {
        e.prepare(kRate, 512, 2);
        e.setParams(p);
        vantor::test::fillBassRiff(source, kRate, 0.6f);
    }
    // The next chunk of the source in work; the oscillators anchored as process() does.
    void next()
    {
        for (int ch = 0; ch < 2; ++ch)
            work.copyFrom(ch, 0, source, ch, pos, kChunk);
        pos = (pos + kChunk) % (source.getNumSamples() - kChunk);
        probe.anchor();
    }
    float* l() { return work.getWritePointer(0); }
    float* r() { return work.getWritePointer(1); }
};

template <typename F>
void stage(benchmark::State& state, const HalcyraParams& p, F&& body)
{
    Bench b(p);
    for (auto _ : state)
    {
        b.next();
        body(b);
        benchmark::DoNotOptimize(b.l()[0]);
    }
    state.SetItemsProcessed((int64_t) state.iterations() * kChunk);
}

HalcyraParams with(float HalcyraParams::*field, float v)
{
    HalcyraParams p;
    p.*field = v;
    return p;
}

void Haze(benchmark::State& s)
{
    float outL[kChunk], outR[kChunk];
    stage(s, {}, [&](Bench& b) { b.probe.hazeBlock(b.l(), b.r(), outL, outR, kChunk); });
}
void Pitch(benchmark::State& s)
{
    stage(s, {}, [](Bench& b) { b.probe.pitchBlock(b.l(), kChunk); });
}
void Reverse(benchmark::State& s)
{
    float out[kChunk];
    stage(s, with(&HalcyraParams::reverse, 0.8f), [&](Bench& b) { b.probe.reverseBlock(b.l(), out, kChunk); });
}
void Reverb(benchmark::State& s)
{
    stage(s, {}, [](Bench& b) { b.probe.reverbBlock(b.l(), b.r(), kChunk); });
}
void ReverbShimmer(benchmark::State& s)
{
    stage(s, with(&HalcyraParams::shimmer, 0.7f), [](Bench& b) { b.probe.reverbBlock(b.l(), b.r(), kChunk); });
}
void StaticBed(benchmark::State& s)
{
    float level[kChunk], bed[kChunk];
    std::fill(level, level + kChunk, 0.5f);
    stage(s, {}, [&](Bench& b) { b.probe.staticBlock(level, bed, kChunk); });
}
void Crt(benchmark::State& s)
{
    stage(s, {}, [](Bench& b) { b.probe.crtBlock(b.l(), b.r(), kChunk); });
}
// All ten ramps moving (automation): a new target every block of 512.
void Ramps(benchmark::State& s)
{
    int k = 0;
    stage(s, {}, [&](Bench& b) {
        if (k++ % 2 == 0)
            b.probe.moveRamps((float) (k % 7) * 0.1f);
        b.probe.fillRamps(kChunk);
    });
}
} // namespace

BENCHMARK(Ramps);
BENCHMARK(Haze);
BENCHMARK(Pitch);
BENCHMARK(Reverse);
BENCHMARK(Reverb);
BENCHMARK(ReverbShimmer);
BENCHMARK(StaticBed);
BENCHMARK(Crt);
BENCHMARK_MAIN();
