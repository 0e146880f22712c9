// Engine cost at 48 kHz stereo, in 512-sample blocks unless a case gives the block size
// (the argument after the name). "realtime" is seconds of audio rendered per second of
// CPU time on one core.
#include "engine/BasseEngine.h"
#include "../tests/engine/BasseEngineProbe.h"

#include "vantor_test/Signals.h"
#include "vantor_test/Wav.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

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

void setRealtime(benchmark::State& state, int samplesPerIteration)
{
    state.counters["realtime"] =
        benchmark::Counter((double) state.iterations() * samplesPerIteration / kFs, benchmark::Counter::kIsRate);
}

void runEngine(benchmark::State& state, BasseEngine& engine, const BasseParams& p, int blockSize = kBlock)
{
    juce::AudioBuffer<float> riff(2, (int) kFs * 2);
    vantor::test::fillBassRiff(riff, kFs, 0.6f);
    juce::AudioBuffer<float> block(2, blockSize);
    juce::ScopedNoDenormals noDenormals; // as the processor holds for every block
    int at = 0;
    for (auto _ : state)
    {
        for (int c = 0; c < 2; ++c)
            block.copyFrom(c, 0, riff, c, at, blockSize);
        at = (at + blockSize) % (riff.getNumSamples() - blockSize);
        engine.setParams(p);
        engine.process(block, nullptr);
        benchmark::DoNotOptimize(block.getReadPointer(0));
    }
    setRealtime(state, blockSize);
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
    runEngine(state, e, everyStageOn(), (int) state.range(0));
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
    runEngine(state, e, p, (int) state.range(0));
}

// Callback times grouped by their place in a cycle of 512 samples: the cost of a callback
// depends on where in the convolution's partitions it falls, each place's median is robust
// to the machine's own interruptions, and the dearest place is the worst case a player
// meets at every cycle.
class PlaceTimer
{
public:
    explicit PlaceTimer(int blockSize) : block(blockSize), micros((size_t) std::max(1, 512 / blockSize)) {}

    template <typename Callback>
    void time(Callback&& callback)
    {
        const auto start = Clock::now();
        callback();
        micros[place].push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        place = (place + 1) % micros.size();
    }

    void report(benchmark::State& state)
    {
        double worst = 0.0, best = 1.0e9;
        for (auto& m : micros)
        {
            if (m.empty())
                return;
            std::nth_element(m.begin(), m.begin() + (long) (m.size() / 2), m.end());
            worst = std::max(worst, m[m.size() / 2]);
            best = std::min(best, m[m.size() / 2]);
        }
        state.counters["worstPlaceUs"] = worst;
        state.counters["bestPlaceUs"] = best;
        // Audio time per callback over the worst place's cost.
        state.counters["worstRealtime"] = block / kFs * 1.0e6 / worst;
    }

private:
    using Clock = std::chrono::steady_clock;
    int block;
    std::vector<std::vector<double>> micros;
    size_t place = 0;
};

// The same as EveryStageOnCab1024, every callback timed.
void EveryStageOnCab1024PerCallback(benchmark::State& state)
{
    const int blockSize = (int) state.range(0);
    vantor::test::TempDir dir;
    BasseEngine e;
    e.prepare(kFs, kBlock, 2);
    e.loadCabIR(writeLongIr(dir));
    auto p = everyStageOn();
    p.cabIr = true;
    juce::AudioBuffer<float> riff(2, (int) kFs * 2);
    vantor::test::fillBassRiff(riff, kFs, 0.6f);
    juce::AudioBuffer<float> block(2, blockSize);
    juce::ScopedNoDenormals noDenormals;
    PlaceTimer timer(blockSize);
    int at = 0;
    for (auto _ : state)
    {
        for (int c = 0; c < 2; ++c)
            block.copyFrom(c, 0, riff, c, at, blockSize);
        at = (at + blockSize) % (riff.getNumSamples() - blockSize);
        timer.time([&] {
            e.setParams(p);
            e.process(block, nullptr);
        });
        benchmark::DoNotOptimize(block.getReadPointer(0));
    }
    timer.report(state);
    setRealtime(state, blockSize);
}

// The convolution alone, both channels, fed as the engine feeds it (host blocks cut into
// chunks of at most 64 samples): arguments taps, partition size (0: all taps summed
// directly), host block size.
void CabConvolution(benchmark::State& state)
{
    const int taps = (int) state.range(0), partition = (int) state.range(1), blockSize = (int) state.range(2);
    std::vector<float> ir((size_t) taps);
    for (int i = 0; i < taps; ++i)
        ir[(size_t) i] = std::sin(0.37f * (float) i) * std::exp(-(float) i / (0.3f * (float) taps));
    basse::CabConvolver cab;
    cab.setTaps(ir, partition, basse::cpuHasAvx2Fma());
    if (partition > 0 && cab.numPartitions() == 0)
        state.SkipWithError("no partitions at this size");
    juce::AudioBuffer<float> in(2, (int) kFs);
    vantor::test::fillNoise(in, 0.5f, 3);
    std::vector<float> buf[2] = { std::vector<float>((size_t) blockSize), std::vector<float>((size_t) blockSize) };
    PlaceTimer timer(blockSize);
    int at = 0;
    for (auto _ : state)
    {
        for (int c = 0; c < 2; ++c)
            std::copy_n(in.getReadPointer(c, at), blockSize, buf[c].data());
        at = (at + blockSize) % (in.getNumSamples() - blockSize);
        timer.time([&] {
            for (int j = 0; j < blockSize; j += 64)
                cab.processPair(buf[0].data() + j, buf[1].data() + j, std::min(64, blockSize - j));
        });
        benchmark::DoNotOptimize(buf[0].data());
    }
    timer.report(state);
    setRealtime(state, blockSize);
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
BENCHMARK(EveryStageOn)->Arg(32)->Arg(512);
BENCHMARK(EveryStageOnCabSynthesised);
BENCHMARK(EveryStageOnCab1024)->Arg(32)->Arg(64)->Arg(128)->Arg(512);
BENCHMARK(EveryStageOnCab1024PerCallback)->Arg(32)->Arg(64)->Arg(128)->Arg(512);
BENCHMARK(EveryStageOnCab1024Portable);
BENCHMARK(EveryStageOnCab1024Moving);

BENCHMARK(OneStage)->DenseRange(0, 5);
BENCHMARK(CabFir1024)->DenseRange(0, 3);
BENCHMARK(CabConvolution)->ArgsProduct({ { 128, 256, 620, 1024 }, { 0, 64, 128, 256 }, { 32, 64, 128, 512 } });

BENCHMARK_MAIN();
