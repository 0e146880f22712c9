// Hostile state blobs: whatever a host hands over, the processor neither crashes nor hangs,
// and only a state of ours replaces the current sound.
#include "plugin/TorvakProcessor.h"
#include "plugin/TorvakStateCheck.h"

#include "vantor_test/HostileBlobs.h"

#include <gtest/gtest.h>

using namespace vantor::test;

namespace
{
juce::MemoryBlock stateOf(TorvakProcessor& p)
{
    juce::MemoryBlock b;
    p.getStateInformation(b);
    return b;
}

juce::String treeText(TorvakProcessor& p) { return p.apvts.copyState().toXmlString(); }

void load(TorvakProcessor& p, const juce::MemoryBlock& b) { p.setStateInformation(b.getData(), (int) b.getSize()); }

// A processor whose every parameter sits away from its default.
void randomise(TorvakProcessor& p, std::uint32_t seed)
{
    juce::Random rng((juce::int64) seed);
    for (auto* param : p.getParameters())
        param->setValueNotifyingHost(rng.nextFloat());
}

std::string params(const std::string& entries) { return "<PARAMS>" + entries + "</PARAMS>"; }

juce::MemoryBlock textBlock(const std::string& s) { return { s.data(), s.size() }; }
} // namespace

TEST(TorvakStateBlobs, AnythingButAStateOfOursLeavesTheSoundAsItWas)
{
    struct Case
    {
        const char* what;
        juce::MemoryBlock blob;
    };
    const std::string halcyra = R"(<PARAMS notes="U|hi" scheme="2"><PARAM id="haze" value="80"/>)"
                                R"(<PARAM id="mix" value="12"/><PARAM id="out" value="-6"/></PARAMS>)";
    const Case cases[] = {
        { "nothing", {} },
        { "random bytes", randomBytes(4096, 1) },
        { "XML outside the wrapper", textBlock(params(R"(<PARAM id="dirt" value="1"/>)")) },
        { "Halcyra's state: same root, its own parameters", wrapXmlText(halcyra) },
        { "Tazzolo's state", wrapXmlText(R"(<TAZZOLO tea="9"><TODOS/></TAZZOLO>)") },
        { "a tree of no parameters", wrapXmlText("<PARAMS/>") },
        { "one parameter we do not have", wrapXmlText(params(R"(<PARAM id="dirt" value="5"/><PARAM id="haze" value="5"/>)")) },
        { "a value that is not a number", wrapXmlText(params(R"(<PARAM id="dirt" value="loud"/>)")) },
        { "nan", wrapXmlText(params(R"(<PARAM id="dirt" value="nan"/>)")) },
        { "infinity", wrapXmlText(params(R"(<PARAM id="out" value="1e999"/>)")) },
        { "no value", wrapXmlText(params(R"(<PARAM id="dirt"/>)")) },
        { "no id", wrapXmlText(params(R"(<PARAM value="5"/>)")) },
        { "an entry of another kind", wrapXmlText(params(R"(<PARAM id="dirt" value="5"/><PRESET id="dirt"/>)")) },
        { "nested a hundred thousand deep", wrapXmlText(deeplyNested("PARAMS", 100000)) },
        { "a million attribute names", wrapXmlText(manyAttributes("PARAMS", 1000000)) },
        { "a million children with names of their own", wrapXmlText(manyDistinctNames("PARAMS", 1000000)) },
        { "an entity defined by itself", wrapXmlText(selfReferentialEntity("PARAMS")) },
        { "entities doubling eight times a level", wrapXmlText(entityExpansion("PARAMS", 9)) },
        { "Tazzolo's state with 40 MB of notes",
          wrapXmlText("<TAZZOLO notes=\"" + std::string(40u << 20, 'n') + "\"/>") },
    };

    TorvakProcessor p;
    randomise(p, 5);
    const auto before = treeText(p);
    for (const auto& c : cases)
    {
        load(p, c.blob);
        ASSERT_EQ(treeText(p), before) << c.what;
    }
}

TEST(TorvakStateBlobs, EveryTruncationOfARealBlobIsIgnored)
{
    TorvakProcessor source;
    randomise(source, 7);
    const auto blob = stateOf(source);

    TorvakProcessor p;
    randomise(p, 8);
    const auto before = treeText(p);
    // The last byte is the text's terminating zero: without it the text is still whole.
    for (size_t n = 0; n + 1 < blob.getSize(); ++n)
    {
        p.setStateInformation(blob.getData(), (int) n);
        ASSERT_EQ(treeText(p), before) << "first " << n << " of " << blob.getSize() << " bytes";
    }
    load(p, blob);
    EXPECT_EQ(treeText(p), treeText(source));
}

TEST(TorvakStateBlobs, StatesOfOursLoadIncludingOlderAndHandEditedOnes)
{
    struct Case
    {
        const char* what;
        std::string xml;
        std::vector<std::pair<const char*, float>> expect; // parameters the blob sets
    };
    const Case cases[] = {
        { "an older build's state with fewer parameters",
          params(R"(<PARAM id="dirt" value="12.5"/><PARAM id="div" value="3"/><PARAM id="griton" value="1"/>)"),
          { { "dirt", 12.5f }, { "div", 3.0f }, { "griton", 1.0f } } },
        { "values outside the ranges are limited to them",
          params(R"(<PARAM id="dirt" value="1000"/><PARAM id="out" value="-40"/>)"),
          { { "dirt", 100.0f }, { "out", -12.0f } } },
        { "a property on the root is carried along",
          R"(<PARAMS saved-by="2.0"><PARAM id="sub" value="33"/></PARAMS>)", { { "sub", 33.0f } } },
        { "hand-edited spacing, quotes and an XML header",
          "<?xml version=\"1.0\"?>\n<PARAMS>\n  <PARAM id='bite' value=' 7 '/>\n</PARAMS>", { { "bite", 7.0f } } },
        { "40 MB of an unknown property",
          "<PARAMS big=\"" + std::string(40u << 20, 'b') + "\"><PARAM id=\"mix\" value=\"55\"/></PARAMS>",
          { { "mix", 55.0f } } },
        { "an unknown property of eight million line breaks",
          "<PARAMS big=\"" + escapedLineBreaks(8u << 20) + "\"><PARAM id=\"mix\" value=\"45\"/></PARAMS>",
          { { "mix", 45.0f } } },
    };
    for (const auto& c : cases)
    {
        // Parameters the blob does not mention return to their defaults, as the framework
        // does for any state: an older build's state sounds as that build did.
        TorvakProcessor p;
        randomise(p, 9);
        load(p, wrapXmlText(c.xml));
        for (auto* param : p.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(param);
            float expected = ranged->convertFrom0to1(ranged->getDefaultValue());
            for (const auto& [id, v] : c.expect)
                if (ranged->paramID == id)
                    expected = v;
            EXPECT_NEAR(p.apvts.getRawParameterValue(ranged->paramID)->load(), expected, 1.0e-4f)
                << c.what << ": " << ranged->paramID;
        }
    }
}

TEST(TorvakStateBlobs, ReaderGivesTheFrameworksTreeForWhatTheFrameworkWrites)
{
    // Property values the writer has to escape, or passes through as they are.
    const char* values[] = {
        "", "plain", "&<>\"'", "a\nb\r\nc\td", "\x01\x1f\x7f", "base64 but not base64:",
        "\xc3\xa9t\xc3\xa9 \xe2\x99\xaa \xf0\x9f\x8e\xb8", "&amp; already escaped &#10;", "  spaced  ",
    };
    juce::ValueTree tree("PARAMS");
    int n = 0;
    for (const char* v : values)
    {
        const auto text = juce::String::fromUTF8(v);
        tree.setProperty(juce::Identifier("p" + juce::String(n++)), text, nullptr);
        tree.appendChild(juce::ValueTree("PARAM").setProperty("id", text, nullptr).setProperty("value", 0.5, nullptr),
                         nullptr);
    }
    juce::ValueTree deeper("deeper");
    deeper.appendChild(juce::ValueTree("still"), nullptr);
    tree.appendChild(deeper, nullptr);
    TorvakProcessor p;
    randomise(p, 3);
    for (const auto& t : { tree, p.apvts.copyState() })
    {
        const auto blob = blobOf(t);
        const auto mine = torvak::readStateTree(blob.getData(), (int) blob.getSize());
        const auto xml = juce::AudioProcessor::getXmlFromBinary(blob.getData(), (int) blob.getSize());
        ASSERT_NE(xml, nullptr);
        EXPECT_TRUE(mine.isEquivalentTo(juce::ValueTree::fromXml(*xml))) << mine.toXmlString();
        EXPECT_TRUE(mine.isEquivalentTo(t));
    }
}
