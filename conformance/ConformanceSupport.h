#pragma once
// What the conformance suite knows about each product, and how it drives a built VST3
// bundle the way hosts do: blocks of any size, layouts, state loads, re-preparing.
#include "Layouts.h"
#include "PluginLoader.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace vantor::conformance
{
// A named sound: plain parameter values by string ID, and root properties written into
// the stored session (for a product whose settings live in its state, not in parameters).
struct Setting
{
    juce::String name;
    std::vector<std::pair<juce::String, juce::String>> params;
    std::vector<std::pair<juce::String, juce::var>> session;

    // The plain value this setting gives `id`, or `fallback` when it does not name it.
    double number(const juce::String& id, double fallback) const;
    Setting with(std::vector<std::pair<juce::String, juce::String>> more, const juce::String& newName) const;
};

struct LayoutCase
{
    juce::String what;
    host::LayoutRequest request;
    bool accepted;
};

struct Product
{
    juce::String name;
    juce::String module; // a file inside the built .vst3 bundle

    Setting defaults; // nothing changed
    Setting busy;     // every optional stage on, levels and amounts high: the hardest case
    Setting longTail; // a setting that rings long (for a reverb, its longest factory sound)

    // The largest output magnitude any block can carry, given the setting and the
    // largest input magnitude: derived from the product's gain structure.
    std::function<float(const Setting&, float inputPeak)> bound;

    // The setting's parameter holding the final gain in dB (or the session's trim), with
    // two values for the state-switch checks; the gain acts on the output after the rest.
    juce::String gainId;
    bool gainInSession = false;
    double loudDb = 0, quietDb = 0;

    double rampSeconds = 0; // its longest parameter ramp
    float silenceLevel = 0; // what counts as silence once its tail has rung out, absolute

    // How long it may ring past the tail it reports before reaching silenceLevel, and the
    // level it must be under when that reported tail ends.
    double ringAllowance = 0.25;
    float levelAtReportedTail = 0;

    std::vector<LayoutCase> layouts;

    // What turns off any sound the product makes of its own with silence in (a noise bed).
    std::vector<std::pair<juce::String, juce::String>> ownSoundOff;

    // How soon after a burst of non-finite input its output must be back to what the same
    // input with the burst silenced gives; 0 for a product whose tail rings for seconds
    // (there the output must be finite from the burst's end on, bounded, and sound again).
    double recoverWithin = 0;
    // What makes it follow its side-chain input, for a product with one.
    std::vector<std::pair<juce::String, juce::String>> sidechainOn;

    // Where the soak starts from, and (for a product without automatable parameters)
    // the range its session gain is moved through.
    Setting soakStart;
    double sessionGainMinDb = 0, sessionGainMaxDb = 0;
};

// The products whose VST3 bundles this build made.
const std::vector<Product>& products();
const Product* findProduct(const juce::String& name);

// One loader per process: the formats are slow to set up, instances are cheap.
host::PluginLoader& loader();
std::unique_ptr<juce::AudioPluginInstance> load(const Product& product);

// Fresh instances of one product in quick succession: its description is read once and
// one instance is kept, so that its module stays loaded (loading the module takes some
// 100 ms; an instance of a loaded one, a few).
class InstanceSource
{
public:
    explicit InstanceSource(const Product& product);
    std::unique_ptr<juce::AudioPluginInstance> make(double rate = 48000.0, int maxBlock = 512);

private:
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> keeper;
};

// Parameters by the plug-in's string IDs, without the wrapper's bypass.
class ParameterMap
{
public:
    explicit ParameterMap(juce::AudioPluginInstance& plugin);
    juce::AudioProcessorParameter& operator[](const juce::String& id) const;
    std::vector<std::pair<juce::String, juce::AudioProcessorParameter*>> all() const { return params; }

private:
    std::vector<std::pair<juce::String, juce::AudioProcessorParameter*>> params;
};

// The setting with the product's final gain at `db`.
Setting withGain(const Product& product, const Setting& setting, double db);

// Applies a setting to an instance that is not processing (values reach the processor
// with its next block; session properties through a state load).
void apply(juce::AudioPluginInstance& plugin, const Setting& setting);
// The host's state blob of a fresh instance with the setting applied.
juce::MemoryBlock stateOf(const Product& product, const Setting& setting);

// The host's blob with the component's own XML edited: the VST3 envelope is opened, the
// plug-in's XML changed, and the envelope closed again.
juce::MemoryBlock editSession(const juce::MemoryBlock& hostBlob, const std::function<void(juce::XmlElement&)>& edit);

// A stereo phrase: a plucked bass line on the left, a chord (with a noise-burst
// percussion, unless asked not to) on the right, its peak at `peak`, different in every
// channel.
juce::AudioBuffer<float> music(double rate, double seconds, int channels = 2, float peak = 0.8f,
                               bool percussion = true);

// The input buffer a plug-in takes for its current layout: the main bus from `main`
// (channels repeated when it has fewer) and the side-chain from `side` (silence when
// none is given).
juce::AudioBuffer<float> busInput(const juce::AudioProcessor& plugin, const juce::AudioBuffer<float>& main,
                                  const juce::AudioBuffer<float>* side = nullptr);

// How a render cuts its input into blocks.
struct Blocks
{
    int size = 512;           // every block this size; 0 draws each size from 1..maxBlock
    int maxBlock = 512;       // what the plug-in was prepared with
    bool zeroBetween = false; // a zero-sample block before every block
    std::uint32_t seed = 1;

    juce::String describe() const;
};

// The sizes a render with `blocks` uses for `total` samples.
std::vector<int> blockSizes(const Blocks& blocks, int total);

// Drives a prepared plug-in block by block; allocates its buffers once.
class Runner
{
public:
    Runner(juce::AudioProcessor& plugin, int maxBlock);

    // Renders in[start .. start+n) into out (n at most the prepared maximum; out has the
    // plug-in's output channel count).
    void block(const juce::AudioBuffer<float>& in, juce::AudioBuffer<float>& out, int start, int n);
    void zeroBlock();

private:
    juce::AudioProcessor& plugin;
    juce::AudioBuffer<float> io;
    juce::MidiBuffer midi;
    int inChannels, outChannels;
};

// `before(sample position)` runs before every block, as a host's message thread would
// between callbacks.
juce::AudioBuffer<float> render(juce::AudioProcessor& plugin, const juce::AudioBuffer<float>& in,
                                const Blocks& blocks, const std::function<void(int)>& before = {});

void prepare(juce::AudioProcessor& plugin, double rate, int maxBlock);

// Where two renders differ most, relative to the reference's peak (0 when both are silent).
struct Difference
{
    float largest = 0;
    int sample = -1, channel = -1;
    float relative(float referencePeak) const { return referencePeak > 0 ? largest / referencePeak : largest; }
};
Difference compare(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int start = 0,
                   int num = -1);

// The first sample that is not finite, if any.
std::optional<std::pair<int, int>> firstNonFinite(const juce::AudioBuffer<float>& b);

inline float dbToGain(double db) { return db > -100.0 ? (float) std::pow(10.0, db / 20.0) : 0.0f; }
} // namespace vantor::conformance
