/*
 * Checks the processor's parameters, factory presets and value texts directly on a
 * TorvakProcessor, without rendering audio. The tests write values in plain units through the
 * parameter's own range conversion and read them back from the value tree, so skew, limits and
 * snapping all take part. Preset tests first move parameters away from their defaults, since
 * otherwise a preset that failed to reset something would go unnoticed. A listener on all
 * parameters records the order of gestures and values that a host would see.
 */
#include "plugin/TorvakProcessor.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
// The value tree returns null for an unknown ID and the result is dereferenced at once, so id has
// to name an existing parameter.
float plain(TorvakProcessor& p, const char* id) { return p.apvts.getRawParameterValue(id)->load(); }

// Takes v in plain units and converts it to the 0 to 1 form that hosts use. Listeners are
// notified, as for a change made by a user.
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
    // The middle of the control's travel maps to 600 Hz; with a linear range it would fall halfway
    // between the two limits.
    EXPECT_NEAR(p.apvts.getParameterRange("fcutoff").convertFrom0to1(0.5f), 600.0f, 1.0f);
}

TEST(TorvakParameters, OutOfRangeIndicesChangeNothing)
{
    TorvakProcessor p;
    setPlain(p, "dirt", 12.3f);
    setPlain(p, "filton", 1.0f);
    // Valid presets are 0 to 8, so 9 is the first index past the end. The two values set above
    // differ from their defaults, so even a mere reset would be noticed.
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

    // The preceding preset left cab at 1.4 and this one must bring it back to 1.0, which shows
    // that nothing from an earlier preset lingers.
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
    // Asserted, not expected, because the loop indexes names with i and must stop here if the list
    // has grown beyond nine.
    ASSERT_EQ(presets.size(), 9u);
    const char* names[] = { "Init", "Clean Sub", "SVT Growl", "The Torvak", "Royal",
                            "Dance-Punk Wall", "Wah Punk", "Synth Bass", "Fizz Riot" };
    for (size_t i = 0; i < presets.size(); ++i)
    {
        EXPECT_STREQ(presets[i].name, names[i]);
        p.applyPreset((int) i);
        // Each entry is read back after the preset was applied. A value outside the parameter's
        // range, or between its steps, would have been clamped or snapped and so no longer match
        // the table.
        for (const auto& [id, value] : presets[i].values)
        {
            // Must come before plain, which would dereference null for a misspelt ID.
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
    // The name must be the same for any index, including ones outside the single program.
    for (int i : { 0, 1, 7, -3 })
        EXPECT_EQ(p.getProgramName(i), "Dod Ovod");
}

// What a host records while a preset is applied: for every parameter one gesture with its
// one new value, all of them inside one overall move.
TEST(TorvakParameters, APresetIsOneGestureWithOneValuePerParameter)
{
    struct Recorder : juce::AudioProcessorParameter::Listener
    {
        std::vector<std::pair<char, int>> events; // 'b' begin, 'v' value, 'e' end; parameter index
        void parameterValueChanged(int index, float) override { events.emplace_back('v', index); }
        void parameterGestureChanged(int index, bool starting) override { events.emplace_back(starting ? 'b' : 'e', index); }
    };

    TorvakProcessor p;
    setPlain(p, "pump", 80.0f);
    setPlain(p, "dirt", 20.0f);
    Recorder recorder;
    for (auto* param : p.getParameters())
        param->addListener(&recorder);

    // The presets follow one another on the same processor, so each starts from the state the last
    // one left. Preset 0 comes last because the checks after the loop expect its values.
    for (int preset : { 2, 6, 0 })
    {
        SCOPED_TRACE(preset);
        recorder.events.clear();
        p.applyPreset(preset);

        const int n = TorvakProcessor::kNumParameters;
        std::map<int, std::string> perParameter;
        // The two "first" positions start at the event count, one past any valid index, so the
        // first matching event replaces them through std::min.
        size_t lastBegin = 0, firstEnd = recorder.events.size(), lastValue = 0, firstValue = recorder.events.size();
        for (size_t i = 0; i < recorder.events.size(); ++i)
        {
            const auto [kind, index] = recorder.events[i];
            // Collects the event letters of each parameter in the order they arrived; "bve" then
            // means exactly one begin, one value and one end.
            perParameter[index] += kind;
            if (kind == 'b')
                lastBegin = i;
            if (kind == 'e')
                firstEnd = std::min(firstEnd, i);
            if (kind == 'v')
            {
                lastValue = i;
                firstValue = std::min(firstValue, i);
            }
        }
        ASSERT_EQ(perParameter.size(), (size_t) n);
        for (const auto& [index, kinds] : perParameter)
            EXPECT_EQ(kinds, "bve") << p.getParameters()[index]->getName(64);
        // Together with the next check this fixes the global order. Three parameters would give
        // bbb, vvv, eee; a sequence such as bve, bve, bve satisfies each parameter alone but fails
        // here.
        EXPECT_LT(lastBegin, firstValue) << "a value arrived before every gesture had begun";
        EXPECT_LT(lastValue, firstEnd) << "a gesture ended before every value had arrived";
    }
    EXPECT_FLOAT_EQ(plain(p, "pump"), 0.0f);
    EXPECT_FLOAT_EQ(plain(p, "dirt"), 65.0f);

    // The parameters hold plain pointers to the recorder, which is destroyed before p, so it has
    // to be taken off them first.
    for (auto* param : p.getParameters())
        param->removeListener(&recorder);
}

// Values read with their units and the precision their steps allow, in hosts and pop-ups;
// typed text reads back with or without the unit.
TEST(TorvakParameters, ValuesReadWithUnitsAndReadBack)
{
    TorvakProcessor p;
    const struct
    {
        const char* id;
        float value;
        const char* text;
        const char* typed; // another way to write it
    } cases[] {
        { "dirt", 70.0f, "70.0%", "70" },        { "mix", 33.3f, "33.3%", " 33.3 % " },
        { "drive", 1.0f, "1.00", "1" },          { "cab", 1.4f, "1.40", "1.4" },
        { "comp", 0.25f, "0.25", "0.25" },       { "cross", 420.0f, "420 Hz", "420hz" },
        { "fcutoff", 1200.0f, "1200 Hz", "1.2 kHz" }, { "body", 1.5f, "+1.5 dB", "1.5dB" },
        { "pres", -3.2f, "-3.2 dB", "-3.2" },    { "out", 0.0f, "0.0 dB", "0 db" },
        { "scatk", 8.0f, "8.0 ms", "8" },        { "screl", 180.0f, "180 ms", "180ms" },
        { "fenv", 55.0f, "+55%", "55" },         { "fenv", -100.0f, "-100%", "-100 %" },
        { "div", 3.0f, "1/8", "1/8" },           { "fmode", 1.0f, "BP", "BP" },
        { "filton", 1.0f, "On", "On" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.id) + " " + c.text);
        auto* param = p.apvts.getParameter(c.id);
        // Goes through the plain value, so the text printed next includes any snapping by the
        // range. Both spellings must then lead back to the value, including "1.2 kHz", where the
        // prefix scales the number to 1200.
        setPlain(p, c.id, c.value);
        EXPECT_EQ(param->getCurrentValueAsText(), c.text);
        for (const char* text : { c.text, c.typed })
            EXPECT_NEAR(param->convertFrom0to1(param->getValueForText(text)), c.value, 1.0e-3f) << text;
    }

    // Defaults read cleanly (the skewed trims land a hair off 1 in normalised form), and
    // what every float parameter prints anywhere on its travel reads back to that value.
    EXPECT_EQ(p.apvts.getParameter("drive")->getText(p.apvts.getParameter("drive")->getDefaultValue(), 0), "1.00");
    for (auto* param : p.getParameters())
    {
        auto* f = dynamic_cast<juce::AudioParameterFloat*>(param);
        if (f == nullptr)
            continue;
        // The step is 1/16, which a float holds exactly, so x visits 17 points and ends precisely
        // on 1.
        for (float x = 0.0f; x <= 1.0f; x += 0.0625f)
        {
            const auto text = param->getText(x, 0);
            const float shown = f->convertFrom0to1(param->getValueForText(text));
            // Reading the text back and printing again must give the same text, otherwise a value
            // would creep each time a user confirmed it unchanged.
            EXPECT_EQ(param->getText(f->convertTo0to1(shown), 0), text) << f->paramID;
            // ... within half the last printed digit of the value it was printed from.
            const auto digits = text.fromFirstOccurrenceOf(".", false, false).initialSectionContainingOnly("0123456789");
            // "70.0%" has one digit after the point, which allows 0.05; "420 Hz" has none and
            // allows 0.5. The factor is 0.5001 so that a value exactly halfway between two printed
            // steps does not fail through rounding.
            EXPECT_NEAR(shown, f->convertFrom0to1(x), 0.5001 * std::pow(10.0, -digits.length())) << text;
        }
        // Text that is no number leaves the default.
        for (const char* nonsense : { "loud", "nan", "" })
            EXPECT_FLOAT_EQ(param->getValueForText(nonsense), param->getDefaultValue()) << f->paramID << " " << nonsense;
    }
}
