// What the tuner costs the message thread, and what the audio path costs the audio thread.
#include <benchmark/benchmark.h>

#include "engine/PitchDetector.h"
#include "plugin/TazzoloProcessor.h"

#include <cmath>
#include <vector>

namespace
{
constexpr double kTwoPi = 6.283185307179586476925286766559;

// One analysis of a 2048-sample window at 48 kHz, as the editor runs six times a second.
void detectPitch2048At48k(benchmark::State& st)
{
    const double hz = st.range(0);
    std::vector<float> source(taz::kTunerWindow), window(taz::kTunerWindow);
    for (int i = 0; i < taz::kTunerWindow; ++i)
    {
        double v = 0.0;
        for (int h = 1; h <= 6; ++h)
            v += std::sin(kTwoPi * h * hz * i / 48000.0) / h;
        source[(size_t) i] = (float) (0.3 * v);
    }
    taz::PitchReading reading;
    for (auto _ : st)
    {
        window = source; // the analysis works in place
        taz::detectPitch(window.data(), taz::kTunerWindow, 48000.0, reading);
        benchmark::DoNotOptimize(reading);
    }
    st.counters["note"] = reading.note;
}
BENCHMARK(detectPitch2048At48k)->Arg(41)->Arg(110)->Arg(440)->Arg(1000)->Unit(benchmark::kMicrosecond);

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
