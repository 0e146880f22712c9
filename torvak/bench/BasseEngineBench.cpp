// Engine cost at 48 kHz stereo in 512-sample blocks. "realtime" is seconds of audio
// rendered per second of CPU time on one core.
#include "engine/BasseEngine.h"
#include "../tests/engine/BasseEngineProbe.h"

#include "vantor_test/Signals.h"
#include "vantor_test/Wav.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double kFs = 48000.0;
constexpr int kBlock = 512;

BasseParams everyStageOn()
{
    BasseParams p;
    p.pump = 0.6f;
    p.gritOn = true;
    p.gritDrive = 0.5f;
    p.filterOn = true;
    p.envAmt = 0.6f;
    p.reso = 0.7f;
    p.filterMode = 1;
    p.octOn = true;
    p.octSub = 0.5f;
    p.octUp = 0.5f;
    p.chorusOn = true;
    p.chorusMix = 0.5f;
    p.phaserOn = true;
    p.phaserMix = 0.5f;
    return p;
}

// A 2000-sample decaying noise burst: more than the tap limit, so 1024 taps remain.
juce::File writeLongIr(const vantor::test::TempDir& dir)
{
    juce::AudioBuffer<float> ir(1, 2000);
    vantor::test::fillNoise(ir, 1.0f, 5);
    for (int i = 0; i < ir.getNumSamples(); ++i)
        ir.setSample(0, i, ir.getSample(0, i) * std::exp(-(float) i / 300.0f));
    const auto f = dir / "cab.wav";
    vantor::test::writeWav(f, ir, kFs);
    return f;
}

void runEngine(benchmark::State& state, BasseEngine& engine, const BasseParams& p)
{
    juce::AudioBuffer<float> riff(2, (int) kFs * 2);
    vantor::test::fillBassRiff(riff, kFs, 0.6f);
    juce::AudioBuffer<float> block(2, kBlock);
    juce::ScopedNoDenormals noDenormals; // as the processor holds for every block
    int at = 0;
    for (auto _ : state)
    {
        for (int c = 0; c < 2; ++c)
            block.copyFrom(c, 0, riff, c, at, kBlock);
        at = (at + kBlock) % (riff.getNumSamples() - kBlock);
        engine.setParams(p);
        engine.process(block, nullptr);
        benchmark::DoNotOptimize(block.getReadPointer(0));
    }
    state.counters["realtime"] =
        benchmark::Counter((double) state.iterations() * kBlock / kFs, benchmark::Counter::kIsRate);
}

void Defaults(benchmark::State& state)
{
    BasseEngine e;
    e.prepare(kFs, kBlock, 2);
    runEngine(state, e, BasseParams {});
}

void EveryStageOn(benchmark::State& state)
{
    BasseEngine e;
    e.prepare(kFs, kBlock, 2);
    runEngine(state, e, everyStageOn());
}

void EveryStageOnCabSynthesised(benchmark::State& state)
{
    BasseEngine e;
    e.prepare(kFs, kBlock, 2);
    e.loadCabIR(juce::File()); // no file: the 620-tap response
    auto p = everyStageOn();
    p.cabIr = true;
    runEngine(state, e, p);
}

void EveryStageOnCab1024(benchmark::State& state)
{
    vantor::test::TempDir dir;
    BasseEngine e;
    e.prepare(kFs, kBlock, 2);
    e.loadCabIR(writeLongIr(dir));
    if (e.getCabIrTaps().size() != 1024)
        state.SkipWithError("expected 1024 taps");
    auto p = everyStageOn();
    p.cabIr = true;
    runEngine(state, e, p);
}

// Defaults plus one optional stage (as everyStageOn() sets it), to see what each costs.
void OneStage(benchmark::State& state)
{
    const auto all = everyStageOn();
    BasseParams p;
    switch (state.range(0))
    {
        case 0: state.SetLabel("pump"); p.pump = all.pump; break;
        case 1: state.SetLabel("grit"); p.gritOn = true; p.gritDrive = all.gritDrive; break;
        case 2:
            state.SetLabel("filter");
            p.filterOn = true;
            p.envAmt = all.envAmt;
            p.reso = all.reso;
            p.filterMode = all.filterMode;
            break;
        case 3: state.SetLabel("octave"); p.octOn = true; p.octSub = all.octSub; p.octUp = all.octUp; break;
        case 4: state.SetLabel("chorus"); p.chorusOn = true; p.chorusMix = all.chorusMix; break;
        default: state.SetLabel("phaser"); p.phaserOn = true; p.phaserMix = all.phaserMix; break;
    }
    BasseEngine e;
    e.prepare(kFs, kBlock, 2);
    runEngine(state, e, p);
}

// The heaviest setting through the portable build of the chain and the SSE2 convolution,
// as on a CPU without AVX2 and FMA.
void EveryStageOnCab1024Portable(benchmark::State& state)
{
    vantor::test::TempDir dir;
    BasseEngine e;
    e.prepare(kFs, kBlock, 2);
    e.loadCabIR(writeLongIr(dir));
    BasseEngineProbe probe { e };
    probe.usePortableBuild();
    if (! probe.useKernels("sse2"))
        state.SkipWithError("no SSE2 kernels on this CPU");
    auto p = everyStageOn();
    p.cabIr = true;
    runEngine(state, e, p);
}

// Every stage and 1024 taps while every continuous setting moves: each block sets new
// targets, so every smoothed value is always ramping (as under automation or a knob drag).
void EveryStageOnCab1024Moving(benchmark::State& state)
{
    vantor::test::TempDir dir;
    BasseEngine e;
    e.prepare(kFs, kBlock, 2);
    e.loadCabIR(writeLongIr(dir));
    juce::AudioBuffer<float> riff(2, (int) kFs * 2);
    vantor::test::fillBassRiff(riff, kFs, 0.6f);
    juce::AudioBuffer<float> block(2, kBlock);
    juce::ScopedNoDenormals noDenormals;
    int at = 0, n = 0;
    for (auto _ : state)
    {
        for (int c = 0; c < 2; ++c)
            block.copyFrom(c, 0, riff, c, at, kBlock);
        at = (at + kBlock) % (riff.getNumSamples() - kBlock);
        auto p = everyStageOn();
        p.cabIr = true;
        const float t = (float) (++n % 16) / 16.0f; // a slow sweep, new targets every block
        p.dirt = p.gtrFuzz = p.mix = p.blend = 0.3f + 0.6f * t;
        p.bite = p.pump = p.gritDrive = p.gritMix = 0.2f + 0.7f * t;
        p.cutoffHz = 300.0f + 3000.0f * t;
        p.reso = p.envAmt = p.octSub = p.octUp = 0.2f + 0.6f * t;
        p.chorusDepth = p.chorusMix = p.phaserDepth = p.phaserMix = 0.3f + 0.5f * t;
        p.outDb = -6.0f * t;
        e.setParams(p);
        e.process(block, nullptr);
        benchmark::DoNotOptimize(block.getReadPointer(0));
    }
    state.counters["realtime"] =
        benchmark::Counter((double) state.iterations() * kBlock / kFs, benchmark::Counter::kIsRate);
}

// The convolution alone, per kernel: 64-sample chunks through 1024 taps, one channel.
void CabFir1024(benchmark::State& state)
{
    const int index = (int) state.range(0);
    if (index >= basse::numDotKernelSets())
    {
        state.SkipWithError("kernel not available on this CPU");
        return;
    }
    const auto& k = basse::dotKernelSet(index);
    state.SetLabel(k.name);
    constexpr int taps = 1024, chunk = 64;
    std::vector<float> t(taps), x(taps + 4096 + basse::kFirRun), out(chunk);
    for (size_t i = 0; i < t.size(); ++i)
        t[i] = std::sin(0.01f * (float) i);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = std::cos(0.003f * (float) i);
    int pos = 0;
    for (auto _ : state)
    {
        k.fir(t.data(), taps, x.data() + pos, out.data(), chunk);
        benchmark::DoNotOptimize(out.data());
        pos = (pos + chunk) & 4095;
    }
    // Two channels per stereo sample.
    state.counters["realtime"] = benchmark::Counter((double) state.iterations() * chunk / 2 / kFs,
                                                    benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK(Defaults);
BENCHMARK(EveryStageOn);
BENCHMARK(EveryStageOnCabSynthesised);
BENCHMARK(EveryStageOnCab1024);
BENCHMARK(EveryStageOnCab1024Portable);
BENCHMARK(EveryStageOnCab1024Moving);

BENCHMARK(OneStage)->DenseRange(0, 5);
BENCHMARK(CabFir1024)->DenseRange(0, 3);

BENCHMARK_MAIN();
