/*
 * Holds the table of audio plug-ins under test and the tools that load them, set them up, feed
 * them test audio and compare the results. A typical check loads an instance of a Product, applies
 * a Setting, prepares it, fits generated music to its input buses and renders that block by block
 * through a Runner. Order matters: the bus layout must be final before busInput and render, which
 * size their buffers from it, and prepare must precede render with a maximum block no smaller than
 * the render's. The product table and the loader are created on first use and shared by the whole
 * process. An unknown parameter ID or a state that cannot be opened throws HostError, while an
 * unknown product name gives a null pointer.
 */
#include "ConformanceSupport.h"

#include "HostError.h"
#include "PluginInfo.h"
#include "StateIO.h"

#include <algorithm>
#include <cmath>

namespace vantor::conformance
{
namespace
{
using Set = juce::AudioChannelSet;

// The chime's largest sample: 0.28 at the strike times the three partials' weights.
constexpr float kChimePeak = 0.28f * (0.6f + 0.22f + 0.1f);

// Rounding in a float render may put a sample a hair above an exact bound.
constexpr float kSlack = 1.0001f;

constexpr float kSilence = 1.0e-4f; // -80 dBFS

// A setting that does not name the gain counts as 0 dB, a factor of 1. The bounds built on this
// therefore rely on the product's own default gain being no higher than 0 dB.
float gainOf(const Setting& s, const juce::String& id) { return dbToGain(s.number(id, 0.0)); }

// Each product's block is compiled only when the build defines the path of its bundle, so the
// table may hold any subset of them, or nothing. Callers must cope with a product that is absent.
std::vector<Product> makeProducts()
{
    std::vector<Product> out;
#ifdef CONF_TORVAK_VST3
    {
        Product p;
        p.name = "Torvak";
        p.module = CONF_TORVAK_VST3;
        p.defaults.name = "defaults";
        p.busy = { "every stage on",
                   { { "dirt", "100" },    { "bassdrv", "100" }, { "sub", "100" },     { "bassgrowl", "100" },
                     { "bcomp", "100" },   { "gtrfuzz", "100" }, { "gtroct", "100" },  { "bite", "100" },
                     { "blend", "50" },    { "pump", "80" },     { "drive", "4" },     { "comp", "4" },
                     { "cab", "4" },       { "body", "6" },      { "pres", "6" },      { "out", "12" },
                     { "div", "1/8" },     { "filton", "1" },    { "fmode", "BP" },    { "fcutoff", "2000" },
                     { "freso", "100" },   { "fenv", "100" },    { "griton", "1" },    { "gritdrv", "100" },
                     { "octon", "1" },     { "octsub", "100" },  { "octup", "100" },   { "choron", "1" },
                     { "chormix", "100" }, { "chordep", "100" }, { "phason", "1" },    { "phasmix", "100" },
                     { "phasdep", "100" }, { "phasrate", "100" }, { "chorrate", "100" } },
                   {} };
        // The one control with a long memory is the filter at full resonance.
        p.longTail = { "resonant filter", { { "filton", "1" }, { "freso", "100" }, { "fmode", "BP" } }, {} };
        // The wet path is soft-clipped to +-1 before the mix, and the dry path is the
        // input itself; both are then scaled by the output gain (up to +12 dB).
        p.bound = [](const Setting& s, float in) { return gainOf(s, "out") * std::max(1.0f, in) * kSlack; };
        // withGain rewrites this ID and the bound above reads it, so the two must name the same
        // parameter. With "out" at 12 and an input peak of 0.8 the bound is 3.98 * max(1, 0.8),
        // about 3.98.
        p.gainId = "out";
        // The state-load test switches from the loud to the quiet value and needs both to be
        // heard: the two renders must differ by more than 0.1 somewhere, and the quiet one must
        // still peak above 0.001.
        p.loudDb = 6.0;
        p.quietDb = -12.0;
        // At 48 kHz this is 1440 samples. The state-load test starts comparing with the new
        // setting one sample after that, so a value shorter than the real ramp would make it fail.
        p.rampSeconds = 0.03;
        p.silenceLevel = kSilence;
        p.recoverWithin = 0.01;
        p.sidechainOn = { { "scext", "1" } };
        // The last field is the verdict the layout test holds the plug-in to. For a false row the
        // request must be refused and the buses must stay as they were; for a true row the plug-in
        // must also render sound within its bound.
        p.layouts = {
            { "mono in, mono out", { Set::mono(), Set::mono(), std::nullopt }, true },
            { "stereo in, stereo out", { Set::stereo(), Set::stereo(), std::nullopt }, true },
            { "stereo mains, mono side-chain", { Set::stereo(), Set::stereo(), Set::mono() }, true },
            { "stereo mains, stereo side-chain", { Set::stereo(), Set::stereo(), Set::stereo() }, true },
            { "mono mains, stereo side-chain", { Set::mono(), Set::mono(), Set::stereo() }, true },
            { "mono mains, mono side-chain", { Set::mono(), Set::mono(), Set::mono() }, true },
            { "stereo in, mono out", { Set::stereo(), Set::mono(), std::nullopt }, false },
            { "mono in, stereo out", { Set::mono(), Set::stereo(), std::nullopt }, false },
            { "three channels in and out", { Set::createLCR(), Set::createLCR(), std::nullopt }, false },
            { "quadraphonic in and out", { Set::quadraphonic(), Set::quadraphonic(), std::nullopt }, false },
            { "three-channel side-chain", { Set::stereo(), Set::stereo(), Set::createLCR() }, false },
        };
        out.push_back(std::move(p));
    }
#endif
#ifdef CONF_HALCYRA_VST3
    {
        Product p;
        p.name = "Halcyra";
        p.module = CONF_HALCYRA_VST3;
        p.defaults.name = "defaults";
        p.busy = { "every stage on",
                   { { "haze", "100" },      { "float", "100" },    { "mood", "3" },     { "static", "60" },
                     { "crt", "1" },         { "slow", "100" },     { "noise", "2" },    { "chorus", "100" },
                     { "mix", "100" },       { "out", "12" },       { "hicut", "100" },  { "size", "100" },
                     { "decay", "100" },     { "shimmer", "100" },  { "reverse", "100" }, { "predelay", "120" },
                     { "statictone", "100" }, { "crtbits", "4" },   { "crtrate", "6000" }, { "squash", "100" },
                     { "mono", "0" } },
                   {} };
        // The "Underwater" preset: the longest tail of the factory sounds.
        p.longTail = { "Underwater",
                       { { "slow", "25" }, { "float", "95" }, { "size", "80" }, { "decay", "85" }, { "haze", "55" },
                         { "hicut", "40" }, { "mix", "96" }, { "mood", "1" } },
                       {} };
        // The safety limiter and the soft clip hold the mix within +-1; the CRT stage's
        // squash can raise that by up to 1.8 times, then the volume (up to +12 dB) scales it.
        p.bound = [](const Setting& s, float) {
            // The input peak is ignored because the limiter fixes the level whatever comes in. For
            // the busy setting, "out" 12 and "crt" 1 give 3.98 * 1.8, about 7.17.
            return gainOf(s, "out") * (s.number("crt", 0.0) > 0.5 ? 1.8f : 1.0f) * kSlack;
        };
        p.gainId = "out";
        p.loudDb = 6.0;
        p.quietDb = -18.0;
        p.rampSeconds = 0.05;
        p.silenceLevel = kSilence;
        // It reports a 14 s tail; its longest settings are still near -57 dBFS then and
        // reach -80 dBFS by about 22 s. The report is kept: what it cuts is inaudible.
        p.ringAllowance = 9.0;
        p.recoverWithin = 0.0; // its reverb rings on for seconds after any change of input
        // About 0.0032, which leaves some 7 dB above the -57 dBFS noted above. The tail test makes
        // this extra check only when the value is above zero, so products that leave it at 0 skip
        // it.
        p.levelAtReportedTail = juce::Decibels::decibelsToGain(-50.0f);
        // The silence test merges this into the busy setting only, where it replaces "static" 60
        // with 0. The defaults and longTail are tested as they stand, so they must be quiet by
        // themselves.
        p.ownSoundOff = { { "static", "0" } }; // the static bed hums and crackles by design
        p.layouts = {
            { "mono in, mono out", { Set::mono(), Set::mono(), std::nullopt }, true },
            { "stereo in, stereo out", { Set::stereo(), Set::stereo(), std::nullopt }, true },
            { "mono in, stereo out", { Set::mono(), Set::stereo(), std::nullopt }, false },
            { "stereo in, mono out", { Set::stereo(), Set::mono(), std::nullopt }, false },
            { "three channels in and out", { Set::createLCR(), Set::createLCR(), std::nullopt }, false },
            { "5.1 in and out", { Set::create5point1(), Set::create5point1(), std::nullopt }, false },
        };
        out.push_back(std::move(p));
    }
#endif
#ifdef CONF_TAZZOLO_VST3
    {
        Product p;
        p.name = "Tazzolo";
        p.module = CONF_TAZZOLO_VST3;
        p.defaults.name = "defaults";
        p.busy = { "trim +24 dB", {}, { { "trim", 24.0 } } };
        // This copies the defaults, so it has to come after their name is set.
        p.longTail = p.defaults;
        // A pass-through scaled by the trim, plus at most one chime voice.
        p.bound = [](const Setting& s, float in) { return (dbToGain(s.number("trim", 0.0)) * in + kChimePeak) * kSlack; };
        p.gainId = "trim";
        // Sends withGain to the setting's session list instead of its parameters; apply then
        // writes the trim into the saved state.
        p.gainInSession = true;
        p.loudDb = 6.0;
        p.quietDb = -12.0;
        // With no ramp, the state-load test expects the new gain from the second sample after the
        // load onwards.
        p.rampSeconds = 0.0;
        // The tests compare with "at most", so zero here demands that every output sample is
        // exactly 0.
        p.silenceLevel = 0.0f; // exactly silent
        p.recoverWithin = 0.01;
        // It takes every layout it is offered.
        p.layouts = {
            { "mono in, mono out", { Set::mono(), Set::mono(), std::nullopt }, true },
            { "stereo in, stereo out", { Set::stereo(), Set::stereo(), std::nullopt }, true },
            { "mono in, stereo out", { Set::mono(), Set::stereo(), std::nullopt }, true },
            { "stereo in, mono out", { Set::stereo(), Set::mono(), std::nullopt }, true },
            { "three channels in and out", { Set::createLCR(), Set::createLCR(), std::nullopt }, true },
            { "5.1 in and out", { Set::create5point1(), Set::create5point1(), std::nullopt }, true },
        };
        // Focus rounds and breaks of two seconds, so the clock runs its transitions all along
        // (the chime stays off: it is not automation, and its bound is checked on its own).
        p.soakStart = { "two-second rounds",
                        {},
                        { { "running", true }, { "mode", 1 }, { "worklen", 2 }, { "breaklen", 2 }, { "left", 2 },
                          { "enChime", false } } };
        p.sessionGainMinDb = -24.0; // the trim slider's range
        p.sessionGainMaxDb = 24.0;
        out.push_back(std::move(p));
    }
#endif
    return out;
}

// Opens the outer layer of a host state and returns the component's own bytes. `holder` points
// into the tree that `envelope` owns, so the caller must keep `envelope` alive for as long as it
// uses `holder`, which it needs to write the edited bytes back.
juce::MemoryBlock componentState(const juce::MemoryBlock& hostBlob, juce::XmlElement*& holder,
                                 std::unique_ptr<juce::XmlElement>& envelope)
{
    envelope = juce::AudioProcessor::getXmlFromBinary(hostBlob.getData(), (int) hostBlob.getSize());
    if (envelope == nullptr || (holder = envelope->getChildByName("IComponent")) == nullptr)
        throw host::HostError("not a VST3 host state");
    juce::MemoryBlock inner;
    inner.fromBase64Encoding(holder->getAllSubText().trim());
    return inner;
}
} // namespace

// Parameters are searched before session properties, and the first match wins. Parameter text is
// read as a leading number, so this suits only numeric values: "12" gives 12, but "1/8" gives 1
// and "BP" gives 0.
double Setting::number(const juce::String& id, double fallback) const
{
    for (const auto& [k, v] : params)
        if (k == id)
            return v.getDoubleValue();
    for (const auto& [k, v] : session)
        if (k == id)
            return (double) v;
    return fallback;
}

// Returns a changed copy; the original and the copied session properties stay untouched. An ID
// already present is overwritten in place, not added again, because number() would return the
// older entry of a duplicate.
Setting Setting::with(std::vector<std::pair<juce::String, juce::String>> more, const juce::String& newName) const
{
    Setting s = *this;
    s.name = newName;
    for (auto& m : more)
    {
        auto it = std::find_if(s.params.begin(), s.params.end(), [&](const auto& p) { return p.first == m.first; });
        if (it != s.params.end())
            it->second = m.second;
        else
            s.params.push_back(m);
    }
    return s;
}

// The gain replaces any value the setting already had, and the name records it for test messages:
// the busy setting at 6 dB becomes "every stage on, out 6.0 dB" and its "out" changes from "12" to
// "6.000".
Setting withGain(const Product& product, const Setting& setting, double db)
{
    const auto name = setting.name + ", " + product.gainId + " " + juce::String(db, 1) + " dB";
    if (! product.gainInSession)
        return setting.with({ { product.gainId, juce::String(db, 3) } }, name);
    Setting s = setting;
    s.name = name;
    // Looks for an existing entry for the same reason as Setting::with: a second one would be
    // hidden from number(), and the bound would be worked out from the old gain.
    auto it = std::find_if(s.session.begin(), s.session.end(), [&](const auto& p) { return p.first == product.gainId; });
    if (it != s.session.end())
        it->second = db;
    else
        s.session.emplace_back(product.gainId, db);
    return s;
}

const std::vector<Product>& products()
{
    // Built once and never changed afterwards, so pointers to its elements, such as those
    // findProduct returns and the parameterised tests hold, stay valid until the process ends.
    static const std::vector<Product> all = makeProducts();
    return all;
}

const Product* findProduct(const juce::String& name)
{
    for (const auto& p : products())
        if (p.name.equalsIgnoreCase(name))
            return &p;
    return nullptr;
}

host::PluginLoader& loader()
{
    static host::PluginLoader l;
    return l;
}

std::unique_ptr<juce::AudioPluginInstance> load(const Product& product)
{
    return loader().load(product.module);
}

// `keeper` is loaded from `description`, which works because the class declares `description`
// first and members are initialised in that order. Keep the declarations in that order.
InstanceSource::InstanceSource(const Product& product)
    : description(loader().describe(product.module)), keeper(loader().load(description, 48000.0, 512))
{
}

std::unique_ptr<juce::AudioPluginInstance> InstanceSource::make(double rate, int maxBlock)
{
    return loader().load(description, rate, maxBlock);
}

// Pairs each parameter with its string ID by way of its index. The bypass and any parameter
// without a recovered ID are left out. The stored pointers belong to the plug-in, so the map must
// not outlive it.
ParameterMap::ParameterMap(juce::AudioPluginInstance& plugin)
{
    const auto ids = host::recoverStringIds(plugin);
    for (auto* p : plugin.getParameters())
        if (p != plugin.getBypassParameter())
            if (auto it = ids.find(p->getParameterIndex()); it != ids.end())
                params.emplace_back(it->second, p);
}

juce::AudioProcessorParameter& ParameterMap::operator[](const juce::String& id) const
{
    for (const auto& [k, p] : params)
        if (k == id)
            return *p;
    // Throwing makes a misspelt ID fail the test at once; otherwise it would run with the setting
    // silently not applied.
    throw host::HostError("no parameter " + id);
}

// The state is nested: an outer XML document holds the component's bytes as base64 text, and those
// bytes are themselves XML in JUCE's binary form. Both layers are unpacked, `edit` changes the
// inner root element, and both are packed again in reverse order.
juce::MemoryBlock editSession(const juce::MemoryBlock& hostBlob, const std::function<void(juce::XmlElement&)>& edit)
{
    juce::XmlElement* holder = nullptr;
    std::unique_ptr<juce::XmlElement> envelope;
    const auto inner = componentState(hostBlob, holder, envelope);
    auto xml = juce::AudioProcessor::getXmlFromBinary(inner.getData(), (int) inner.getSize());
    if (xml == nullptr)
        throw host::HostError("the component state holds no XML");
    edit(*xml);
    juce::MemoryBlock edited;
    juce::AudioProcessor::copyXmlToBinary(*xml, edited);
    // The old text must go first. Reading joins all the text under this element, so leaving it
    // would put the old and new encodings together.
    holder->deleteAllTextElements();
    // MemoryBlock's text form is JUCE's own and not standard base64, so it must be paired with the
    // fromBase64Encoding used when reading.
    holder->addTextElement(edited.toBase64Encoding());
    juce::MemoryBlock out;
    juce::AudioProcessor::copyXmlToBinary(*envelope, out);
    return out;
}

// Parameters are set first, as text turned into normalised values. Session properties have no
// parameter, so they go through a save, edit and restore of this same instance, which keeps the
// properties the setting does not name.
void apply(juce::AudioPluginInstance& plugin, const Setting& setting)
{
    if (! setting.params.empty())
    {
        const ParameterMap map(plugin);
        for (const auto& [id, text] : setting.params)
        {
            auto& param = map[id];
            param.setValueNotifyingHost(host::normalisedFromText(param, text));
        }
    }
    if (! setting.session.empty())
        host::restoreState(plugin, editSession(host::saveState(plugin), [&](juce::XmlElement& xml) {
                               for (const auto& [key, value] : setting.session)
                                   xml.setAttribute(key, value.toString());
                           }));
}

// Uses a throwaway instance, so a test can load the blob into another one that never had the
// setting applied directly.
juce::MemoryBlock stateOf(const Product& product, const Setting& setting)
{
    auto p = load(product);
    apply(*p, setting);
    return host::saveState(*p);
}

// Computed from fixed tables and a fixed noise seed, so equal arguments give equal samples and
// separate renders can be compared. Notes last 0.25 s and chords 0.5 s; the eight-note bass line
// repeats every 2 s.
juce::AudioBuffer<float> music(double rate, double seconds, int channels, float peak, bool percussion)
{
    constexpr double twoPi = 6.283185307179586476925286766559;
    static constexpr double bass[] = { 41.2034, 41.2034, 48.9994, 55.0, 82.4069, 55.0, 48.9994, 61.7354 };
    static constexpr double chord[] = { 220.0, 261.6256, 329.6276, 493.8833 };
    const int n = (int) std::llround(seconds * rate);
    juce::AudioBuffer<float> b(std::max(1, channels), n);
    // At least one sample, since both lengths are used as divisors below.
    const int noteLen = std::max(1, (int) (rate * 0.25));
    const int beatLen = std::max(1, (int) (rate * 0.5));
    // The generator below is a 32-bit xorshift. Its state must not start at zero, because it would
    // then stay at zero.
    std::uint32_t noise = 0x9e3779b9u;
    for (int i = 0; i < n; ++i)
    {
        const double tn = (double) (i % noteLen) / rate;
        const double f = bass[(i / noteLen) % 8];
        double l = 0.0;
        // Harmonic h has weight 1/h and fades h times as fast as the first, so the tone darkens as
        // a plucked string does. The highest partial is 8 * 82.4, about 659 Hz, well inside the
        // band at ordinary sample rates.
        for (int h = 1; h <= 8; ++h)
            l += std::sin(twoPi * f * h * tn) / h * std::exp(-tn * h * 1.3);
        // The last factor rises from 0 to 1 in 1/600 s, so a note starts from zero instead of
        // clicking. The chord below does the same in 1/900 s.
        l *= 0.55 * std::exp(-tn * 4.0) * std::min(1.0, tn * 600.0);

        const double tb = (double) (i % beatLen) / rate;
        double r = 0.0;
        for (double c : chord)
            r += std::sin(twoPi * c * tb + c) * 0.16;
        r *= std::exp(-tb * 3.0) * std::min(1.0, tb * 900.0);
        noise ^= noise << 13;
        noise ^= noise >> 17;
        noise ^= noise << 5;
        // The noise word is mapped to -1..1. The envelope's clock is zero at tb = 0.25, so the
        // burst falls half-way between two chords; at tb = 0 it has decayed by a factor of e^-10.
        const double hit = ((double) noise / 2147483648.0 - 1.0) * std::exp(-std::fmod(tb + 0.25, 0.5) * 40.0);
        if (percussion)
            r += 0.35 * hit;

        const float vl = (float) (peak * l), vr = (float) (peak * r);
        // Channel 0 carries the bass, odd channels the chord, and later even channels a 70/30 mix
        // of the two.
        for (int c = 0; c < b.getNumChannels(); ++c)
            b.setSample(c, i, c % 2 == 0 ? (c == 0 ? vl : 0.7f * vl + 0.3f * vr) : vr);
    }
    // Bring the peak to what was asked for.
    float m = 0.0f;
    for (int c = 0; c < b.getNumChannels(); ++c)
        m = std::max(m, b.getMagnitude(c, 0, n));
    // One gain for all channels keeps their balance. The test avoids dividing by zero when the
    // phrase is empty or `peak` is 0.
    if (m > 0.0f)
        b.applyGain(peak / m);
    return b;
}

// Lays the buses out one after another, as processBlock expects them. The result fits the layout
// at the time of the call, so build it after setBusesLayout.
juce::AudioBuffer<float> busInput(const juce::AudioProcessor& plugin, const juce::AudioBuffer<float>& main,
                                  const juce::AudioBuffer<float>* side)
{
    const int total = plugin.getTotalNumInputChannels();
    juce::AudioBuffer<float> in(std::max(total, 0), main.getNumSamples());
    in.clear();
    int channel = 0;
    for (int bus = 0; bus < plugin.getBusCount(true); ++bus)
    {
        const auto* b = plugin.getBus(true, bus);
        // A disabled bus takes up no channels, so the buses after it move down.
        const int width = b->isEnabled() ? b->getNumberOfChannels() : 0;
        const auto* src = bus == 0 ? &main : side;
        // A source with too few channels is repeated: stereo into a three-channel bus gives 0, 1,
        // 0. Without a source, or past its end, the cleared samples remain as silence.
        for (int c = 0; c < width; ++c, ++channel)
            if (src != nullptr && src->getNumChannels() > 0)
                in.copyFrom(channel, 0, *src, c % src->getNumChannels(), 0,
                            std::min(src->getNumSamples(), in.getNumSamples()));
    }
    return in;
}

juce::String Blocks::describe() const
{
    juce::String s = size > 0 ? "blocks of " + juce::String(size) : "changing blocks 1.." + juce::String(maxBlock);
    if (zeroBetween)
        s << " with zero-sample blocks between";
    return s;
}

// The sizes add up to exactly `total`, and the same seed gives the same list. `maxBlock` must be
// at least 1, or the loop would make no progress.
std::vector<int> blockSizes(const Blocks& blocks, int total)
{
    std::vector<int> sizes;
    juce::Random rng((juce::int64) blocks.seed);
    for (int done = 0; done < total;)
    {
        int n = blocks.size;
        if (n <= 0)
        {
            // Small, middling and large blocks alike, with both ends of the range.
            switch (rng.nextInt(8))
            {
                case 0: n = 1; break;
                case 1: n = blocks.maxBlock; break;
                case 2:
                case 3: n = 1 + rng.nextInt(32); break;
                case 4:
                case 5: n = 1 + rng.nextInt(std::min(blocks.maxBlock, 1024)); break;
                default: n = 1 + rng.nextInt(blocks.maxBlock); break;
            }
        }
        // Caps a draw of up to 32 when `maxBlock` is smaller, and shortens the last block to what
        // is left: 14400 samples in blocks of 512 make 28 full blocks and one of 64.
        n = std::min({ n, blocks.maxBlock, total - done });
        sizes.push_back(n);
        done += n;
    }
    return sizes;
}

// processBlock works in place, so the buffer needs the larger of the input and output channel
// counts. The counts are read here once; after a layout change a new Runner is needed. The plug-in
// is held by reference and must outlive it.
Runner::Runner(juce::AudioProcessor& p, int maxBlock)
    : plugin(p),
      io(std::max({ p.getTotalNumInputChannels(), p.getTotalNumOutputChannels(), 1 }), std::max(1, maxBlock)),
      inChannels(p.getTotalNumInputChannels()),
      outChannels(p.getTotalNumOutputChannels())
{
    midi.ensureSize(2048);
}

void Runner::block(const juce::AudioBuffer<float>& in, juce::AudioBuffer<float>& out, int start, int n)
{
    jassert(n <= io.getNumSamples());
    // Channels without input are cleared on each call, because the buffer still holds the
    // plug-in's output from the block before.
    for (int c = 0; c < io.getNumChannels(); ++c)
    {
        if (c < inChannels && c < in.getNumChannels())
            io.copyFrom(c, 0, in, c, start, n);
        else
            io.clear(c, 0, n);
    }
    // The view has exactly this block's length, as a host's buffer would.
    juce::AudioBuffer<float> view(io.getArrayOfWritePointers(), io.getNumChannels(), n);
    midi.clear();
    plugin.processBlock(view, midi);
    // The view shares the memory of `io`, so the rendered samples are read from there.
    for (int c = 0; c < outChannels && c < out.getNumChannels(); ++c)
        out.copyFrom(c, start, io, c, 0, n);
}

// Gives the plug-in valid channel pointers but no samples, so it can be checked that such a call
// leaves the sound unchanged.
void Runner::zeroBlock()
{
    juce::AudioBuffer<float> view(io.getArrayOfWritePointers(), io.getNumChannels(), 0);
    midi.clear();
    plugin.processBlock(view, midi);
}

// The rate and block size are stored on the processor before prepareToPlay, so code that asks for
// them during preparation gets the new values. It does not release first; a test that wants that
// calls releaseResources itself.
void prepare(juce::AudioProcessor& plugin, double rate, int maxBlock)
{
    plugin.setRateAndBufferSizeDetails(rate, maxBlock);
    plugin.prepareToPlay(rate, maxBlock);
}

// Neither prepares nor resets the plug-in, so a second render carries on from the state the first
// one left.
juce::AudioBuffer<float> render(juce::AudioProcessor& plugin, const juce::AudioBuffer<float>& in,
                                const Blocks& blocks, const std::function<void(int)>& before)
{
    juce::AudioBuffer<float> out(plugin.getTotalNumOutputChannels(), in.getNumSamples());
    out.clear();
    Runner runner(plugin, blocks.maxBlock);
    int pos = 0;
    for (const int n : blockSizes(blocks, in.getNumSamples()))
    {
        // Receives the position where the block starts. A callback waiting for an exact position
        // must therefore choose a block boundary, such as 256 * 90 with blocks of 256. It runs
        // before the zero-sample block too, which is then the first to see any change it makes.
        if (before)
            before(pos);
        if (blocks.zeroBetween)
            runner.zeroBlock();
        runner.block(in, out, pos, n);
        pos += n;
    }
    return out;
}

// Looks only at the channels both buffers have, so callers that care about the count must check it
// themselves. `sample` counts from the start of the buffer, not from `start`, and stays -1 when
// the range is identical.
Difference compare(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int start, int num)
{
    Difference d;
    const int channels = std::min(a.getNumChannels(), b.getNumChannels());
    // A negative `num` means up to the end of the shorter buffer. An explicit range is not clipped
    // and must lie within both.
    const int end = num < 0 ? std::min(a.getNumSamples(), b.getNumSamples()) : start + num;
    for (int c = 0; c < channels; ++c)
        for (int i = start; i < end; ++i)
        {
            const float diff = std::abs(a.getSample(c, i) - b.getSample(c, i));
            if (diff > d.largest || (! std::isfinite(diff) && d.sample < 0))
            {
                d.largest = diff;
                d.sample = i;
                d.channel = c;
            }
        }
    return d;
}

// Returns channel, then sample. Channels are scanned one after another, so the result is the
// earliest bad sample of the lowest affected channel, not necessarily the earliest in time.
std::optional<std::pair<int, int>> firstNonFinite(const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (! std::isfinite(b.getSample(c, i)))
                return std::make_pair(c, i);
    return std::nullopt;
}
} // namespace vantor::conformance
