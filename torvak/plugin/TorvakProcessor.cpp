/*
 * Connects a bass and guitar effect engine to a JUCE host, turning host parameters, transport and
 * audio buses into the engine's inputs. The parameter tree is the one home of the sound: presets
 * and restored state go into it, and cached atomic pointers let the audio thread read it without a
 * lookup by name. prepareToPlay has to run first, since it readies the engine and records a
 * snapshot of the cabinet file's fate under a spin lock for other readers. After that each block
 * gathers the parameters afresh, adds tempo and sidechain, and processes the main bus in place.
 */
#include "TorvakProcessor.h"

#include "editor/TorvakEditor.h"
#include "plugin/TorvakAutosave.h"
#include "plugin/TorvakStateCheck.h"
#include "vantor/SampleRates.h"

namespace
{
using Layout = vantor::ParameterLayout;
using vantor::addBool;
using vantor::addChoice;
using vantor::addFloat;
using vantor::percentRange;

// The order the processor caches the raw values in; readParams indexes this list.
constexpr const char* kRawOrder[TorvakProcessor::kNumParameters] = {
    "dirt",     "bassdrv", "sub",      "bassgrowl", "bcomp",   "gtrfuzz", "gtroct",   "bite",     "blend",
    "mix",      "pump",    "drive",    "comp",      "cross",   "cab",     "body",     "pres",     "scatk",
    "screl",    "out",     "scext",    "div",       "monolow", "fcutoff", "freso",    "fenv",     "fmode",
    "filton",   "gritdrv", "gritchar", "gritmix",   "griton",  "octsub",  "octup",    "octon",    "chordep",
    "chorrate", "chormix", "choron",   "phasrate",  "phasdep", "phasmix", "phason"
};

// Each name here must sit at the same position as its ID in kRawOrder: rCross is 13 and
// kRawOrder[13] is "cross". The compiler cannot check the pairing, so an entry added or moved in
// one list but not in the other makes readParams feed one knob's value to another setting.
enum Raw
{
    rDirt, rBassDrv, rSub, rBassGrowl, rBComp, rGtrFuzz, rGtrOct, rBite, rBlend,
    rMix, rPump, rDrive, rComp, rCross, rCab, rBody, rPres, rScAtk,
    rScRel, rOut, rScExt, rDiv, rMonoLow, rFCutoff, rFReso, rFEnv, rFMode,
    rFiltOn, rGritDrv, rGritChar, rGritMix, rGritOn, rOctSub, rOctUp, rOctOn, rChorDep,
    rChorRate, rChorMix, rChorOn, rPhasRate, rPhasDep, rPhasMix, rPhasOn
};

// 0.25 .. 4 with 1.0 at the middle of the travel.
juce::NormalisableRange<float> trimRange() { return { 0.25f, 4.0f, 0.0f, 0.43067655f }; }

// How values read in hosts and pop-ups: the precision each range's step allows.
using vantor::ValueText;
// The number is the count of decimals. The flag that kDb sets is also given to the filter
// envelope, and both belong to ranges that run either side of zero.
constexpr ValueText kPercent { "%", 1 };
constexpr ValueText kTrim { nullptr, 2 };
constexpr ValueText kHz { "Hz", 0 };
constexpr ValueText kDb { "dB", 1, true };

} // namespace

// The sidechain bus starts disabled, so a host has to turn it on before processBlock can find any
// channels there. The tree is built from createLayout in the initialiser list, which is why the
// body can already look its parameters up.
TorvakProcessor::TorvakProcessor()
    : AudioProcessor(BusesProperties()
                         .withInput("Input", juce::AudioChannelSet::stereo(), true)
                         .withOutput("Output", juce::AudioChannelSet::stereo(), true)
                         .withInput("Sidechain", juce::AudioChannelSet::stereo(), false)),
      apvts(*this, nullptr, "PARAMS", createLayout())
{
    // The lookup by string happens once, here. The atomics belong to the parameter tree and live
    // as long as it does, so the audio thread can keep using the pointers.
    for (size_t i = 0; i < rawValues.size(); ++i)
    {
        rawValues[i] = apvts.getRawParameterValue(kRawOrder[i]);
        // A mistyped or missing ID gives a null pointer. This stops only a debug build; readParams
        // dereferences the pointers without a test.
        jassert(rawValues[i] != nullptr);
    }

    // As a plug-in the host stores the state through getStateInformation, so the autosave is made
    // for the standalone alone. Its callback captures this and must not outlive the processor.
    if (wrapperType == wrapperType_Standalone)
        autosave = std::make_unique<TorvakAutosave>(apvts.state,
                                                    [this] { return TorvakAutosave::writeShellSettings(*this); });
}

TorvakProcessor::~TorvakProcessor() = default;

// The IDs are what kRawOrder, the presets and saved states refer to, so renaming one breaks all
// three. The order here may differ from kRawOrder, because the constructor finds values by ID.
Layout TorvakProcessor::createLayout()
{
    Layout l;
    addFloat(l, "dirt", "Dirt", percentRange(), 70.0f, kPercent);
    addFloat(l, "blend", "Blend", percentRange(), 35.0f, kPercent);
    addFloat(l, "mix", "Mix", percentRange(), 100.0f, kPercent);
    addFloat(l, "bassdrv", "Bass Drive", percentRange(), 75.0f, kPercent);
    addFloat(l, "sub", "Sub", percentRange(), 60.0f, kPercent);
    addFloat(l, "bassgrowl", "Bass Growl", percentRange(), 30.0f, kPercent);
    addFloat(l, "bcomp", "Bass Comp", percentRange(), 50.0f, kPercent);
    addFloat(l, "gtrfuzz", "Guitar Fuzz", percentRange(), 60.0f, kPercent);
    addFloat(l, "gtroct", "Octave", percentRange(), 50.0f, kPercent);
    addFloat(l, "bite", "Bite", percentRange(), 50.0f, kPercent);
    addFloat(l, "pump", "Pump", percentRange(), 0.0f, kPercent);
    // The trim skew is log(0.5) / log((1 - 0.25) / (4 - 0.25)) = log 0.5 / log 0.2, about 0.4307.
    // The cutoff's skew follows in the same way from (600 - 30) / (8000 - 30), giving about
    // 0.2628. Changing either end of a range moves its midpoint unless the skew is worked out
    // again.
    addFloat(l, "drive", "Drive Trim", trimRange(), 1.0f, kTrim);
    addFloat(l, "comp", "Comp Trim", trimRange(), 1.0f, kTrim);
    addFloat(l, "cross", "Crossover Hz", { 60.0f, 500.0f, 1.0f, 1.0f }, 420.0f, kHz);
    addFloat(l, "cab", "Cab Trim", trimRange(), 1.0f, kTrim);
    addFloat(l, "body", "Body dB", { -6.0f, 6.0f, 0.1f, 1.0f }, 0.0f, kDb);
    addFloat(l, "pres", "Presence dB", { -6.0f, 6.0f, 0.1f, 1.0f }, 0.0f, kDb);
    addFloat(l, "scatk", "SC Attack ms", { 0.5f, 50.0f, 0.1f, 1.0f }, 8.0f, { "ms", 1 });
    addFloat(l, "screl", "SC Release ms", { 20.0f, 400.0f, 1.0f, 1.0f }, 180.0f, { "ms", 0 });
    addFloat(l, "out", "Output dB", { -12.0f, 12.0f, 0.1f, 1.0f }, 0.0f, kDb);
    addBool(l, "scext", "External Sidechain", false);
    // The position of a choice carries meaning: readParams computes 1 << index, so the default
    // index 2, "1/4", becomes 4. A new rate has to keep the list in powers of two.
    addChoice(l, "div", "Pump Rate", { "1/1", "1/2", "1/4", "1/8" }, 2);
    addBool(l, "monolow", "Mono Low", true);
    // 600 Hz at the middle of the travel.
    addFloat(l, "fcutoff", "Filter Cutoff", { 30.0f, 8000.0f, 1.0f, 0.26277438f }, 1200.0f, kHz);
    addFloat(l, "freso", "Filter Reso", percentRange(), 20.0f, kPercent);
    addFloat(l, "fenv", "Filter Env", { -100.0f, 100.0f, 1.0f, 1.0f }, 0.0f, { "%", 0, true });
    // The index goes to the engine unchanged as filterMode, and the presets store it as a number
    // too: "Wah Punk" sets 1, the band-pass. Reordering the names would change existing sounds.
    addChoice(l, "fmode", "Filter Mode", { "LP", "BP", "HP" }, 0);
    addBool(l, "filton", "Filter", false);
    addFloat(l, "gritdrv", "Grit Drive", percentRange(), 0.0f, kPercent);
    addFloat(l, "gritchar", "Grit Char", percentRange(), 50.0f, kPercent);
    addFloat(l, "gritmix", "Grit Mix", percentRange(), 100.0f, kPercent);
    addBool(l, "griton", "Grit", false);
    addFloat(l, "octsub", "Octave Sub", percentRange(), 0.0f, kPercent);
    addFloat(l, "octup", "Octave Up", percentRange(), 0.0f, kPercent);
    addBool(l, "octon", "Octave", false);
    addFloat(l, "chordep", "Chorus Depth", percentRange(), 50.0f, kPercent);
    addFloat(l, "chorrate", "Chorus Rate", percentRange(), 30.0f, kPercent);
    addFloat(l, "chormix", "Chorus Mix", percentRange(), 0.0f, kPercent);
    addBool(l, "choron", "Chorus", false);
    addFloat(l, "phasrate", "Phaser Rate", percentRange(), 30.0f, kPercent);
    addFloat(l, "phasdep", "Phaser Depth", percentRange(), 50.0f, kPercent);
    addFloat(l, "phasmix", "Phaser Mix", percentRange(), 0.0f, kPercent);
    addBool(l, "phason", "Phaser", false);
    return l;
}

// Each preset ends with the output level that brings it to the loudness of "Init" (the
// mean over a bass and a guitar riff, K-weighted), so switching presets while playing
// keeps the level: without it they spanned 22 dB on a bass (Wah Punk -34 dBFS RMS, The
// Torvak -25, Dance-Punk Wall -12). No level lifts a preset's peaks above full scale on
// either riff, which holds Clean Sub (a clean sound, peaky) back and leaves Wah Punk as it
// is: its band-pass leaves a bass quiet and a guitar as loud as Init, and no output level
// serves both. Presets within 1 dB of Init keep the default level.
const std::vector<TorvakProcessor::Preset>& TorvakProcessor::factoryPresets()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Values are in each parameter's own units, not 0..1: 65 is 65 %, a "cab" of 1.4 is a
    // gain trim, "out" is in dB and a switch is 1 for on.
    static const std::vector<Preset> presets {
        { "Init", { { "dirt", 65 }, { "blend", 35 }, { "bassdrv", 70 }, { "sub", 55 }, { "bassgrowl", 35 },
                    { "gtrfuzz", 55 }, { "bite", 55 } } },
        { "Clean Sub", { { "dirt", 10 }, { "blend", 8 }, { "bassdrv", 20 }, { "sub", 72 }, { "bassgrowl", 5 },
                         { "bcomp", 60 }, { "bite", 22 }, { "out", 3.5f } } },
        { "SVT Growl", { { "dirt", 60 }, { "blend", 14 }, { "bassdrv", 82 }, { "sub", 55 }, { "bassgrowl", 90 },
                         { "bcomp", 66 }, { "bite", 52 } } },
        { "The Torvak", { { "dirt", 95 }, { "blend", 44 }, { "bassdrv", 90 }, { "sub", 64 }, { "bassgrowl", 78 },
                          { "gtrfuzz", 85 }, { "bite", 80 }, { "griton", 1 }, { "gritdrv", 55 },
                          { "gritchar", 70 }, { "out", 10 } } },
        { "Royal", { { "dirt", 80 }, { "blend", 55 }, { "bassdrv", 78 }, { "sub", 54 }, { "bassgrowl", 45 },
                     { "gtrfuzz", 76 }, { "gtroct", 66 }, { "bite", 72 }, { "octon", 1 }, { "octup", 55 }, { "out", -2 } } },
        { "Dance-Punk Wall", { { "dirt", 84 }, { "blend", 42 }, { "bassdrv", 86 }, { "sub", 58 },
                               { "bassgrowl", 72 }, { "gtrfuzz", 72 }, { "bite", 68 }, { "cross", 200 }, { "out", -3.5f } } },
        { "Wah Punk", { { "dirt", 72 }, { "blend", 40 }, { "bassdrv", 74 }, { "bassgrowl", 50 }, { "gtrfuzz", 64 },
                        { "bite", 60 }, { "filton", 1 }, { "fmode", 1 }, { "fcutoff", 700 }, { "freso", 72 },
                        { "fenv", 55 } } },
        { "Synth Bass", { { "dirt", 62 }, { "blend", 20 }, { "bassdrv", 66 }, { "sub", 66 }, { "bassgrowl", 30 },
                          { "bite", 66 }, { "octon", 1 }, { "octsub", 60 }, { "choron", 1 }, { "chormix", 40 } } },
        { "Fizz Riot", { { "dirt", 90 }, { "blend", 66 }, { "bassdrv", 74 }, { "bassgrowl", 60 }, { "gtrfuzz", 92 },
                         { "bite", 90 }, { "cab", 1.4f }, { "out", -1 } } },
    };
    return presets;
}

void TorvakProcessor::applyPreset(int index)
{
    const auto& presets = factoryPresets();
    // The cast to unsigned covers both ends with one comparison: -1 becomes 4294967295, which is
    // past the last preset, and the call does nothing.
    if ((size_t) (unsigned) index >= presets.size())
        return;

    vantor::applyPreset(*this, apvts, presets[(size_t) index]);
}

// Input and output must have the same width, so mono to stereo is refused, and so is a disabled
// main output, being neither mono nor stereo. The sidechain's width is free of the main bus: off,
// mono or stereo.
bool TorvakProcessor::isBusesLayoutSupported(const BusesLayout& layout) const
{
    const auto monoOrStereo = [](const juce::AudioChannelSet& s) {
        return s == juce::AudioChannelSet::mono() || s == juce::AudioChannelSet::stereo();
    };
    const auto mainOut = layout.getMainOutputChannelSet();
    if (! monoOrStereo(mainOut) || layout.getMainInputChannelSet() != mainOut)
        return false;
    // The size test comes first because getReference(1) needs a second input bus to exist.
    if (layout.inputBuses.size() > 1)
    {
        const auto& side = layout.inputBuses.getReference(1);
        if (side.size() > 0 && ! monoOrStereo(side))
            return false;
    }
    return true;
}

void TorvakProcessor::prepareToPlay(double sampleRate, int samplesPerBlock)
{
    // processBlock goes by the rate recorded here (hosts have recorded it already).
    setRateAndBufferSizeDetails(sampleRate, samplesPerBlock);
    // The rate is recorded before this return on purpose: processBlock repeats the same test on it
    // and outputs silence, so the engine is never run at a rate it was not prepared for. The
    // cabinet status keeps its previous value.
    if (! vantor::isSupportedSampleRate(sampleRate))
        return;
    // What the editor shows of the cabinet: whether the file was there when the engine read
    // it, and what the engine made of it.
    CabStatus status;
    status.prepared = true;
    status.fileFound = status.file.existsAsFile();

    // Without an output bus the engine is prepared for 0 channels, matching the empty buffer
    // processBlock then hands it.
    const auto* out = getBus(false, 0);
    engine.prepare(sampleRate, samplesPerBlock, out != nullptr ? out->getNumberOfChannels() : 0);

    status.inUse = engine.hasUserCabIr();
    // A file in use and no file at all both leave the refusal text empty; every other status is a
    // reason to show.
    if (const auto why = engine.getCabFileStatus();
        why != BasseEngine::CabFile::used && why != BasseEngine::CabFile::none)
        status.refusal = BasseEngine::describe(why);
    if (status.inUse)
    {
        // For example, 2400 taps at 48000 Hz last 1000 * 2400 / 48000 = 50 ms.
        status.lengthSamples = (int) engine.getCabIrTaps().size();
        status.lengthMs = sampleRate > 0.0 ? 1000.0 * status.lengthSamples / sampleRate : 0.0;
    }
    // The status is filled in as a local first, so the spin lock is held just for the move and not
    // during the file check or engine.prepare, when a waiting reader would burn CPU.
    const juce::SpinLock::ScopedLockType lock(cabStatusLock);
    cabStatus = std::move(status);
}

TorvakProcessor::CabStatus TorvakProcessor::getCabStatus() const
{
    // The copy is made while the lock is held, so a caller cannot get the length of one file with
    // the refusal of another.
    const juce::SpinLock::ScopedLockType lock(cabStatusLock);
    return cabStatus;
}

// Leaves the tempo, position, playing and cabIr fields alone; processBlock sets those from the
// play head and the engine.
BasseParams TorvakProcessor::readParams() const noexcept
{
    // Relaxed loads suffice because no other data is published through these values. Each load
    // stands alone, so a block that runs during a preset change may mix old and new settings.
    const auto v = [this](Raw r) { return rawValues[(size_t) r]->load(std::memory_order_relaxed); };
    // Percentages become fractions: 70 gives 0.7, and the filter envelope's -100..100 gives -1..1.
    const auto pct = [&](Raw r) { return v(r) * 0.01f; };
    const auto on = [&](Raw r) { return v(r) > 0.5f; };

    BasseParams p;
    p.mix = pct(rMix);
    p.blend = pct(rBlend);
    p.dirt = pct(rDirt);
    p.bassDrive = pct(rBassDrv);
    p.sub = pct(rSub);
    p.growl = pct(rBassGrowl);
    p.bassComp = pct(rBComp);
    p.gtrFuzz = pct(rGtrFuzz);
    p.gtrOct = pct(rGtrOct);
    p.bite = pct(rBite);
    p.pump = pct(rPump);
    p.driveTrim = v(rDrive);
    p.compTrim = v(rComp);
    p.crossHz = v(rCross);
    p.cabTrim = v(rCab);
    p.bodyDb = v(rBody);
    p.presDb = v(rPres);
    p.scAttackMs = v(rScAtk);
    p.scReleaseMs = v(rScRel);
    p.outDb = v(rOut);
    p.scExternal = on(rScExt);
    // Index 0..3 becomes 1, 2, 4 or 8, the denominator of the note length chosen.
    p.pumpDiv = 1 << (int) v(rDiv);
    p.monoLow = on(rMonoLow);
    p.cutoffHz = v(rFCutoff);
    p.reso = pct(rFReso);
    p.envAmt = pct(rFEnv);
    p.filterMode = (int) v(rFMode);
    p.filterOn = on(rFiltOn);
    p.gritDrive = pct(rGritDrv);
    p.gritChar = pct(rGritChar);
    p.gritMix = pct(rGritMix);
    p.gritOn = on(rGritOn);
    p.octSub = pct(rOctSub);
    p.octUp = pct(rOctUp);
    p.octOn = on(rOctOn);
    p.chorusDepth = pct(rChorDep);
    p.chorusRate = pct(rChorRate);
    p.chorusMix = pct(rChorMix);
    p.chorusOn = on(rChorOn);
    p.phaserRate = pct(rPhasRate);
    p.phaserDepth = pct(rPhasDep);
    p.phaserMix = pct(rPhasMix);
    p.phaserOn = on(rPhasOn);
    return p;
}

void TorvakProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Decaying tails can sink into denormal floats, which many CPUs handle far more slowly; they
    // are flushed to zero until this function returns.
    juce::ScopedNoDenormals noDenormals;

    // Not prepared at a rate the engine can run at: silence.
    if (! vantor::isSupportedSampleRate(getSampleRate()))
    {
        buffer.clear();
        return;
    }

    // The bus buffer refers to the host's own channels, so what the engine writes to it is the
    // output. With no output bus it is an empty buffer with the same sample count.
    auto main = getBusCount(false) > 0 ? getBusBuffer(buffer, false, 0)
                                       : juce::AudioBuffer<float>(buffer.getArrayOfWritePointers(), 0,
                                                                  buffer.getNumSamples());
    // Stops at the output count, not at the buffer's channel count. With stereo main and stereo
    // sidechain the buffer has four channels but two outputs, so the sidechain input in the last
    // two survives.
    for (int ch = main.getNumChannels(); ch < getTotalNumOutputChannels(); ++ch)
        buffer.clear(ch, 0, buffer.getNumSamples());

    BasseParams p = readParams();
    if (auto* head = getPlayHead())
    {
        // Hosts may leave out the position or any of its fields. As p is new in each block, a
        // missing field falls back to its BasseParams default and not to the last value seen.
        if (const auto pos = head->getPosition())
        {
            if (const auto tempo = pos->getBpm())
                p.bpm = *tempo;
            if (const auto q = pos->getPpqPosition())
                p.ppq = *q;
            p.playing = pos->getIsPlaying();
        }
    }
    // The cabinet stage runs when the user has put their own response in place, so a
    // cab.wav in the folder is always heard; without one (or with one the engine refused:
    // silent, not a WAV, not a regular file, ...) the factory voicing stands
    // (the built-in response would take 4-6 dB of low end out of every preset).
    p.cabIr = engine.hasUserCabIr();
    // Comes before engine.process so that this block already runs with the values just read.
    engine.setParams(p);

    // Declared outside the test below because sidePtr may point to it until engine.process
    // returns.
    juce::AudioBuffer<float> side;
    const juce::AudioBuffer<float>* sidePtr = nullptr;
    if (p.scExternal && getBusCount(true) >= 2)
    {
        const auto* bus = getBus(true, 1);
        // A disabled bus still counts in getBusCount but has no channels. The pointer then stays
        // null, even with the external sidechain switched on.
        if (bus != nullptr && bus->getCurrentLayout().size() >= 1)
        {
            side = getBusBuffer(buffer, true, 1);
            sidePtr = &side;
        }
    }
    engine.process(main, sidePtr);
}

juce::AudioProcessorEditor* TorvakProcessor::createEditor() { return new TorvakEditor(*this); }

void TorvakProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    // Works on a copy of the tree, so a knob moved meanwhile cannot change it halfway through. If
    // no XML comes out, destData is left untouched.
    if (auto xml = apvts.copyState().createXml())
        copyXmlToBinary(*xml, destData);
}

// Replacing the state updates the existing parameters instead of making new ones, so the pointers
// cached in rawValues remain valid.
void TorvakProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    // Only a state of ours replaces the current sound (TorvakStateCheck.h).
    if (auto tree = torvak::readStateTree(data, sizeInBytes); torvak::isOwnState(tree, apvts))
        apvts.replaceState(tree);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new TorvakProcessor(); }
