// How many times faster than real time the engine runs at 48 kHz stereo in 512-sample
// blocks (counter "realtime"): at the factory sound, with the optional stages on, under
// automation that keeps every ramp moving, and at each factory preset.
#include "engine/HalcyraEngine.h"
#include "plugin/HalcyraProcessor.h"

#include "vantor_test/Signals.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

// records: handed over in turn, one per block.
void run(benchmark::State& state, const std::vector<HalcyraParams>& records)
{
    juce::ScopedNoDenormals noDenormals; // as the processor's audio callback does
    HalcyraEngine engine(kRate, 2);
    engine.prepare(kRate, kBlock, 2);
    // Ten seconds of a bass riff, processed block by block from a copy.
    juce::AudioBuffer<float> source(2, (int) kRate * 10);
    vantor::test::fillBassRiff(source, kRate, 0.6f);
    juce::AudioBuffer<float> block(2, kBlock);
    int pos = 0;
    size_t k = 0;
    for (auto _ : state)
    {
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom(ch, 0, source, ch, pos, kBlock);
        pos = (pos + kBlock) % (source.getNumSamples() - kBlock);
        engine.setParams(records[k]);
        k = (k + 1) % records.size();
        engine.process(block);
        benchmark::DoNotOptimize(block.getReadPointer(0)[0]);
    }
    state.counters["realtime"] =
        benchmark::Counter((double) state.iterations() * kBlock / kRate, benchmark::Counter::kIsRate);
}

HalcyraParams everyStage()
{
    HalcyraParams p;
    p.shimmer = 0.7f;
    p.crt = true;
    p.staticAmt = 0.5f;
    p.noise = 3;
    p.reverse = 0.8f;
    p.chorus = 0.9f;
    p.crtMono = false;
    return p;
}

void Defaults(benchmark::State& state) { run(state, { HalcyraParams {} }); }

void ShimmerCrtStatic(benchmark::State& state)
{
    HalcyraParams p;
    p.shimmer = 0.7f;
    p.crt = true;
    p.staticAmt = 0.5f;
    run(state, { p });
}

void EveryStage(benchmark::State& state) { run(state, { everyStage() }); }

// Every stage on, and every ramped control moving all the time: a new value each block
// (a ramp lasts 50 ms, about five blocks).
void EveryStageAutomated(benchmark::State& state)
{
    std::vector<HalcyraParams> records;
    for (int k = 0; k < 16; ++k)
    {
        auto p = everyStage();
        const float x = (float) k / 15.0f, y = 1.0f - x;
        p.mix = 0.5f + 0.5f * x;
        p.outDb = -6.0f * y;
        p.staticAmt = 0.2f + 0.6f * y;
        p.shimmer = 0.3f + 0.6f * x;
        p.size = y;
        p.reverse = 0.2f + 0.7f * y;
        p.predelayMs = 10.0f + 100.0f * x;
        p.chorus = 0.2f + 0.7f * x;
        p.haze = 0.2f + 0.6f * y;
        p.hazeDrive = x;
        p.smear = y;
        records.push_back(p);
    }
    run(state, records);
}
} // namespace

BENCHMARK(Defaults);
BENCHMARK(ShimmerCrtStatic);
BENCHMARK(EveryStage);
BENCHMARK(EveryStageAutomated);

int main(int argc, char** argv)
{
    // The factory presets as the processor hands them to the engine.
    juce::ScopedJuceInitialiser_GUI juce;
    {
        HalcyraProcessor processor;
        const auto& presets = HalcyraProcessor::factoryPresets();
        for (int k = 0; k < (int) presets.size(); ++k)
        {
            processor.applyPreset(k);
            const auto p = processor.readParams();
            benchmark::RegisterBenchmark((std::string("Preset/") + presets[(size_t) k].name).c_str(),
                                         [p](benchmark::State& state) { run(state, { p }); });
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
