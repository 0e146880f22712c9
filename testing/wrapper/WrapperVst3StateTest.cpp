// A saved VST3 state whose framework trailer (the private data after the processor's
// state) is damaged, as a corrupted project file can hold it: every such state is refused
// with kResultFalse and leaves the plug-in's state as it was, without a crash, a hang or a
// huge allocation. A well-formed state still loads, through either kind of stream.
#include <gtest/gtest.h>

#include "WrapperBundles.h"
#include "WrapperChild.h"
#include "WrapperVst3.h"

#include <juce_core/juce_core.h>

#include <functional>

namespace vantor::wrapper
{
namespace
{
// Private data in the framework's tree format, from the tree's type onward.
Bytes treeBytes(const std::function<void(juce::MemoryOutputStream&)>& write)
{
    juce::MemoryOutputStream out;
    out.writeString("JUCEPrivateData");
    write(out);
    const auto* b = static_cast<const std::uint8_t*>(out.getData());
    return Bytes(b, b + out.getDataSize());
}

Bytes nestedTrees(int depth)
{
    juce::MemoryOutputStream out;
    for (int i = 0; i < depth; ++i)
    {
        out.writeString("T");
        out.writeCompressedInt(0); // no properties
        out.writeCompressedInt(1); // one child
    }
    const auto* b = static_cast<const std::uint8_t*>(out.getData());
    return Bytes(b, b + out.getDataSize());
}

struct StateCase
{
    const char* what;
    bool accepted;    // a well-formed state, which loads
    bool bypassAfter; // for one that loads: bypass as it should be afterwards
    bool sizeable;    // the host's stream tells its size
    std::function<Bytes(const Vst3StateParts&)> make;
};

Vst3StateParts withPrivate(Vst3StateParts parts, Bytes privateData)
{
    parts.privateData = std::move(privateData);
    return parts;
}

const std::vector<StateCase>& stateCases()
{
    constexpr auto big = 0x7fffffff;
    static const std::vector<StateCase> cases {
        { "well-formed", true, false, true, [](const Vst3StateParts& p) { return p.join(); } },
        { "well-formed, unsized stream", true, false, false, [](const Vst3StateParts& p) { return p.join(); } },
        // No trailer then: it all goes to the processor, and bypass stays as it was.
        { "junk after the marker", true, true, true,
          [](const Vst3StateParts& p) {
              auto b = p.join();
              b.push_back(0xf0); // a UTF-8 lead byte at the very end
              return b;
          } },
        { "size 2^64-1", false, false, true, [](const Vst3StateParts& p) { return p.joinWithSize(~0ull); } },
        { "size 2^64-1, unsized stream", false, false, false, [](const Vst3StateParts& p) { return p.joinWithSize(~0ull); } },
        { "size 2^63", false, false, true, [](const Vst3StateParts& p) { return p.joinWithSize(1ull << 63); } },
        { "size 2^40", false, false, true, [](const Vst3StateParts& p) { return p.joinWithSize(1ull << 40); } },
        { "size one past the start", false, false, true,
          [](const Vst3StateParts& p) { return p.joinWithSize(p.processorState.size() + p.privateData.size() + 1); } },
        { "marker and size only", false, false, true,
          [](const Vst3StateParts&) {
              auto b = Vst3StateParts {}.join();
              b.erase(b.begin(), b.begin() + 8); // without the zero word before the private data
              return b;
          } },
        { "2^31-1 properties", false, false, true,
          [](const Vst3StateParts& p) { return withPrivate(p, treeBytes([](auto& o) { o.writeCompressedInt(big); })).join(); } },
        { "2^31-1 children", false, false, true,
          [](const Vst3StateParts& p) {
              return withPrivate(p, treeBytes([](auto& o) { o.writeCompressedInt(0); o.writeCompressedInt(big); })).join();
          } },
        { "a binary property of 2 GB", false, false, true,
          [](const Vst3StateParts& p) {
              return withPrivate(p, treeBytes([](auto& o) {
                         o.writeCompressedInt(1);
                         o.writeString("Bypass");
                         o.writeCompressedInt(big);
                         o.writeByte(8); // binary
                     })).join();
          } },
        { "an array property of 2^31-1 items", false, false, true,
          [](const Vst3StateParts& p) {
              return withPrivate(p, treeBytes([](auto& o) {
                         o.writeCompressedInt(1);
                         o.writeString("Bypass");
                         o.writeCompressedInt(1);
                         o.writeByte(7); // array
                         o.writeCompressedInt(big);
                     })).join();
          } },
        { "trees nested 200000 deep", false, false, true,
          [](const Vst3StateParts& p) { return withPrivate(p, nestedTrees(200000)).join(); } },
    };
    return cases;
}

bool bypassOf(const Bytes& state, bool& bypassed)
{
    Vst3StateParts parts;
    if (! Vst3StateParts::split(state, parts))
        return false;
    for (const auto b : { false, true })
        if (parts.privateData == vst3PrivateData(b))
        {
            bypassed = b;
            return true;
        }
    return false;
}

// In the child: the plug-in is first given its own state with bypass on (so a load that
// should not have happened shows), then the case's state, built from its own state with
// bypass off.
std::string runStateCase(const Bundle& bundle, const StateCase& c)
{
    Vst3Plugin plugin(bundle.vst3);
    if (! plugin.error().empty())
        return plugin.error();
    Vst3StateParts own;
    if (! Vst3StateParts::split(plugin.getState(), own) || own.privateData != vst3PrivateData(false))
        return "its own state has no trailer in the expected form";

    const auto bypassed = withPrivate(own, vst3PrivateData(true)).join();
    if (plugin.setState(bypassed) != Steinberg::kResultTrue)
        return "its own state with bypass on did not load";
    const auto before = plugin.getState();

    const auto result = plugin.setState(c.make(own), c.sizeable);
    const auto after = plugin.getState();
    bool bypass = true;
    if (! bypassOf(after, bypass))
        return "the state saved afterwards has no trailer in the expected form";

    if (c.accepted)
    {
        if (result != Steinberg::kResultTrue)
            return "refused (" + std::to_string(result) + ")";
        return bypass == c.bypassAfter ? "" : "loaded, but the bypass switch is not as it should be";
    }
    if (result == Steinberg::kResultTrue)
        return "accepted";
    return after == before ? "" : "refused, but the state changed";
}

class WrapperVst3State : public ::testing::TestWithParam<Bundle>
{
};

TEST_P(WrapperVst3State, DamagedTrailersAreRefused)
{
    for (const auto& c : stateCases())
        EXPECT_EQ(runInChild([&] { return runStateCase(GetParam(), c); }), "ok") << c.what;
}

INSTANTIATE_TEST_SUITE_P(Products, WrapperVst3State, ::testing::ValuesIn(bundles()), bundleName);
} // namespace
} // namespace vantor::wrapper
