/*
 * Hosts an LV2 plug-in directly through lilv and presents it as a JUCE plug-in instance.
 * createStrictLv2 loads a lilv world, finds the plug-in by URI and has planPorts sort its ports
 * into a Plan, from which StrictLv2Instance builds its buses and port memory. Control and atom
 * ports are connected once per instantiation, audio ports again before each run. The LilvPlugin
 * belongs to the world, so the instance owns that world and frees the plug-in instance before it.
 */
#include "StrictLv2.h"

#include "HostError.h"

// The framework compiles lilv and the LV2 headers into juce_audio_processors.
#define LILV_STATIC 1
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/port-groups/port-groups.h>
#include <lv2/resize-port/resize-port.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace vantor::host
{
namespace
{
// URIDs for the plug-in. It may map from any thread; this host never maps while running.
class UridMap
{
public:
    // Ids count up from 1 because LV2 reserves 0 for "no URID". The first URI gets 1 and sits at
    // uris[0], which is why unmap subtracts 1. A URI seen before makes emplace do nothing and
    // return the existing entry, so the id stays the same.
    LV2_URID map(const char* uri)
    {
        const std::lock_guard<std::mutex> hold(lock);
        auto [it, added] = ids.emplace(uri, (LV2_URID) uris.size() + 1);
        if (added)
            uris.push_back(&it->first);
        return it->second;
    }

    // Returns null for 0 and for ids that were not handed out.
    const char* unmap(LV2_URID id)
    {
        const std::lock_guard<std::mutex> hold(lock);
        return id >= 1 && id <= uris.size() ? uris[id - 1]->c_str() : nullptr;
    }

    // The C callbacks get this object back through the handle, so the map must stay at one address
    // while a plug-in can call it.
    LV2_URID_Map mapFeature { this, [](LV2_URID_Map_Handle h, const char* uri) {
                                 return static_cast<UridMap*>(h)->map(uri);
                             } };
    LV2_URID_Unmap unmapFeature { this, [](LV2_URID_Unmap_Handle h, LV2_URID id) {
                                     return static_cast<UridMap*>(h)->unmap(id);
                                 } };

private:
    std::mutex lock;
    std::map<std::string, LV2_URID> ids;
    // std::map nodes do not move when others are inserted, so these pointers stay valid as long as
    // nothing is erased.
    std::vector<const std::string*> uris; // the keys of `ids`, which stay where they are
};

// Owns a lilv world loaded from one LV2 search path. Plug-ins and ports looked up in it point into
// its memory and die with it, and copying is disabled because two owners would free it twice.
struct World
{
    explicit World(const juce::String& path) : world(lilv_world_new())
    {
        LilvNode* p = lilv_new_string(world, path.toRawUTF8());
        // The path has to be set before lilv_world_load_all, which uses it to find the bundles.
        lilv_world_set_option(world, LILV_OPTION_LV2_PATH, p);
        lilv_node_free(p);
        lilv_world_load_all(world);
    }
    ~World() { lilv_world_free(world); }
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // A node that frees itself.
    std::unique_ptr<LilvNode, void (*)(LilvNode*)> uri(const char* u) const
    {
        return { lilv_new_uri(world, u), lilv_node_free };
    }

    LilvWorld* world;
};

enum class Use
{
    none, // optional: connected to nothing
    audioIn,
    audioOut,
    controlIn,
    controlOut,
    atomIn,
    atomOut
};

struct Port
{
    uint32_t index = 0;
    Use use = Use::none;
    int channel = 0;    // audio: channel of the block's buffer (inputs) or of the outputs
    float value = 0.0f; // control input: its default
    // Size of an atom port's buffer in bytes; 0 for other kinds of port.
    size_t atomBytes = 0;
};

// What the plug-in's ports ask of a host, and the buses its required audio ports make.
struct Plan
{
    std::vector<Port> ports;
    std::vector<int> inputBuses, outputBuses; // channels per bus
    juce::StringArray unconnected;            // the optional ports' symbols
    juce::PluginDescription description;
};

// The buses of one direction: each port group in the order of its first port, ungrouped
// ports one bus together. Gives each port its channel; returns the bus sizes.
std::vector<int> assignChannels(std::vector<std::pair<Port*, juce::String>> ports)
{
    std::vector<juce::String> groups;
    for (auto& [port, group] : ports)
        if (std::find(groups.begin(), groups.end(), group) == groups.end())
            groups.push_back(group);
    std::vector<int> sizes;
    int offset = 0;
    for (auto& g : groups)
    {
        int n = 0;
        for (auto& [port, group] : ports)
            if (group == g)
                port->channel = offset + n++;
        sizes.push_back(n);
        offset += n;
    }
    return sizes;
}

// The plug-in's name, maker, URI and channel counts.
void describe(const LilvPlugin* plugin, Plan& plan)
{
    auto& d = plan.description;
    LilvNode* name = lilv_plugin_get_name(plugin);
    d.name = juce::String::fromUTF8(lilv_node_as_string(name));
    lilv_node_free(name);
    if (LilvNode* author = lilv_plugin_get_author_name(plugin))
    {
        d.manufacturerName = juce::String::fromUTF8(lilv_node_as_string(author));
        lilv_node_free(author);
    }
    d.pluginFormatName = "LV2";
    d.fileOrIdentifier = juce::String::fromUTF8(lilv_node_as_uri(lilv_plugin_get_uri(plugin)));
    for (auto n : plan.inputBuses)
        d.numInputChannels += n;
    for (auto n : plan.outputBuses)
        d.numOutputChannels += n;
}

// Classifies each port and collects what the instance needs to connect it. Throws HostError for a
// required port that is neither audio, control nor atom.
Plan planPorts(const World& w, const LilvPlugin* plugin)
{
    const auto audio = w.uri(LV2_CORE__AudioPort), control = w.uri(LV2_CORE__ControlPort),
               atom = w.uri(LV2_ATOM__AtomPort), input = w.uri(LV2_CORE__InputPort),
               optional = w.uri(LV2_CORE__connectionOptional), group = w.uri(LV2_PORT_GROUPS__group),
               minimumSize = w.uri(LV2_RESIZE_PORT__minimumSize);
    Plan plan;
    std::vector<std::pair<Port*, juce::String>> ins, outs;
    const uint32_t count = lilv_plugin_get_num_ports(plugin);
    // Sized once up front: ins and outs keep pointers to these elements, which a later resize
    // would invalidate.
    plan.ports.resize(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        const LilvPort* p = lilv_plugin_get_port_by_index(plugin, i);
        auto& port = plan.ports[i];
        port.index = i;
        const bool in = lilv_port_is_a(plugin, p, input.get());
        const auto symbol = juce::String::fromUTF8(lilv_node_as_string(lilv_port_get_symbol(plugin, p)));
        // Tested before the port's type, so an optional port of an unsupported kind is skipped
        // instead of making the plug-in fail to load. Its use stays Use::none.
        if (lilv_port_has_property(plugin, p, optional.get()))
        {
            plan.unconnected.add(symbol);
            continue;
        }
        if (lilv_port_is_a(plugin, p, audio.get()))
        {
            port.use = in ? Use::audioIn : Use::audioOut;
            LilvNodes* g = lilv_port_get_value(plugin, p, group.get());
            // Copied into a juce::String before the nodes are freed. An ungrouped port gets an
            // empty name, which assignChannels treats as one more group.
            const auto name = g != nullptr && lilv_nodes_size(g) > 0
                                  ? juce::String::fromUTF8(lilv_node_as_string(lilv_nodes_get_first(g)))
                                  : juce::String();
            lilv_nodes_free(g);
            (in ? ins : outs).emplace_back(&port, name);
        }
        else if (lilv_port_is_a(plugin, p, control.get()))
        {
            port.use = in ? Use::controlIn : Use::controlOut;
            LilvNode *def = nullptr, *min = nullptr;
            lilv_port_get_range(plugin, p, &def, &min, nullptr);
            // Falls back from the declared default to the minimum and then to 0: a port with
            // minimum 1 and no default starts at 1.
            port.value = def != nullptr ? lilv_node_as_float(def) : min != nullptr ? lilv_node_as_float(min) : 0.0f;
            lilv_node_free(def);
            lilv_node_free(min);
        }
        else if (lilv_port_is_a(plugin, p, atom.get()))
        {
            port.use = in ? Use::atomIn : Use::atomOut;
            LilvNodes* size = lilv_port_get_value(plugin, p, minimumSize.get());
            const int wanted =
                size != nullptr && lilv_nodes_size(size) > 0 ? lilv_node_as_int(lilv_nodes_get_first(size)) : 0;
            lilv_nodes_free(size);
            // 8192 bytes is the floor: a port asking for 20000 gets 20000, one asking for 100 or
            // nothing gets 8192.
            port.atomBytes = (size_t) std::max(wanted, 8192);
        }
        else
            throw HostError("port " + symbol + " is of a kind the strict LV2 host cannot connect");
    }
    plan.inputBuses = assignChannels(ins);
    plan.outputBuses = assignChannels(outs);
    describe(plugin, plan);
    return plan;
}

// The running plug-in. Its life goes instantiate, activate, run as often as needed, deactivate,
// free; prepareToPlay and releaseResources drive the middle of it, and the helpers below keep the
// order.
class StrictLv2Instance final : public juce::AudioPluginInstance
{
public:
    // The base class is initialised before the members, so busesOf reads the plan before it is
    // moved from. instantiate comes last because it hands the plug-in pointers into controls and
    // atoms, which must not be resized afterwards.
    StrictLv2Instance(std::unique_ptr<World> w, const LilvPlugin* p, Plan pl, double rate, int block)
        : AudioPluginInstance(busesOf(pl)), world(std::move(w)), plugin(p), plan(std::move(pl))
    {
        controls.resize(plan.ports.size());
        atoms.resize(plan.ports.size());
        for (auto& port : plan.ports)
        {
            controls[port.index] = port.value;
            // Rounds bytes up to whole 64-bit words: 8192 bytes take 1024 words and 8193 take
            // 1025. Ports that are not atoms get an empty vector.
            atoms[port.index].assign((port.atomBytes + 7) / 8, 0);
        }
        instantiate(rate, block);
    }

    // Frees the plug-in while the URID map, options, port buffers and world it may use still
    // exist; members are destroyed after this body.
    ~StrictLv2Instance() override { freeInstance(); }

    const juce::StringArray& unconnectedPorts() const { return plan.unconnected; }

    void fillInPluginDescription(juce::PluginDescription& d) const override { d = plan.description; }
    const juce::String getName() const override { return plan.description.name; }

    void prepareToPlay(double rate, int block) override
    {
        // A smaller block reuses the instance: one created for 512 also serves 256. A new rate or
        // a larger block needs a new one, since both were fixed when the plug-in was instantiated.
        if (rate != instanceRate || block > instanceBlock)
            instantiate(rate, block);
        // Sized by instanceBlock, not by block, because processBlock cuts its slices to
        // instanceBlock.
        outputs.setSize(std::max(1, getTotalNumOutputChannels()), instanceBlock);
        activate();
    }

    void releaseResources() override { deactivate(); }

    // LV2's way to clear a plug-in's signal state.
    void reset() override
    {
        if (active)
        {
            deactivate();
            activate();
        }
    }

    using AudioPluginInstance::processBlock;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        // Slices the buffer so that no run exceeds the maximum block length the plug-in was told.
        // With 1200 samples and a limit of 512 the runs are 512, 512 and 176.
        for (int pos = 0; pos < buffer.getNumSamples(); pos += instanceBlock)
            run(buffer, pos, std::min(instanceBlock, buffer.getNumSamples() - pos));
    }

    // Accepts layouts with exactly the planned buses and channel counts, because the port channels
    // are fixed by then. Just the counts matter, so a two-channel bus matches any two-channel set.
    bool isBusesLayoutSupported(const BusesLayout& layout) const override
    {
        const auto same = [](const juce::Array<juce::AudioChannelSet>& buses, const std::vector<int>& sizes) {
            if ((size_t) buses.size() != sizes.size())
                return false;
            for (size_t i = 0; i < sizes.size(); ++i)
                if (buses[(int) i].size() != sizes[i])
                    return false;
            return true;
        };
        return same(layout.inputBuses, plan.inputBuses) && same(layout.outputBuses, plan.outputBuses);
    }

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    // Nothing is saved or restored: the blob is left as it was passed in, and control inputs keep
    // the values taken from the plan.
    void getStateInformation(juce::MemoryBlock&) override {}
    void setStateInformation(const void*, int) override {}

private:
    // Static because it runs before the members exist. Buses are added in the plan's order, so
    // that JUCE's channel numbering across buses agrees with the offsets from assignChannels.
    static BusesProperties busesOf(const Plan& plan)
    {
        BusesProperties b;
        for (size_t i = 0; i < plan.inputBuses.size(); ++i)
            b.addBus(true, i == 0 ? "Input" : "Input " + juce::String(i + 1),
                     juce::AudioChannelSet::canonicalChannelSet(plan.inputBuses[i]), true);
        for (size_t i = 0; i < plan.outputBuses.size(); ++i)
            b.addBus(false, i == 0 ? "Output" : "Output " + juce::String(i + 1),
                     juce::AudioChannelSet::canonicalChannelSet(plan.outputBuses[i]), true);
        return b;
    }

    std::unique_ptr<World> world;
    const LilvPlugin* plugin;
    Plan plan;
    UridMap urids;
    std::vector<float> controls;
    std::vector<std::vector<uint64_t>> atoms; // 64-bit words: atoms are 8-byte aligned
    juce::AudioBuffer<float> outputs;
    LilvInstance* instance = nullptr;
    double instanceRate = 0.0;
    int instanceBlock = 0;
    bool active = false;
    LV2_URID sequenceType = 0, chunkType = 0;

    // Read by the plug-in for its whole life.
    int32_t minBlock = 1, maxBlock = 0;
    float rateOption = 0.0f;
    std::vector<LV2_Options_Option> options;

    // Replaces any current instance with one for this rate and block size, inactive and with its
    // control and atom ports connected. Throws HostError when a required feature is not offered or
    // lilv cannot create the plug-in.
    void instantiate(double rate, int block)
    {
        // The old instance goes first, since it may still read the option values changed below.
        freeInstance();
        maxBlock = block;
        rateOption = (float) rate;
        const LV2_URID intType = urids.map(LV2_ATOM__Int);
        sequenceType = urids.map(LV2_ATOM__Sequence);
        chunkType = urids.map(LV2_ATOM__Chunk);
        options = {
            { LV2_OPTIONS_INSTANCE, 0, urids.map(LV2_BUF_SIZE__minBlockLength), sizeof(int32_t), intType, &minBlock },
            { LV2_OPTIONS_INSTANCE, 0, urids.map(LV2_BUF_SIZE__maxBlockLength), sizeof(int32_t), intType, &maxBlock },
            { LV2_OPTIONS_INSTANCE, 0, urids.map(LV2_BUF_SIZE__nominalBlockLength), sizeof(int32_t), intType,
              &maxBlock },
            { LV2_OPTIONS_INSTANCE, 0, urids.map(LV2_PARAMETERS__sampleRate), sizeof(float),
              urids.map(LV2_ATOM__Float), &rateOption },
            { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
        };
        const LV2_Feature map { LV2_URID__map, &urids.mapFeature }, unmap { LV2_URID__unmap, &urids.unmapFeature },
            opts { LV2_OPTIONS__options, options.data() }, bounded { LV2_BUF_SIZE__boundedBlockLength, nullptr };
        const LV2_Feature* features[] = { &map, &unmap, &opts, &bounded, nullptr };

        LilvNodes* required = lilv_plugin_get_required_features(plugin);
        juce::String missing;
        LILV_FOREACH (nodes, it, required)
        {
            const auto uri = juce::String::fromUTF8(lilv_node_as_uri(lilv_nodes_get(required, it)));
            // The range stops one short of the end to leave out the terminating null, which the
            // lambda would dereference. If several features are missing, the message names the
            // last one.
            if (std::none_of(std::begin(features), std::end(features) - 1, [&](auto* f) { return uri == f->URI; }))
                missing = uri;
        }
        lilv_nodes_free(required);
        if (missing.isNotEmpty())
            throw HostError(plan.description.name + " needs the LV2 feature " + missing
                            + ", which the strict LV2 host does not offer");

        instance = lilv_plugin_instantiate(plugin, rate, features);
        if (instance == nullptr)
            throw HostError("cannot instantiate " + plan.description.name);
        instanceRate = rate;
        instanceBlock = block;
        for (auto& port : plan.ports)
        {
            // Stays null for audio and optional ports.
            void* data = nullptr;
            if (port.use == Use::controlIn || port.use == Use::controlOut)
                data = &controls[port.index];
            else if (port.use == Use::atomIn || port.use == Use::atomOut)
                data = atoms[port.index].data();
            // Audio ports are connected block by block; optional ones to nothing, for good.
            lilv_instance_connect_port(instance, port.index, data);
        }
    }

    // The flag pairs each activation with one deactivation, so repeated calls of prepareToPlay or
    // releaseResources do not reach the plug-in twice.
    void activate()
    {
        if (! active)
            lilv_instance_activate(instance);
        active = true;
    }

    void deactivate()
    {
        if (active)
            lilv_instance_deactivate(instance);
        active = false;
    }

    void freeInstance()
    {
        // An active plug-in must be deactivated before it is freed. With no instance yet, as in
        // the constructor's first call, both steps do nothing.
        deactivate();
        if (instance != nullptr)
            lilv_instance_free(instance);
        instance = nullptr;
    }

    // Runs the plug-in on n samples of the buffer from pos. n must not exceed instanceBlock, the
    // length of outputs, and the buffer needs a channel for each audio input.
    void run(juce::AudioBuffer<float>& buffer, int pos, int n)
    {
        const int outChannels = getTotalNumOutputChannels();
        for (auto& port : plan.ports)
        {
            auto* atom = reinterpret_cast<LV2_Atom_Sequence*>(atoms[port.index].data());
            // Inputs are read straight from the caller's buffer, and pos moves with each slice, so
            // they are reconnected each time. Outputs go to a separate buffer, so writing one
            // channel cannot overwrite an input that is still to be read.
            if (port.use == Use::audioIn)
                lilv_instance_connect_port(instance, port.index, buffer.getWritePointer(port.channel, pos));
            else if (port.use == Use::audioOut)
                lilv_instance_connect_port(instance, port.index, outputs.getWritePointer(port.channel));
            else if (port.use == Use::atomIn)
                *atom = { { sizeof(LV2_Atom_Sequence_Body), sequenceType }, { 0, 0 } };
            else if (port.use == Use::atomOut)
                atom->atom = { (uint32_t) (atoms[port.index].size() * 8 - sizeof(LV2_Atom)), chunkType };
        }
        lilv_instance_run(instance, (uint32_t) n);
        // Buffer channels beyond the plug-in's outputs keep their input samples: with two inputs
        // and one output, channel 1 is left as it came.
        for (int c = 0; c < outChannels && c < buffer.getNumChannels(); ++c)
            buffer.copyFrom(c, pos, outputs, c, 0, n);
    }
};
} // namespace

std::unique_ptr<juce::AudioPluginInstance> createStrictLv2(const juce::String& uri, const juce::String& lv2Path,
                                                           double sampleRate, int blockSize)
{
    // Each call loads its own world, which then moves into the instance together with the plug-in
    // pointer that depends on it. Moving the unique_ptr leaves the World at its address, so the
    // pointer stays valid.
    auto world = std::make_unique<World>(lv2Path);
    const auto node = world->uri(uri.toRawUTF8());
    const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world->world), node.get());
    if (plugin == nullptr)
        throw HostError("no LV2 plug-in with URI " + uri + " on the LV2 path");
    auto plan = planPorts(*world, plugin);
    return std::make_unique<StrictLv2Instance>(std::move(world), plugin, std::move(plan), sampleRate, blockSize);
}

juce::StringArray portsLeftUnconnected(const juce::AudioPluginInstance& plugin)
{
    // An instance of another class gives an empty list, the same result as a strict one without
    // optional ports.
    auto* strict = dynamic_cast<const StrictLv2Instance*>(&plugin);
    return strict != nullptr ? strict->unconnectedPorts() : juce::StringArray();
}
} // namespace vantor::host
