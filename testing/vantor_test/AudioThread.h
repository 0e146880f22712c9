#pragma once
// A host's audio thread in a test: calls a prepared processor's processBlock back to back,
// as fast as it can, on a thread of its own, while the test's message thread does whatever
// a user and a host do meanwhile.
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <thread>

namespace vantor::test
{
class AudioThread
{
public:
    // The processor must be prepared for this block size; the input is noise at `level`.
    AudioThread(juce::AudioProcessor& p, int numChannels, int blockSize, float level = 0.5f)
        : processor(p), buffer(numChannels, blockSize), inputLevel(level)
    {
        worker = std::thread([this] { run(); });
    }

    ~AudioThread() { stop(); }

    void stop()
    {
        running.store(false);
        if (worker.joinable())
            worker.join();
    }

    std::uint64_t blocks() const noexcept { return done.load(); }
    // False once any output sample was NaN or infinite.
    bool outputFinite() const noexcept { return finite.load(); }
    // Largest magnitude seen at the output.
    float peak() const noexcept { return largest.load(); }

private:
    void run()
    {
        juce::MidiBuffer midi;
        std::uint32_t seed = 0x1234567u;
        while (running.load(std::memory_order_relaxed))
        {
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            {
                auto* x = buffer.getWritePointer(ch);
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                {
                    seed = seed * 1664525u + 1013904223u;
                    x[i] = inputLevel * ((float) (seed >> 8) * (2.0f / 16777216.0f) - 1.0f);
                }
            }
            processor.processBlock(buffer, midi);
            float blockPeak = 0.0f;
            bool blockFinite = true;
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                {
                    const float v = buffer.getSample(ch, i);
                    blockFinite = blockFinite && std::isfinite(v);
                    blockPeak = std::max(blockPeak, std::abs(v));
                }
            if (! blockFinite)
                finite.store(false);
            if (blockPeak > largest.load(std::memory_order_relaxed))
                largest.store(blockPeak);
            done.fetch_add(1);
        }
    }

    juce::AudioProcessor& processor;
    juce::AudioBuffer<float> buffer;
    const float inputLevel;
    std::atomic<bool> running { true };
    std::atomic<std::uint64_t> done { 0 };
    std::atomic<bool> finite { true };
    std::atomic<float> largest { 0.0f };
    std::thread worker;
};
} // namespace vantor::test
