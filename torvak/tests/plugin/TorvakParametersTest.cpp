#include "plugin/TorvakProcessor.h"

#include <gtest/gtest.h>

namespace
{
float plain(TorvakProcessor& p, const char* id) { return p.apvts.getRawParameterValue(id)->load(); }

void setPlain(TorvakProcessor& p, const char* id, float v)
{
    auto* param = p.apvts.getParameter(id);
    param->setValueNotifyingHost(param->convertTo0to1(v));
}
} // namespace

TEST(TorvakParameters, TrimAndCutoffSkewsCentreTheirStatedValues)
{
    TorvakProcessor p;
    for (const char* id : { "drive", "comp", "cab" })
        EXPECT_NEAR(p.apvts.getParameterRange(id).convertFrom0to1(0.5f), 1.0f, 1.0e-3f) << id;
    EXPECT_NEAR(p.apvts.getParameterRange("fcutoff").convertFrom0to1(0.5f), 600.0f, 1.0f);
}

TEST(TorvakParameters, OutOfRangeIndicesChangeNothing)
{
    TorvakProcessor p;
    setPlain(p, "dirt", 12.3f);
    setPlain(p, "filton", 1.0f);
    for (int index : { -1, 9, 1000 })
    {
        p.applyPreset(index);
        EXPECT_FLOAT_EQ(plain(p, "dirt"), 12.3f) << index;
        EXPECT_FLOAT_EQ(plain(p, "filton"), 1.0f) << index;
    }
}

TEST(TorvakParameters, PresetsApplyOnTopOfDefaults)
{
    TorvakProcessor p;
    setPlain(p, "pump", 80.0f);
    setPlain(p, "filton", 1.0f);
    setPlain(p, "out", -7.0f);
    p.applyPreset(0); // "Init"
    EXPECT_FLOAT_EQ(plain(p, "pump"), 0.0f);
    EXPECT_FLOAT_EQ(plain(p, "filton"), 0.0f);
    EXPECT_FLOAT_EQ(plain(p, "out"), 0.0f);
    EXPECT_FLOAT_EQ(plain(p, "dirt"), 65.0f); // differs from the default 70

    p.applyPreset(8); // "Fizz Riot": continuous trim, no snapping
    EXPECT_NEAR(plain(p, "cab"), 1.4f, 1.0e-5f);
    EXPECT_FLOAT_EQ(plain(p, "dirt"), 90.0f);

    p.applyPreset(6); // "Wah Punk"
    EXPECT_FLOAT_EQ(plain(p, "fmode"), 1.0f);
    EXPECT_EQ(p.apvts.getParameter("fmode")->getCurrentValueAsText(), "BP");
    EXPECT_FLOAT_EQ(plain(p, "fcutoff"), 700.0f);
    EXPECT_NEAR(plain(p, "cab"), 1.0f, 1.0e-6f); // back to its default
}

TEST(TorvakParameters, EveryPresetEntryNamesARealParameterWithinRange)
{
    TorvakProcessor p;
    const auto& presets = TorvakProcessor::factoryPresets();
    ASSERT_EQ(presets.size(), 9u);
    const char* names[] = { "Init", "Clean Sub", "SVT Growl", "The Torvak", "Royal",
                            "Dance-Punk Wall", "Wah Punk", "Synth Bass", "Fizz Riot" };
    for (size_t i = 0; i < presets.size(); ++i)
    {
        EXPECT_STREQ(presets[i].name, names[i]);
        p.applyPreset((int) i);
        for (const auto& [id, value] : presets[i].values)
        {
            ASSERT_NE(p.apvts.getParameter(id), nullptr) << presets[i].name << " " << id;
            EXPECT_NEAR(plain(p, id), value, 1.0e-4f) << presets[i].name << " " << id;
        }
    }
}

TEST(TorvakParameters, HostsSeeOneProgram)
{
    TorvakProcessor p;
    EXPECT_EQ(p.getNumPrograms(), 1);
    EXPECT_EQ(p.getCurrentProgram(), 0);
    for (int i : { 0, 1, 7, -3 })
        EXPECT_EQ(p.getProgramName(i), "Dod Ovod");
}
