/*
 * Connects the host to the engine. The constructor builds the parameter tree and caches a pointer
 * to each parameter's atomic value. On every block the audio thread reads those atomics into a
 * HalcyraParams record and hands it to the engine, so it never touches the tree itself. The
 * conversation lives as a property of the same tree, so saving and restoring that one tree covers
 * both sound and text. prepareToPlay must have run at a supported rate before any block gives
 * sound.
 */
#include "HalcyraProcessor.h"

#include "editor/Conversation.h"
#include "editor/HalcyraEditor.h"
#include "plugin/HalcyraStateCheck.h"
#include "plugin/HalcyraAutosave.h"
#include "vantor/SampleRates.h"

namespace
{
using Layout = vantor::ParameterLayout;
using vantor::addBool;
using vantor::addChoice;
using vantor::addFloat;
using vantor::percentRange;

// Creation order; readParams indexes the cached raw values with Raw.
constexpr const char* kRawOrder[HalcyraProcessor::kNumParameters] = {
    "haze",  "float",     "mood",  "static", "crt",   "slow",    "noise",   "chorus",
    "mix",   "out",       "hazedrive", "hicut", "smear", "size", "decay", "shimmer",
    "reverse", "predelay", "statictone", "crtbits", "crtrate", "squash", "mono"
};

// Each value is the position of its ID in kRawOrder, so the two lists must change together, along
// with kNumParameters. rHaze is 0 and rMono is 22, the last of 23. A swap in only one list still
// compiles but feeds a parameter's value to the wrong field.
enum Raw
{
    rHaze, rFloat, rMood, rStatic, rCrt, rSlow, rNoise, rChorus,
    rMix, rOut, rHazeDrive, rHiCut, rSmear, rSize, rDecay, rShimmer,
    rReverse, rPredelay, rStaticTone, rCrtBits, rCrtRate, rSquash, rMono
};

} // namespace

HalcyraProcessor::HalcyraProcessor()
    : AudioProcessor(BusesProperties()
                         .withInput("Input", juce::AudioChannelSet::stereo(), true)
                         .withOutput("Output", juce::AudioChannelSet::stereo(), true)),
      apvts(*this, nullptr, "PARAMS", createLayout())
{
    for (size_t i = 0; i < rawValues.size(); ++i)
    {
        // An ID missing from createLayout gives a null pointer here. The assertion stops only
        // debug builds, and readParams dereferences every entry without a check.
        rawValues[i] = apvts.getRawParameterValue(kRawOrder[i]);
        jassert(rawValues[i] != nullptr);
    }

    if (wrapperType == wrapperType_Standalone)
        autosave = std::make_unique<HalcyraAutosave>(apvts.state,
                                                     [this] { return HalcyraAutosave::writeShellSettings(*this); });
}

// Defined here, where HalcyraAutosave is a complete type; the header only forward-declares it, and
// unique_ptr needs the full type to delete it.
HalcyraProcessor::~HalcyraProcessor() = default;

// Runs while apvts is being constructed, and being static it cannot depend on members not yet
// built. The IDs tie together saved states, presets and kRawOrder, so renaming one breaks all
// three.
Layout HalcyraProcessor::createLayout()
{
    Layout l;
    addFloat(l, "haze", "Haze", percentRange(), 40.0f);
    addFloat(l, "float", "Float", percentRange(), 62.0f);
    // The default is an index into the list, so 1 selects ":-)". Reordering the entries would
    // change what saved states and presets mean.
    addChoice(l, "mood", "Mood", { ":-D", ":-)", ":-|", ":-(" }, 1);
    addFloat(l, "static", "Static", percentRange(), 0.0f);
    addBool(l, "crt", "CRT Effect", false);
    addFloat(l, "slow", "Slowed", percentRange(), 37.5f);
    addChoice(l, "noise", "Noise", { "Fan", "Tape", "Vinyl", "Rain" }, 0);
    addFloat(l, "chorus", "Chorus", percentRange(), 45.0f);
    addFloat(l, "mix", "Mix", percentRange(), 90.0f);
    addFloat(l, "out", "Volume", { -24.0f, 12.0f, 0.1f, 1.0f }, 0.0f);
    addFloat(l, "hazedrive", "Haze Drive", percentRange(), 50.0f);
    addFloat(l, "hicut", "High Cut", percentRange(), 55.0f);
    addFloat(l, "smear", "Smear", percentRange(), 50.0f);
    addFloat(l, "size", "Size", percentRange(), 62.0f);
    addFloat(l, "decay", "Decay", percentRange(), 60.0f);
    addFloat(l, "shimmer", "Shimmer", percentRange(), 0.0f);
    addFloat(l, "reverse", "Reverse", percentRange(), 0.0f);
    addFloat(l, "predelay", "Pre-Delay", { 0.0f, 120.0f, 0.1f, 1.0f }, 30.0f);
    addFloat(l, "statictone", "Static Tone", percentRange(), 50.0f);
    addFloat(l, "crtbits", "CRT Bits", { 4.0f, 16.0f, 1.0f, 1.0f }, 12.0f);
    // The skew puts 22050 Hz at the middle of the travel: log(0.5) / log(16050 / 42000).
    addFloat(l, "crtrate", "CRT Rate", { 6000.0f, 48000.0f, 1.0f, 0.7205566f }, 22050.0f);
    addFloat(l, "squash", "Squash", percentRange(), 50.0f);
    addBool(l, "mono", "CRT Mono", true);
    return l;
}

// Built once, on the first call, and the returned reference stays valid afterwards. Values are in
// each parameter's own units, with choices as indices. A preset lists only what it sets: "After
// School" has no "hicut", so that one lands on its default of 55.
const std::vector<HalcyraProcessor::Preset>& HalcyraProcessor::factoryPresets()
{
    static const std::vector<Preset> presets {
        { "Halcyra", { { "slow", 37.5f }, { "float", 62 }, { "haze", 40 }, { "hicut", 55 }, { "mix", 90 },
                       { "mood", 1 } } },
        { "After School", { { "slow", 62 }, { "float", 52 }, { "haze", 42 }, { "mix", 84 }, { "mood", 1 } } },
        { "Dial-Up Dream", { { "slow", 44 }, { "float", 72 }, { "haze", 44 }, { "mix", 90 }, { "mood", 1 } } },
        { "Summer '05", { { "slow", 81 }, { "float", 45 }, { "haze", 30 }, { "hicut", 62 }, { "mix", 74 },
                          { "mood", 0 } } },
        { "Faded Photo", { { "slow", 12 }, { "float", 82 }, { "haze", 55 }, { "hicut", 42 }, { "mix", 94 },
                           { "mood", 3 } } },
        { "Basement Tape", { { "slow", 6 }, { "float", 66 }, { "haze", 60 }, { "hicut", 26 }, { "mix", 90 },
                             { "mood", 3 } } },
        { "Underwater", { { "slow", 25 }, { "float", 95 }, { "size", 80 }, { "decay", 85 }, { "haze", 55 },
                          { "hicut", 40 }, { "mix", 96 }, { "mood", 1 } } },
        { "Wide Awake", { { "slow", 100 }, { "float", 40 }, { "haze", 25 }, { "hicut", 68 }, { "mix", 68 },
                          { "mood", 2 } } },
        { "Clean Room", { { "slow", 50 }, { "float", 42 }, { "haze", 30 }, { "mix", 55 }, { "mood", 2 } } },
    };
    return presets;
}

void HalcyraProcessor::applyPreset(int index)
{
    const auto& presets = factoryPresets();
    // Negative indices are refused as well as those past the end.
    if (index < 0 || (size_t) index >= presets.size())
        return;

    vantor::applyPreset(*this, apvts, presets[(size_t) index]);
}

juce::String HalcyraProcessor::userHandle() const
{
    {
        // The name is copied out while the lock is held, and the inner scope releases it before
        // the host is queried.
        const juce::SpinLock::ScopedLockType lock(trackNameLock);
        if (trackName.isNotEmpty())
            return trackName;
    }
    const juce::String host(juce::PluginHostType().getHostDescription());
    // "Unknown" is what JUCE answers for a host it doesn't recognise, so it counts as no name.
    if (host.isNotEmpty() && host != "Unknown")
        return host;
    return "untitled session";
}

void HalcyraProcessor::setNotes(const juce::String& text) { apvts.state.setProperty("notes", text, nullptr); }

// Reads, extends and writes back without a lock, so calls must not overlap other changes to the
// tree. With no notes stored yet, the property reads as an empty string.
void HalcyraProcessor::appendNote(const juce::String& line)
{
    setNotes(halcyra::conversation::withLine(apvts.state.getProperty("notes").toString(), line));
}

void HalcyraProcessor::updateTrackProperties(const TrackProperties& properties)
{
    // An empty name is ignored, so the last one reported stays in use.
    if (properties.name.isNotEmpty())
    {
        const juce::SpinLock::ScopedLockType lock(trackNameLock);
        trackName = properties.name;
    }
}

// Input and output must match, so mono to mono and stereo to stereo pass, while mono to stereo is
// refused.
bool HalcyraProcessor::isBusesLayoutSupported(const BusesLayout& layout) const
{
    const auto out = layout.getMainOutputChannelSet();
    return layout.getMainInputChannelSet() == out
           && (out == juce::AudioChannelSet::mono() || out == juce::AudioChannelSet::stereo());
}

void HalcyraProcessor::prepareToPlay(double sampleRate, int samplesPerBlock)
{
    // processBlock goes by the rate recorded here (hosts have recorded it already).
    setRateAndBufferSizeDetails(sampleRate, samplesPerBlock);
    // An unsupported rate leaves the engine as it was; processBlock makes the same test and never
    // runs it at that rate.
    if (vantor::isSupportedSampleRate(sampleRate))
        engine.prepare(sampleRate, samplesPerBlock, getTotalNumOutputChannels());
}

HalcyraParams HalcyraProcessor::readParams() const noexcept
{
    // Each value is loaded on its own with no ordering between them, so a block may catch only
    // part of a preset change.
    const auto v = [this](Raw r) { return rawValues[(size_t) r]->load(std::memory_order_relaxed); };
    // Percentages become fractions: "slow" at 37.5 gives 0.375. Decibels, milliseconds, bits and
    // rate skip this and pass in their own units.
    const auto pct = [&](Raw r) { return v(r) * 0.01f; };
    const auto on = [&](Raw r) { return v(r) > 0.5f; };

    HalcyraParams p;
    p.haze = pct(rHaze);
    p.floatAmt = pct(rFloat);
    p.mood = (int) v(rMood);
    p.staticAmt = pct(rStatic);
    p.crt = on(rCrt);
    p.slow = pct(rSlow);
    p.noise = (int) v(rNoise);
    p.chorus = pct(rChorus);
    p.mix = pct(rMix);
    p.outDb = v(rOut);
    p.hazeDrive = pct(rHazeDrive);
    p.hiCut = pct(rHiCut);
    p.smear = pct(rSmear);
    p.size = pct(rSize);
    p.decay = pct(rDecay);
    p.shimmer = pct(rShimmer);
    p.reverse = pct(rReverse);
    p.predelayMs = v(rPredelay);
    p.staticTone = pct(rStaticTone);
    p.crtBits = v(rCrtBits);
    p.crtRate = v(rCrtRate);
    p.squash = pct(rSquash);
    p.crtMono = on(rMono);
    // These three have no parameter behind them and are the same for every block.
    p.wobble = 0.55f;
    p.warmth = 0.5f;
    p.glue = 0.45f;
    return p;
}

void HalcyraProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    // Not prepared at a rate the engine can run at: silence.
    if (! vantor::isSupportedSampleRate(getSampleRate()))
    {
        buffer.clear();
        return;
    }

    // Output channels without a matching input may hold leftover data. With the layouts accepted
    // above the counts are equal and the loop does nothing.
    for (int ch = getTotalNumInputChannels(); ch < getTotalNumOutputChannels(); ++ch)
        buffer.clear(ch, 0, buffer.getNumSamples());

    // Must come before process, so that this block already uses the current values.
    engine.setParams(readParams());
    engine.process(buffer);
}

juce::AudioProcessorEditor* HalcyraProcessor::createEditor() { return new HalcyraEditor(*this); }

void HalcyraProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    // Works on a copy, so the live tree isn't held while the XML is built. If no XML results,
    // destData is left untouched.
    if (auto xml = apvts.copyState().createXml())
        copyXmlToBinary(*xml, destData);
}

void HalcyraProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    // Only a state of ours replaces the current session (HalcyraStateCheck.h); its
    // conversation comes in bounded, however long it grew elsewhere.
    if (auto tree = halcyra::readStateTree(data, sizeInBytes); halcyra::isOwnState(tree, apvts))
    {
        // Trimmed before the tree goes live, so the session never holds the overlong text. A state
        // without notes doesn't gain an empty property.
        if (tree.hasProperty("notes"))
            tree.setProperty("notes", halcyra::conversation::bounded(tree["notes"].toString()), nullptr);
        apvts.replaceState(tree);
    }
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new HalcyraProcessor(); }
