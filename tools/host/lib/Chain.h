#pragma once
// Plug-ins in series, rendered offline block by block, and timed.
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <optional>
#include <vector>

namespace vantor::host
{
// A playing transport at a fixed tempo, for plug-ins that follow the host's.
class SteadyTransport : public juce::AudioPlayHead
{
public:
    explicit SteadyTransport(double tempo) : bpm(tempo) {}
    void setSampleRate(double r) { rate = r; }
    void setTime(juce::int64 samples) { time = samples; }
    juce::Optional<PositionInfo> getPosition() const override;

private:
    double bpm = 120.0, rate = 48000.0;
    juce::int64 time = 0;
};

class Chain
{
public:
    struct Stage
    {
        std::unique_ptr<juce::AudioPluginInstance> plugin;
        juce::String label;
        juce::AudioBuffer<float> sidechain; // at the render rate; no channels = no side-chain
        int inChannels = 0, outChannels = 0, sidechainChannels = 0, sidechainOffset = 0;
        juce::AudioBuffer<float> work;
    };

    Chain() = default;
    ~Chain();
    Chain(Chain&&) = default;
    Chain& operator=(Chain&&) = default;

    Stage& add(std::unique_ptr<juce::AudioPluginInstance> plugin, const juce::String& label);
    Stage& stage(int i) { return *stages[(size_t) i]; }
    int size() const { return (int) stages.size(); }
    juce::String label() const;

    // Gives each stage the channel count it is fed where it accepts it (else its own
    // default layout, with channels converted between stages), enables side-chains that
    // have audio, and prepares every plug-in. Throws HostError.
    void prepare(double sampleRate, int blockSize, int inputChannels);
    void reset();
    void release();

    // Follows a playing transport at `bpm` instead of having no play head.
    void setTransport(std::optional<double> bpm);

    // Offline (as in a bounce): plug-ins are told they do not run in real time, and an
    // LV2 plug-in's scheduled work runs at once instead of on a background thread, so
    // the output does not depend on thread timing. Takes effect at prepare.
    void setOffline(bool offline) { isOffline = offline; }
    bool offline() const { return isOffline; }

    int outputChannels() const { return outChannels; }
    double sampleRate() const { return rate; }
    int blockSize() const { return block; }
    std::vector<juce::String> layoutNotes() const { return notes; }

    // Renders the whole input; `output` is sized once before the loop, so the loop itself
    // allocates nothing and its time is the plug-ins' time. Every block has the prepared
    // size: the end of the input is padded with silence and the output cut to the input's
    // length, because some plug-ins rebuild themselves when a block is shorter.
    void process(const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output);

private:
    std::vector<std::unique_ptr<Stage>> stages;
    std::unique_ptr<SteadyTransport> transport;
    juce::AudioBuffer<float> carry;
    juce::MidiBuffer midi;
    std::vector<juce::String> notes;
    double rate = 48000.0;
    int block = 512, inChannels = 0, outChannels = 0;
    bool prepared = false, isOffline = true, ranRealtimeLv2 = false;
};

// CPU time of this whole process (every thread, so plug-ins' own worker threads count)
// and wall-clock time, in seconds.
struct Clock
{
    static double processCpuSeconds();
    static double wallSeconds();
};

struct RenderTiming
{
    double audioSeconds = 0.0, cpuSeconds = 0.0, wallSeconds = 0.0;
    // Seconds of audio per second of CPU: 100 means the chain runs 100 times faster than
    // real time on one core.
    double realtimeFactor() const { return cpuSeconds > 0.0 ? audioSeconds / cpuSeconds : 0.0; }
    double wallRealtimeFactor() const { return wallSeconds > 0.0 ? audioSeconds / wallSeconds : 0.0; }
};

RenderTiming timedProcess(Chain& chain, const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output);

struct ComparisonResult
{
    juce::String label;
    std::vector<RenderTiming> passes;
    RenderTiming best() const;
    RenderTiming median() const;
};

// Renders the same input through every chain: one untimed warm-up each, then `passes`
// rounds in which every chain renders once (interleaved, so a change in machine load hits
// all chains alike), each from a reset. Chains must be prepared.
std::vector<ComparisonResult> compareChains(std::vector<Chain*> chains, const juce::AudioBuffer<float>& input,
                                            int passes);
} // namespace vantor::host
