/*
 * Runs audio through plug-ins in series in fixed-size blocks and measures the time it takes.
 * Stages are added first, then prepare negotiates each stage's channel layout and sizes the
 * buffers, and only then may process run. Within a block the signal travels in one shared carry
 * buffer: each stage copies it into its own work buffer, the plug-in processes that in place, and
 * the result returns to carry for the next stage. The timing functions wrap process, and the
 * comparison repeats them over several chains.
 */
#include "Chain.h"

#include "AudioIO.h"
#include "HostError.h"
#include "Layouts.h"
#include "PluginInfo.h"

#include <algorithm>
#include <ctime>

namespace vantor::host
{
juce::Optional<juce::AudioPlayHead::PositionInfo> SteadyTransport::getPosition() const
{
    PositionInfo info;
    info.setBpm(bpm);
    info.setTimeSignature(TimeSignature { 4, 4 });
    info.setTimeInSamples(time);
    info.setTimeInSeconds((double) time / rate);
    // Quarter notes since the start. At 120 bpm, 240000 samples at 48000 Hz are 5 seconds or 10
    // quarters, so in 4/4 the last bar began at 8 and two bars have passed.
    const double ppq = (double) time / rate * bpm / 60.0;
    info.setPpqPosition(ppq);
    info.setPpqPositionOfLastBarStart(std::floor(ppq / 4.0) * 4.0);
    info.setBarCount((juce::int64) std::floor(ppq / 4.0));
    info.setIsPlaying(true);
    return info;
}

Chain::~Chain()
{
    release();
    // The framework's LV2 host runs scheduled work on a shared thread and does not wait
    // for a job in progress when an instance is freed; give such work time to end.
    if (ranRealtimeLv2)
        juce::Thread::sleep(100);
}

// The returned reference survives later additions because the vector holds pointers to stages. A
// new stage has no layout or work buffer until prepare runs.
Chain::Stage& Chain::add(std::unique_ptr<juce::AudioPluginInstance> plugin, const juce::String& label)
{
    auto s = std::make_unique<Stage>();
    s->plugin = std::move(plugin);
    s->label = label.isNotEmpty() ? label : s->plugin->getName();
    stages.push_back(std::move(s));
    return *stages.back();
}

juce::String Chain::label() const
{
    juce::StringArray names;
    for (auto& s : stages)
        names.add(s->label);
    return names.joinIntoString(" -> ");
}

// Plug-ins get the raw transport pointer in prepare, so a change made here needs a new prepare
// before the next process.
void Chain::setTransport(std::optional<double> bpm)
{
    transport = bpm ? std::make_unique<SteadyTransport>(*bpm) : nullptr;
}

void Chain::release()
{
    if (! prepared)
        return;
    for (auto& s : stages)
        s->plugin->releaseResources();
    prepared = false;
}

void Chain::prepare(double sampleRate, int blockSize, int inputChannels)
{
    if (stages.empty())
        throw HostError("no plug-in to render through");
    if (sampleRate < 8000.0 || sampleRate > 768000.0)
        throw HostError("a sample rate of " + juce::String(sampleRate) + " Hz is outside 8000 to 768000");
    if (blockSize < 1 || blockSize > 65536)
        throw HostError("a block size of " + juce::String(blockSize) + " is outside 1 to 65536");

    // Layouts are changed on released plug-ins. The prepared flag then stays false until the last
    // line, so a throw on the way leaves a chain that process refuses to run.
    release();
    notes.clear();
    rate = sampleRate;
    block = blockSize;
    inChannels = std::max(1, inputChannels);
    if (transport != nullptr)
        transport->setSampleRate(rate);

    // The channel count leaving the previous stage; each stage is negotiated against it. The
    // widest count seen sizes the carry buffer.
    int fed = inChannels;
    int widest = fed;
    for (auto& sp : stages)
    {
        auto& s = *sp;
        auto& p = *s.plugin;
        const bool wantsSidechain = s.sidechain.getNumChannels() > 0;
        // The framework's LV2 host leaves the ports of a disabled bus unconnected, which
        // LV2 forbids and plug-ins may crash on; with every bus enabled they get silence.
        if (p.getPluginDescription().pluginFormatName == juce::LV2PluginFormat::getFormatName())
            p.enableAllBuses();
        // This check also guarantees that the second input bus, dereferenced below, exists.
        if (wantsSidechain && p.getBusCount(true) < 2)
            throw HostError(s.label + " has no side-chain input");

        const auto defaultOf = [&p](bool input) {
            auto* bus = p.getBus(input, 0);
            return bus != nullptr ? bus->getDefaultLayout() : juce::AudioChannelSet::disabled();
        };
        const auto wanted = juce::AudioChannelSet::canonicalChannelSet(fed);
        // Tried in order of preference. Mono fed to a plug-in that takes only stereo fails as mono
        // to mono and mono to stereo, then succeeds with its stereo defaults, and process spreads
        // the channel.
        const std::pair<juce::AudioChannelSet, juce::AudioChannelSet> mains[] = {
            { wanted, wanted }, { wanted, defaultOf(false) }, { defaultOf(true), defaultOf(false) }
        };
        // One empty entry makes the inner loop run once when no side-chain is wanted. Otherwise
        // the side-chain audio's own width is tried before the default of the bus.
        std::vector<std::optional<juce::AudioChannelSet>> sides { std::nullopt };
        if (wantsSidechain)
            sides = { juce::AudioChannelSet::canonicalChannelSet(s.sidechain.getNumChannels()),
                      p.getBus(true, 1)->getDefaultLayout() };

        bool applied = false;
        for (const auto& [in, out] : mains)
        {
            for (const auto& side : sides)
            {
                if (side && side->isDisabled())
                    continue;
                const auto layout = acceptedLayout(p, { in, out, side });
                if (layout && p.setBusesLayout(*layout))
                {
                    applied = true;
                    break;
                }
            }
            if (applied)
                break;
        }
        // Without a side-chain a refusal is no error: the plug-in keeps its present layout, and
        // the counts read back below make process convert to it.
        if (! applied && wantsSidechain)
            throw HostError(s.label + " refuses every layout with its side-chain enabled");

        // The play head and the real-time mode are set before prepareToPlay, so the plug-in can
        // already rely on them while it sets itself up.
        p.setPlayHead(transport.get());
        p.setNonRealtime(isOffline);
        if (! isOffline && p.getPluginDescription().pluginFormatName == juce::LV2PluginFormat::getFormatName())
            ranRealtimeLv2 = true;
        p.setRateAndBufferSizeDetails(rate, block);
        p.prepareToPlay(rate, block);

        // Counts are read back from the plug-in rather than taken from the request, since they
        // decide how process fills and reads its buffer.
        s.inChannels = p.getMainBusNumInputChannels();
        s.outChannels = p.getMainBusNumOutputChannels();
        s.sidechainChannels = 0;
        // The bus can be enabled with no side-chain audio, as when all buses of an LV2 plug-in are
        // switched on; process then leaves its channels silent.
        if (auto* side = p.getBus(true, 1); side != nullptr && side->isEnabled())
        {
            s.sidechainChannels = side->getNumberOfChannels();
            s.sidechainOffset = p.getChannelIndexInProcessBlockBuffer(true, 1, 0);
        }
        if (wantsSidechain && s.sidechainChannels == 0)
            throw HostError(s.label + " did not enable its side-chain input");
        if (s.outChannels == 0)
            throw HostError(s.label + " has no audio output");
        if (s.inChannels != fed)
            notes.push_back(s.label + ": " + juce::String(fed) + " channel(s) fed to its " + juce::String(s.inChannels)
                            + "-channel input");

        // Inputs and outputs share one buffer, so it needs the larger total: stereo plus a mono
        // side-chain in and stereo out takes 3 channels.
        s.work.setSize(std::max({ p.getTotalNumInputChannels(), p.getTotalNumOutputChannels(), 1 }), block);
        fed = s.outChannels;
        widest = std::max({ widest, s.inChannels, s.outChannels });
    }
    outChannels = fed;
    carry.setSize(widest, block);
    // Reserves room for events ahead of rendering, so that a plug-in emitting MIDI need not make
    // the buffer grow in the loop.
    midi.ensureSize(4096);
    prepared = true;
}

void Chain::reset()
{
    for (auto& s : stages)
        s->plugin->reset();
}

void Chain::process(const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output)
{
    if (! prepared)
        throw HostError("the chain is not prepared");
    const int total = input.getNumSamples();
    // The last argument keeps memory that is already large enough, so after timedProcess has sized
    // the output nothing is allocated on the clock.
    output.setSize(outChannels, total, false, false, true);

    for (int pos = 0; pos < total; pos += block)
    {
        // With 1000 samples and blocks of 512, the second block has 488 real samples and 24
        // cleared ones.
        const int n = std::min(block, total - pos);
        // Tracks how many carry channels hold the current signal; those beyond it may hold
        // leftovers from a wider stage.
        int channels = std::min(input.getNumChannels(), carry.getNumChannels());
        for (int c = 0; c < channels; ++c)
        {
            carry.copyFrom(c, 0, input, c, pos, n);
            if (n < block)
                carry.clear(c, n, block - n);
        }
        if (transport != nullptr)
            transport->setTime(pos);

        for (auto& sp : stages)
        {
            auto& s = *sp;
            // Wraps the work buffer's memory without copying. Clearing it removes the last block's
            // output, which would otherwise reach unfilled channels.
            juce::AudioBuffer<float> view(s.work.getArrayOfWritePointers(), s.work.getNumChannels(), block);
            view.clear();
            mapChannels(carry, 0, view, 0, s.inChannels, 0, block, channels);
            if (s.sidechainChannels > 0)
            {
                // Side-chain samples left at this position: of 1000, the block at 512 gets 488 and
                // the one at 1024 gets none, because the negative remainder is clamped to 0.
                const int avail = juce::jlimit(0, block, s.sidechain.getNumSamples() - pos);
                mapChannels(s.sidechain, pos, view, s.sidechainOffset, s.sidechainChannels, 0, avail);
            }
            // Plug-ins may write events into this buffer, so it is emptied before each one to keep
            // them from the next stage.
            midi.clear();
            s.plugin->processBlock(view, midi);
            channels = s.outChannels;
            for (int c = 0; c < channels; ++c)
                carry.copyFrom(c, 0, view, c, 0, block);
        }
        for (int c = 0; c < outChannels; ++c)
            output.copyFrom(c, pos, carry, c, 0, n);
    }
}

double Clock::processCpuSeconds()
{
    timespec ts {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return (double) ts.tv_sec + (double) ts.tv_nsec * 1.0e-9;
}

double Clock::wallSeconds()
{
    timespec ts {};
    // The monotonic clock is unaffected by changes to the system time, so differences between
    // readings stay meaningful.
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double) ts.tv_sec + (double) ts.tv_nsec * 1.0e-9;
}

RenderTiming timedProcess(Chain& chain, const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output)
{
    // Sized before the clocks are read, to keep the allocation out of the measurement.
    output.setSize(chain.outputChannels(), input.getNumSamples(), false, false, true);
    RenderTiming t;
    t.audioSeconds = (double) input.getNumSamples() / chain.sampleRate();
    const double cpu0 = Clock::processCpuSeconds(), wall0 = Clock::wallSeconds();
    chain.process(input, output);
    t.cpuSeconds = Clock::processCpuSeconds() - cpu0;
    t.wallSeconds = Clock::wallSeconds() - wall0;
    return t;
}

RenderTiming ComparisonResult::best() const
{
    // Ranks by CPU time, not wall time. At least one pass must exist, which compareChains ensures.
    return *std::min_element(passes.begin(), passes.end(),
                             [](auto& a, auto& b) { return a.cpuSeconds < b.cpuSeconds; });
}

RenderTiming ComparisonResult::median() const
{
    auto sorted = passes;
    std::sort(sorted.begin(), sorted.end(), [](auto& a, auto& b) { return a.cpuSeconds < b.cpuSeconds; });
    // Takes the lower middle for even counts, index 1 of 4, so the result is a pass that really
    // ran and its three times belong together.
    return sorted[(sorted.size() - 1) / 2];
}

std::vector<ComparisonResult> compareChains(std::vector<Chain*> chains, const juce::AudioBuffer<float>& input,
                                            int passes)
{
    if (passes < 1)
        throw HostError("a comparison needs at least one pass");
    std::vector<ComparisonResult> results;
    // Each chain keeps its own output buffer, sized in the warm-up and reused in the timed passes.
    std::vector<juce::AudioBuffer<float>> outputs(chains.size());
    for (size_t i = 0; i < chains.size(); ++i)
    {
        results.push_back({ chains[i]->label(), {} });
        chains[i]->reset();
        timedProcess(*chains[i], input, outputs[i]); // warm-up: caches, lazy set-up, page faults
    }
    for (int p = 0; p < passes; ++p)
        for (size_t i = 0; i < chains.size(); ++i)
        {
            chains[i]->reset();
            results[i].passes.push_back(timedProcess(*chains[i], input, outputs[i]));
        }
    return results;
}
} // namespace vantor::host
