// Torvak's VST3 bundle as a host sees it: loaded from the build through our host library.
#include "EditorWindow.h"
#include "HostTestSupport.h"
#include "Layouts.h"
#include "StateIO.h"
#include "TorvakExpectations.h"

#include <gtest/gtest.h>
#include <vantor_test/Artefacts.h>

#include <map>

namespace vantor::host::test
{
namespace
{
std::unique_ptr<juce::AudioPluginInstance> loadTorvak()
{
    return loader().load(TORVAK_VST3_MODULE);
}

juce::NormalisableRange<float> rangeOf(const ExpectedParam& e)
{
    juce::NormalisableRange<float> r(e.min, e.max, e.interval);
    r.skew = e.skew;
    return r;
}

// What the processor's own parameter computes for a plain value: snapped to the grid,
// then normalised.
float expectedNormalised(const ExpectedParam& e, float plain)
{
    if (e.kind != Kind::Float)
        return plain / (float) (stepCount(e) - 1);
    const auto r = rangeOf(e);
    return r.convertTo0to1(r.snapToLegalValue(plain));
}

void expectValuesNear(const std::vector<float>& actual, const std::vector<float>& expected, const char* what)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1.0e-6f) << what << ": " << torvakParams()[i].id;
}

// Sets every own parameter to its non-default value by its plain text; returns the
// normalised values set.
std::vector<float> setNonDefaults(juce::AudioPluginInstance& p)
{
    auto params = ownParameters(p);
    const auto& table = torvakParams();
    std::vector<float> set;
    for (size_t i = 0; i < table.size(); ++i)
    {
        const float plain = nonDefaultValue(table[i], (int) i);
        const float norm = normalisedFromText(*params[i], juce::String(plain, 7));
        params[i]->setValueNotifyingHost(norm);
        set.push_back(norm);
    }
    return set;
}
} // namespace

TEST(HostedTorvakVst3, ReportsItsIdentityAndBuses)
{
    auto p = loadTorvak();
    const auto id = identify(*p);
    EXPECT_EQ(id.name, "Torvak");
    EXPECT_EQ(id.vendor, "Vantor Audio");
    EXPECT_EQ(id.version, "1.0.0");
    EXPECT_EQ(id.category, "Fx");
    EXPECT_EQ(id.format, "VST3");
    EXPECT_FALSE(id.isInstrument);
    EXPECT_FALSE(id.acceptsMidi);
    EXPECT_FALSE(id.producesMidi);
    EXPECT_TRUE(id.hasEditor);

    struct Bus
    {
        bool input;
        int index;
        const char* name;
        bool enabledByDefault;
    };
    const Bus expected[] = { { true, 0, "Input", true }, { true, 1, "Sidechain", false }, { false, 0, "Output", true } };
    const auto buses = listBuses(*p);
    ASSERT_EQ(buses.size(), std::size(expected));
    for (size_t i = 0; i < buses.size(); ++i)
    {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(buses[i].isInput, expected[i].input);
        EXPECT_EQ(buses[i].index, expected[i].index);
        EXPECT_EQ(buses[i].name, expected[i].name);
        EXPECT_EQ(buses[i].defaultLayout, juce::AudioChannelSet::stereo());
        EXPECT_EQ(buses[i].enabledByDefault, expected[i].enabledByDefault);
    }
}

TEST(HostedTorvakVst3, ListsTheParametersInCreationOrderWithRangesStepsAndDefaults)
{
    auto p = loadTorvak();
    const auto params = ownParameters(*p);
    const auto& table = torvakParams();
    ASSERT_EQ(params.size(), table.size());
    EXPECT_EQ(p->getParameters().size(), (int) table.size() + 1) << "only the wrapper's bypass may be added";

    const auto ids = recoverStringIds(*p);
    for (size_t i = 0; i < table.size(); ++i)
    {
        const auto& e = table[i];
        auto& param = *params[i];
        SCOPED_TRACE(e.id);
        // The VST3 ParamID is the hash of the string ID, so the ID is recovered from it.
        ASSERT_EQ(ids.count(param.getParameterIndex()), 1u);
        EXPECT_EQ(ids.at(param.getParameterIndex()), e.id);
        EXPECT_EQ(param.getName(100), e.name);
        EXPECT_EQ(param.getText(0.0f, 100), e.textAtMin);
        EXPECT_EQ(param.getText(1.0f, 100), e.textAtMax);
        EXPECT_NEAR(param.getDefaultValue(), expectedNormalised(e, e.defaultValue), 1.0e-6);

        if (e.kind == Kind::Float)
        {
            // VST3 carries no step count for floats: the grid shows in how the plug-in
            // reads a value between steps (snapped) and the skew in where it lands.
            EXPECT_FALSE(param.isDiscrete());
            const float between = e.interval > 0 ? e.min + 3.4f * e.interval : e.min + 0.1234567f * (e.max - e.min);
            const auto text = juce::String(between, 7);
            EXPECT_FLOAT_EQ(param.getValueForText(text), expectedNormalised(e, between)) << text;
            // A plain value set by text arrives exactly as the processor computes it.
            EXPECT_FLOAT_EQ(normalisedFromText(param, juce::String(e.defaultValue, 7)),
                            expectedNormalised(e, e.defaultValue));
        }
        else
        {
            EXPECT_TRUE(param.isDiscrete());
            ASSERT_EQ(param.getNumSteps(), stepCount(e));
            EXPECT_EQ(param.getText(param.getDefaultValue(), 100),
                      e.kind == Kind::Bool ? (e.defaultValue > 0.5f ? "On" : "Off") : e.choices[(size_t) e.defaultValue]);
            for (size_t k = 0; k < e.choices.size(); ++k)
                EXPECT_EQ(param.getText((float) k / (float) (e.choices.size() - 1), 100), e.choices[k]);
        }
    }
}

TEST(HostedTorvakVst3, AcceptsAndRefusesBusLayouts)
{
    using Set = juce::AudioChannelSet;
    struct Case
    {
        const char* what;
        LayoutRequest request;
        bool accepted;
    };
    // A disabled main bus is not among them: VST3 leaves bus deactivation to the host
    // and the framework's wrapper takes it whatever the processor says.
    const Case cases[] = {
        { "mono in, mono out", { Set::mono(), Set::mono(), std::nullopt }, true },
        { "stereo in, stereo out", { Set::stereo(), Set::stereo(), std::nullopt }, true },
        { "stereo in, mono out", { Set::stereo(), Set::mono(), std::nullopt }, false },
        { "mono in, stereo out", { Set::mono(), Set::stereo(), std::nullopt }, false },
        { "three channels in and out", { Set::createLCR(), Set::createLCR(), std::nullopt }, false },
        { "stereo in, three channels out", { Set::stereo(), Set::createLCR(), std::nullopt }, false },
        { "mono side-chain, stereo mains", { Set::stereo(), Set::stereo(), Set::mono() }, true },
        { "stereo side-chain, mono mains", { Set::mono(), Set::mono(), Set::stereo() }, true },
        { "three-channel side-chain", { Set::stereo(), Set::stereo(), Set::createLCR() }, false },
    };
    auto p = loadTorvak();
    for (const auto& c : cases)
        EXPECT_EQ(layoutSupported(*p, c.request), c.accepted) << c.what;
}

TEST(HostedTorvakVst3, PublishesOneProgramNamedDodOvod)
{
    auto p = loadTorvak();
    EXPECT_EQ(listPrograms(*p), juce::StringArray { "Dod Ovod" });
}

TEST(HostedTorvakVst3, StateRestoredIntoAFreshInstanceReproducesEveryValue)
{
    auto source = loadTorvak();
    const auto set = setNonDefaults(*source);
    const auto blob = saveState(*source);

    auto fresh = loadTorvak();
    const auto defaults = values(ownParameters(*fresh));
    restoreState(*fresh, blob);
    const auto restored = values(ownParameters(*fresh));

    const auto& table = torvakParams();
    ASSERT_EQ(restored.size(), set.size());
    for (size_t i = 0; i < set.size(); ++i)
    {
        SCOPED_TRACE(table[i].id);
        ASSERT_GT(std::abs(set[i] - defaults[i]), 1.0e-3f) << "the test must move every parameter";
        EXPECT_NEAR(restored[i], set[i], 1.0e-5f);
    }
}

TEST(HostedTorvakVst3, ForeignBlobsChangeNothing)
{
    auto p = loadTorvak();
    const auto set = setNonDefaults(*p);

    // Handed to the plug-in itself inside the host's envelope, and as the host's own blob.
    const std::pair<const char*, juce::MemoryBlock> blobs[] = {
        { "random component state", vst3Envelope(randomBytes(1024, 7)) },
        { "empty component state", vst3Envelope({}) },
        { "random host blob", randomBytes(777, 11) },
    };
    for (const auto& [what, blob] : blobs)
    {
        restoreState(*p, blob);
        expectValuesNear(values(ownParameters(*p)), set, what);
    }

    // The envelope does reach the plug-in: a real component state in it restores defaults.
    auto fresh = loadTorvak();
    restoreState(*p, vst3Envelope(vst3ComponentState(saveState(*fresh))));
    expectValuesNear(values(ownParameters(*p)), values(ownParameters(*fresh)), "restored defaults");
}

TEST(HostedTorvakVst3, EditorOpensInAWindowResizesAndCloses)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no X display";
    auto p = loadTorvak();
    EditorOptions opts;
    opts.showMilliseconds = 500;
    opts.screenshot = vantor::test::artefactDir().getChildFile("host_torvak_vst3_editor.png");
    const auto first = showEditor(*p, opts);
    ASSERT_TRUE(first.screenshotSaved);
    EXPECT_GT(first.width, 100);

    const auto img = juce::ImageFileFormat::loadFrom(opts.screenshot);
    ASSERT_TRUE(img.isValid());
    EXPECT_EQ(img.getWidth(), first.width);
    EXPECT_EQ(img.getHeight(), first.height);
    // The plug-in's own window was captured, not an empty host frame.
    std::map<juce::uint32, int> colours;
    for (int y = 0; y < img.getHeight(); y += 7)
        for (int x = 0; x < img.getWidth(); x += 7)
            ++colours[img.getPixelAt(x, y).getARGB()];
    EXPECT_GT(colours.size(), 50u);

    opts.width = first.width * 2;
    opts.height = first.height * 2;
    opts.screenshot = vantor::test::artefactDir().getChildFile("host_torvak_vst3_editor_2x.png");
    const auto resized = showEditor(*p, opts);
    EXPECT_EQ(resized.width, opts.width);
    EXPECT_EQ(resized.height, opts.height);
    EXPECT_EQ(juce::ImageFileFormat::loadFrom(opts.screenshot).getWidth(), opts.width);
}
} // namespace vantor::host::test
