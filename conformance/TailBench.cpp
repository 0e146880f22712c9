// Cost per block of each product's built bundle over music, over the silent tail right
// after it, and deep in that tail (after five minutes of silence, where the longest
// reverb has decayed through the range of denormal numbers): all three must cost alike.
//   conformance_tail_bench [--benchmark_filter=Halcyra] [benchmark options]
#include "ConformanceSupport.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

namespace vantor::conformance
{
namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

enum class Stretch
{
    music,
    tail,     // silence from the end of the music on
    deepTail, // silence after five minutes of silence
};

void perBlock(benchmark::State& state, const Product* product, Stretch stretch)
{
    auto p = load(*product);
    const auto setting = product->busy.with(product->ownSoundOff, product->busy.name);
    apply(*p, setting);
    prepare(*p, kRate, kBlock);

    const auto phrase = busInput(*p, music(kRate, 8.0));
    juce::AudioBuffer<float> silence(phrase.getNumChannels(), kBlock);
    silence.clear();
    juce::AudioBuffer<float> out(p->getTotalNumOutputChannels(), kBlock);
    Runner runner(*p, kBlock);
    const int blocks = phrase.getNumSamples() / kBlock;

    // Every case hears the music first, so that a tail follows real sound.
    juce::AudioBuffer<float> in(phrase.getNumChannels(), kBlock);
    const auto musicBlock = [&](int k) {
        for (int c = 0; c < in.getNumChannels(); ++c)
            in.copyFrom(c, 0, phrase, c, (k % blocks) * kBlock, kBlock);
        runner.block(in, out, 0, kBlock);
    };
    for (int k = 0; k < blocks; ++k)
        musicBlock(k);
    if (stretch == Stretch::deepTail)
        for (int k = 0; k < (int) (300.0 * kRate / kBlock); ++k)
            runner.block(silence, out, 0, kBlock);

    float peak = 0.0f;
    std::int64_t k = 0;
    for (auto _ : state)
    {
        if (stretch == Stretch::music)
            musicBlock((int) k);
        else
            runner.block(silence, out, 0, kBlock);
        ++k;
        benchmark::DoNotOptimize(out.getReadPointer(0));
        benchmark::ClobberMemory();
    }
    for (int c = 0; c < out.getNumChannels(); ++c)
        peak = std::max(peak, out.getMagnitude(c, 0, kBlock));
    p->releaseResources();

    state.counters["audio_s"] = (double) k * kBlock / kRate;
    // Where the last timed block was: the tail's depth.
    state.counters["last_block_dBFS"] = juce::Decibels::gainToDecibels(peak, -400.0f);
    state.SetLabel(setting.name.toStdString());
}
} // namespace
} // namespace vantor::conformance

int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    using namespace vantor::conformance;
    for (const auto& product : products())
    {
        const std::pair<const char*, Stretch> stretches[] = {
            { "Music", Stretch::music }, { "SilentTail", Stretch::tail }, { "DeepTail", Stretch::deepTail } };
        for (const auto& [label, stretch] : stretches)
            benchmark::RegisterBenchmark((product.name + "/" + label).toRawUTF8(), perBlock, &product, stretch)
                ->Unit(benchmark::kMicrosecond)
                ->MinTime(1.0);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
