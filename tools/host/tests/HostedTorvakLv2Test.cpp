// Torvak's LV2 bundle as an LV2 host sees it. LV2 parameters are an unordered set of
// plain-valued properties, so they are matched by ID, and their values are plain values
// spread linearly over 0..1 by the host.
#include "HostTestSupport.h"
#include "StateIO.h"
#include "TorvakExpectations.h"

#include <gtest/gtest.h>

#include <map>

namespace vantor::host::test
{
namespace
{
std::unique_ptr<juce::AudioPluginInstance> loadTorvakLv2()
{
    return loader().load(TORVAK_LV2_BUNDLE);
}

// The plug-in's own parameters by their string ID.
std::map<juce::String, juce::AudioProcessorParameter*> byId(juce::AudioPluginInstance& p)
{
    std::map<juce::String, juce::AudioProcessorParameter*> out;
    const auto ids = recoverStringIds(p);
    for (auto* param : ownParameters(p))
        if (auto it = ids.find(param->getParameterIndex()); it != ids.end())
            out[it->second] = param;
    return out;
}

float plainOf(const ExpectedParam& e, float normalised)
{
    return e.min + normalised * (e.max - e.min);
}
} // namespace

TEST(HostedTorvakLv2, ReportsItsIdentityAndBuses)
{
    auto p = loadTorvakLv2();
    auto id = identify(*p);
    EXPECT_EQ(id.name, "Torvak");
    EXPECT_EQ(id.vendor, "Vantor Audio");
    EXPECT_EQ(loader().lv2Version(id.identifier), "1.0.0");
    EXPECT_FALSE(id.isInstrument);
    EXPECT_FALSE(id.acceptsMidi);
    EXPECT_FALSE(id.producesMidi);

    const auto buses = listBuses(*p);
    ASSERT_EQ(buses.size(), 3u);
    EXPECT_EQ(buses[0].name, "Input");
    EXPECT_EQ(buses[1].name, "Sidechain");
    // Its ports are required in the fixed description (the framework's wrapper cannot run
    // with them unconnected), so an LV2 host connects the side-chain from the start.
    EXPECT_TRUE(buses[1].enabledByDefault);
    EXPECT_EQ(buses[2].name, "Output");
    // The plug-in's one program, and the factory presets its bundle carries (a lilv host
    // lists a bundle's presets as programs).
    auto programs = listPrograms(*p);
    programs.sort(true);
    EXPECT_EQ(programs, juce::StringArray({ "Clean Sub", "Dance-Punk Wall", "Dod Ovod", "Fizz Riot", "Init", "Royal",
                                            "SVT Growl", "Synth Bass", "The Torvak", "Wah Punk" }));
}

TEST(HostedTorvakLv2, HasEveryParameterWithItsNameRangeAndDefault)
{
    auto p = loadTorvakLv2();
    const auto params = byId(*p);
    const auto& table = torvakParams();
    EXPECT_EQ(params.size(), table.size());
    EXPECT_EQ(ownParameters(*p).size(), table.size());

    for (const auto& e : table)
    {
        SCOPED_TRACE(e.id);
        ASSERT_EQ(params.count(e.id), 1u);
        auto& param = *params.at(e.id);
        EXPECT_EQ(param.getName(100), e.name);
        const float span = e.max - e.min;
        EXPECT_NEAR(plainOf(e, param.getDefaultValue()), e.defaultValue, 1.0e-5f * span);
        if (e.kind == Kind::Float)
        {
            EXPECT_NEAR(param.getText(0.0f, 100).getFloatValue(), e.min, 1.0e-5f * span);
            EXPECT_NEAR(param.getText(1.0f, 100).getFloatValue(), e.max, 1.0e-5f * span);
            EXPECT_FALSE(param.isDiscrete());
        }
        else
        {
            EXPECT_TRUE(param.isDiscrete());
            EXPECT_EQ(param.getNumSteps(), stepCount(e));
            EXPECT_EQ(param.isBoolean(), e.kind == Kind::Bool);
        }
    }
}

// A list parameter's labels must name the values the plug-in takes (plain item indices).
TEST(HostedTorvakLv2, ListLabelsNameTheirItemIndices)
{
    auto p = loadTorvakLv2();
    const auto params = byId(*p);
    for (const auto& e : torvakParams())
    {
        if (e.kind != Kind::Choice)
            continue;
        auto& param = *params.at(e.id);
        const int last = (int) e.choices.size() - 1;
        for (int k = 0; k <= last; ++k)
            EXPECT_EQ(param.getText((float) k / (float) last, 100), juce::String(e.choices[(size_t) k]))
                << e.id << " item " << k;
    }
}

TEST(HostedTorvakLv2, StateRestoredIntoAFreshInstanceReproducesEveryValue)
{
    const auto& table = torvakParams();
    auto source = loadTorvakLv2();
    auto params = byId(*source);
    std::map<juce::String, float> set;
    for (size_t i = 0; i < table.size(); ++i)
    {
        const auto& e = table[i];
        const float plain = nonDefaultValue(e, (int) i);
        auto& param = *params.at(e.id);
        param.setValueNotifyingHost(normalisedFromText(param, juce::String(plain, 7)));
        set[e.id] = plain;
    }
    const auto blob = saveState(*source);

    auto fresh = loadTorvakLv2();
    restoreState(*fresh, blob);
    const auto restored = byId(*fresh);
    for (const auto& e : table)
    {
        SCOPED_TRACE(e.id);
        const float span = e.max - e.min;
        ASSERT_GT(std::abs(set[e.id] - e.defaultValue), 1.0e-4f * span) << "the test must move every parameter";
        EXPECT_NEAR(plainOf(e, restored.at(e.id)->getValue()), set[e.id], 1.0e-4f * span);
    }
}
} // namespace vantor::host::test
