/*
 * Pins the plug-in's parameters as a host sees them, the record that readParams() returns, and
 * what the factory presets set. The rows of kTable are compared with the processor's parameters by
 * position, and its default column also feeds defaults(), over which the main preset test lays the
 * values a preset names. plainValues() reads the processor back by the table's IDs for those
 * comparisons. Each test builds its own processors, so none depends on another's changes, but
 * adding or moving a parameter means changing kTable too.
 */
#include "plugin/HalcyraProcessor.h"

#include "vantor_test/ProcessorState.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace
{
enum Kind
{
    Float,
    Choice,
    Bool
};

// One row in plain units, not 0..1: a choice counts its options from 0, a switch runs from 0 to 1,
// and a skew of 1 is linear.
struct Expected
{
    const char* id;
    const char* name;
    Kind kind;
    float start, end, step, skew, def;
};

// The layout as a host sees it, in creation order.
const Expected kTable[] = {
    { "haze", "Haze", Float, 0, 100, 0.1f, 1, 40 },
    { "float", "Float", Float, 0, 100, 0.1f, 1, 62 },
    { "mood", "Mood", Choice, 0, 3, 1, 1, 1 },
    { "static", "Static", Float, 0, 100, 0.1f, 1, 0 },
    { "crt", "CRT Effect", Bool, 0, 1, 1, 1, 0 },
    { "slow", "Slowed", Float, 0, 100, 0.1f, 1, 37.5f },
    { "noise", "Noise", Choice, 0, 3, 1, 1, 0 },
    { "chorus", "Chorus", Float, 0, 100, 0.1f, 1, 45 },
    { "mix", "Mix", Float, 0, 100, 0.1f, 1, 90 },
    { "out", "Volume", Float, -24, 12, 0.1f, 1, 0 },
    { "hazedrive", "Haze Drive", Float, 0, 100, 0.1f, 1, 50 },
    { "hicut", "High Cut", Float, 0, 100, 0.1f, 1, 55 },
    { "smear", "Smear", Float, 0, 100, 0.1f, 1, 50 },
    { "size", "Size", Float, 0, 100, 0.1f, 1, 62 },
    { "decay", "Decay", Float, 0, 100, 0.1f, 1, 60 },
    { "shimmer", "Shimmer", Float, 0, 100, 0.1f, 1, 0 },
    { "reverse", "Reverse", Float, 0, 100, 0.1f, 1, 0 },
    { "predelay", "Pre-Delay", Float, 0, 120, 0.1f, 1, 30 },
    { "statictone", "Static Tone", Float, 0, 100, 0.1f, 1, 50 },
    { "crtbits", "CRT Bits", Float, 4, 16, 1, 1, 12 },
    { "crtrate", "CRT Rate", Float, 6000, 48000, 1, 0.7205566f, 22050 },
    { "squash", "Squash", Float, 0, 100, 0.1f, 1, 50 },
    { "mono", "CRT Mono", Bool, 0, 1, 1, 1, 1 },
};

using Values = std::map<std::string, float>;

// Raw values are the plain ones, not 0..1. An ID the processor lacks would give a null pointer
// here, so every row of kTable must name a real parameter.
Values plainValues(HalcyraProcessor& p)
{
    Values v;
    for (const auto& e : kTable)
        v[e.id] = p.apvts.getRawParameterValue(e.id)->load();
    return v;
}

Values defaults()
{
    Values v;
    for (const auto& e : kTable)
        v[e.id] = e.def;
    return v;
}

// Values are stored snapped to the parameter's step.
void expectValues(const Values& actual, const Values& expected, const std::string& context)
{
    // Half of a 0.1 step is 0.05, and the rest allows for float rounding. IDs that expected leaves
    // out are not compared, which lets a caller check a subset.
    for (const auto& [id, value] : expected)
        EXPECT_NEAR(actual.at(id), value, 0.051f) << context << ": " << id;
}
} // namespace

TEST(HalcyraParameters, LayoutMatchesTheTableInOrder)
{
    HalcyraProcessor p;
    const auto& params = p.getParameters();
    // Fatal, because the loop uses one index for both lists and would read past kTable if the
    // processor had more parameters.
    ASSERT_EQ(params.size(), (int) std::size(kTable));
    for (int i = 0; i < params.size(); ++i)
    {
        const auto& e = kTable[i];
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(params[i]);
        ASSERT_NE(ranged, nullptr);
        SCOPED_TRACE(e.id);
        EXPECT_EQ(ranged->paramID, e.id);
        EXPECT_EQ(ranged->getName(64), e.name);
        EXPECT_EQ(ranged->getVersionHint(), 1);
        EXPECT_TRUE(ranged->getLabel().isEmpty());
        const auto& r = ranged->getNormalisableRange();
        EXPECT_FLOAT_EQ(r.start, e.start);
        EXPECT_FLOAT_EQ(r.end, e.end);
        EXPECT_FLOAT_EQ(r.interval, e.step);
        // For CRT Rate the skew is ln 0.5 / ln((22050 - 6000) / (48000 - 6000)), that is ln 0.5 /
        // ln 0.38214, about 0.72056.
        EXPECT_NEAR(r.skew, e.skew, 1.0e-6f);
        EXPECT_NEAR(ranged->convertFrom0to1(ranged->getDefaultValue()), e.def, 1.0e-3f);
        // The range alone cannot tell the kinds apart: CRT Bits is a float that moves in whole
        // steps, as a choice does.
        switch (e.kind)
        {
            case Float: EXPECT_NE(dynamic_cast<juce::AudioParameterFloat*>(ranged), nullptr); break;
            case Bool: EXPECT_NE(dynamic_cast<juce::AudioParameterBool*>(ranged), nullptr); break;
            case Choice: EXPECT_NE(dynamic_cast<juce::AudioParameterChoice*>(ranged), nullptr); break;
        }
    }

    auto* mood = dynamic_cast<juce::AudioParameterChoice*>(p.apvts.getParameter("mood"));
    auto* noise = dynamic_cast<juce::AudioParameterChoice*>(p.apvts.getParameter("noise"));
    ASSERT_NE(mood, nullptr);
    ASSERT_NE(noise, nullptr);
    EXPECT_EQ(mood->choices, juce::StringArray({ ":-D", ":-)", ":-|", ":-(" }));
    EXPECT_EQ(noise->choices, juce::StringArray({ "Fan", "Tape", "Vinyl", "Rain" }));
    EXPECT_EQ(mood->getCurrentChoiceName(), ":-)");
    EXPECT_EQ(noise->getCurrentChoiceName(), "Fan");

    // CRT Rate is skewed so the middle of the control is 22050 Hz.
    EXPECT_NEAR(p.apvts.getParameter("crtrate")->convertFrom0to1(0.5f), 22050.0f, 0.5f);
}

TEST(HalcyraParameters, ReadsTheRecordTheEngineGets)
{
    HalcyraProcessor p;
    const auto d = p.readParams();
    EXPECT_EQ(d.mood, 1);
    EXPECT_EQ(d.noise, 0);
    EXPECT_FALSE(d.crt);
    EXPECT_TRUE(d.crtMono);
    EXPECT_FLOAT_EQ(d.slow, 0.375f);
    EXPECT_FLOAT_EQ(d.predelayMs, 30.0f);
    EXPECT_FLOAT_EQ(d.crtRate, 22050.0f);
    EXPECT_FLOAT_EQ(d.crtBits, 12.0f);

    // Goes through the normalised value as a host would, so the plain number is scaled to 0..1 and
    // back before readParams() sees it.
    auto set = [&](const char* id, float v) {
        auto* param = p.apvts.getParameter(id);
        param->setValueNotifyingHost(param->convertTo0to1(v));
    };
    set("haze", 75);
    set("mood", 3);
    set("noise", 2);
    set("crt", 1);
    set("mono", 0);
    set("out", -24);
    set("predelay", 120);
    set("crtbits", 4);
    set("crtrate", 48000);
    set("smear", 100);
    set("hazedrive", 12.5f);
    // Percentages arrive as fractions, 75 as 0.75, while decibels, milliseconds, bits and hertz
    // keep their plain numbers.
    const auto r = p.readParams();
    EXPECT_FLOAT_EQ(r.haze, 0.75f);
    EXPECT_EQ(r.mood, 3);
    EXPECT_EQ(r.noise, 2);
    EXPECT_TRUE(r.crt);
    EXPECT_FALSE(r.crtMono);
    EXPECT_FLOAT_EQ(r.outDb, -24.0f);
    EXPECT_FLOAT_EQ(r.predelayMs, 120.0f);
    EXPECT_FLOAT_EQ(r.crtBits, 4.0f);
    EXPECT_FLOAT_EQ(r.crtRate, 48000.0f);
    EXPECT_FLOAT_EQ(r.smear, 1.0f);
    EXPECT_NEAR(r.hazeDrive, 0.125f, 1.0e-6f);
    // These three have no row in kTable and nothing above sets them, so the record has to supply
    // the values itself.
    EXPECT_FLOAT_EQ(r.wobble, 0.55f);
    EXPECT_FLOAT_EQ(r.warmth, 0.5f);
    EXPECT_FLOAT_EQ(r.glue, 0.45f);
}

TEST(HalcyraPresets, EachPresetLandsOnTopOfTheDefaults)
{
    const std::pair<const char*, Values> kPresets[] = {
        { "Halcyra", { { "slow", 37.5f }, { "float", 62 }, { "haze", 40 }, { "hicut", 55 }, { "mix", 90 }, { "mood", 1 } } },
        { "After School", { { "slow", 62 }, { "float", 52 }, { "haze", 42 }, { "mix", 84 }, { "mood", 1 } } },
        { "Dial-Up Dream", { { "slow", 44 }, { "float", 72 }, { "haze", 44 }, { "mix", 90 }, { "mood", 1 } } },
        { "Summer '05", { { "slow", 81 }, { "float", 45 }, { "haze", 30 }, { "hicut", 62 }, { "mix", 74 }, { "mood", 0 } } },
        { "Faded Photo", { { "slow", 12 }, { "float", 82 }, { "haze", 55 }, { "hicut", 42 }, { "mix", 94 }, { "mood", 3 } } },
        { "Basement Tape", { { "slow", 6 }, { "float", 66 }, { "haze", 60 }, { "hicut", 26 }, { "mix", 90 }, { "mood", 3 } } },
        { "Underwater", { { "slow", 25 }, { "float", 95 }, { "size", 80 }, { "decay", 85 }, { "haze", 55 },
                          { "hicut", 40 }, { "mix", 96 }, { "mood", 1 } } },
        { "Wide Awake", { { "slow", 100 }, { "float", 40 }, { "haze", 25 }, { "hicut", 68 }, { "mix", 68 }, { "mood", 2 } } },
        { "Clean Room", { { "slow", 50 }, { "float", 42 }, { "haze", 30 }, { "mix", 55 }, { "mood", 2 } } },
    };
    const auto& presets = HalcyraProcessor::factoryPresets();
    ASSERT_EQ(presets.size(), std::size(kPresets));

    // The fixed seed makes a failure repeatable. Random starting values matter because a new
    // processor already sits at the defaults, where a preset that forgot to reset something would
    // still pass.
    juce::Random rng(5);
    for (int i = 0; i < (int) presets.size(); ++i)
    {
        EXPECT_STREQ(presets[(size_t) i].name, kPresets[i].first);
        HalcyraProcessor p;
        vantor::test::randomiseParameters(p, rng);
        p.applyPreset(i);
        // For Clean Room, slow, float, haze, mix and mood come from its row, while hicut is
        // expected at the default 55.
        auto expected = defaults();
        for (const auto& [id, v] : kPresets[i].second)
            expected[id] = v;
        expectValues(plainValues(p), expected, kPresets[i].first);
    }
}

TEST(HalcyraPresets, WideAwakeResetsWhatItDoesNotName)
{
    HalcyraProcessor p;
    auto set = [&](const char* id, float v) {
        auto* param = p.apvts.getParameter(id);
        param->setValueNotifyingHost(param->convertTo0to1(v));
    };
    set("size", 5);
    set("decay", 99);
    set("predelay", 110);
    set("crt", 1);
    set("shimmer", 80);
    // Index 7 is Wide Awake. It names none of the five parameters moved above, so size must go
    // from 5 back to 62 and crt from 1 to 0; mono and crtrate were not touched and must still be
    // at their defaults.
    p.applyPreset(7);
    const auto v = plainValues(p);
    expectValues(v, { { "slow", 100 }, { "float", 40 }, { "haze", 25 }, { "hicut", 68 }, { "mix", 68 }, { "mood", 2 },
                      { "size", 62 }, { "decay", 60 }, { "predelay", 30 }, { "crt", 0 }, { "shimmer", 0 },
                      { "mono", 1 }, { "crtrate", 22050 } },
                 "Wide Awake");
}

TEST(HalcyraPresets, OutOfRangeIndicesChangeNothing)
{
    HalcyraProcessor p;
    juce::Random rng(9);
    vantor::test::randomiseParameters(p, rng);
    const auto before = plainValues(p);
    // There are nine presets, 0 to 8, so 9 is the first index past the end and -1 the nearest one
    // before the start.
    for (int index : { 9, -1, 1000, std::numeric_limits<int>::min() })
    {
        p.applyPreset(index);
        // Compares exactly, without the tolerance of expectValues(), since a rejected index must
        // leave each value as it was.
        EXPECT_EQ(plainValues(p), before) << index;
    }
}
