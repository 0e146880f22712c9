// What the tuner costs the message thread, and what the audio path costs the audio thread.
#include <benchmark/benchmark.h>

#include "engine/PitchDetector.h"
#include "plugin/TazzoloProcessor.h"

#include <cmath>
#include <vector>

namespace
{
constexpr double kTwoPi = 6.283185307179586476925286766559;

// One analysis of the tuner's window at 48 kHz (8192 samples), as the editor runs six times
// a second, on a bright tone whose fundamental is 20 dB under its second partial.
void detectPitchAt48k(benchmark::State& st)
{
    const double hz = (double) st.range(0);
    const int n = taz::tunerWindowFor(48000.0);
    std::vector<float> window((size_t) n);
    for (int i = 0; i < n; ++i)
    {
        double v = 0.0;
        for (int h = 1; h <= 12 && h * hz < 20000.0; ++h)
            v += std::sin(kTwoPi * h * hz * i / 48000.0) / h * (h == 1 ? 0.05 : 1.0);
        window[(size_t) i] = (float) (0.3 * v);
    }
    taz::PitchDetector detector;
    taz::PitchReading reading;
    for (auto _ : st)
    {
        detector.analyse(window.data(), n, 48000.0, reading);
        benchmark::DoNotOptimize(reading);
    }
    st.counters["note"] = reading.note;
}
BENCHMARK(detectPitchAt48k)->Arg(41)->Arg(110)->Arg(440)->Arg(1319)->Arg(2093)->Unit(benchmark::kMicrosecond);

// processBlock on stereo audio at 48 kHz: trim, levels and capture, with the capture ring
// run over (nobody reads it) and a chime struck every second, so it rings for about 3.8 s
// of every... second: in this steady state it sounds all the time. Each block first
// copies fresh input in, as a host would. realtime_x says how many times faster than
// real time the path runs.
void audioPath(benchmark::State& st)
{
    const int block = (int) st.range(0);
    const bool chime = st.range(1) != 0;
    TazzoloProcessor p;
    p.stopTimer();
    p.setRateAndBufferSizeDetails(48000.0, block);
    p.prepareToPlay(48000.0, block);
    p.setTrim(-3.0);
    juce::AudioBuffer<float> source(2, 48000), b(2, block);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 48000; ++i)
            source.setSample(c, i, 0.25f * (float) std::sin(kTwoPi * 110.0 * i / 48000.0 + c));
    juce::MidiBuffer midi;
    const int blocksPerSecond = 48000 / block;
    std::int64_t blocks = 0;
    for (auto _ : st)
    {
        const int at = (int) (blocks % blocksPerSecond) * block;
        for (int c = 0; c < 2; ++c)
            b.copyFrom(c, 0, source, c, at, block);
        if (chime && blocks % blocksPerSecond == 0)
            p.requestChime(81);
        p.processBlock(b, midi);
        benchmark::ClobberMemory();
        ++blocks;
    }
    st.counters["realtime_x"] = benchmark::Counter((double) blocks * block / 48000.0, benchmark::Counter::kIsRate);
}
BENCHMARK(audioPath)
    ->ArgNames({ "block", "chime" })
    ->Args({ 64, 0 })
    ->Args({ 512, 0 })
    ->Args({ 64, 1 })
    ->Args({ 512, 1 })
    ->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
