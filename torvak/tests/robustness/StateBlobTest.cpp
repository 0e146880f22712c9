// Hostile state blobs: whatever a host hands over, the processor neither crashes nor hangs,
// and only a state of ours replaces the current sound.
#include "plugin/TorvakProcessor.h"
#include "plugin/TorvakStateCheck.h"

#include "vantor_test/StateBlobChecks.h"

#include <gtest/gtest.h>

using namespace vantor::test;

namespace
{
// copyState() first writes pending parameter values into the tree, so this text is current right
// after a change and needs no wait for the flush timer.
juce::String treeText(TorvakProcessor& p) { return p.apvts.copyState().toXmlString(); }

// The entries go in as raw markup, so attribute values must already be escaped.
std::string params(const std::string& entries) { return "<PARAMS>" + entries + "</PARAMS>"; }

// Copies the bytes as they are, with no wrapper around them and no terminating null.
juce::MemoryBlock textBlock(const std::string& s) { return { s.data(), s.size() }; }
} // namespace

TEST(TorvakStateBlobs, AnythingButAStateOfOursLeavesTheSoundAsItWas)
{
    // The ids mix and out are also ones Torvak loads, so neither the root's name nor a matching id
    // is enough to tell the two products apart.
    const std::string halcyra = R"(<PARAMS notes="U|hi" scheme="2"><PARAM id="haze" value="80"/>)"
                                R"(<PARAM id="mix" value="12"/><PARAM id="out" value="-6"/></PARAMS>)";
    auto cases = unreadableBlobs("PARAMS");
    // The dirt and out entries use ids that load in the test of our own states, so in the "loud",
    // nan and 1e999 cases the value is what has to cause the refusal. 1e999 is beyond the range of
    // a double and reads as infinity.
    cases.insert(cases.end(), {
        { "XML outside the wrapper", textBlock(params(R"(<PARAM id="dirt" value="1"/>)")) },
        { "Halcyra's state: same root, its own parameters", wrapXmlText(halcyra) },
        { "Tazzolo's state", wrapXmlText(R"(<TAZZOLO tea="9"><TODOS/></TAZZOLO>)") },
        { "a tree of no parameters", wrapXmlText("<PARAMS/>") },
        { "one of ours beside one we do not have, too few of ours to be a newer build's",
          wrapXmlText(params(R"(<PARAM id="dirt" value="5"/><PARAM id="haze" value="5"/>)")) },
        { "a value that is not a number", wrapXmlText(params(R"(<PARAM id="dirt" value="loud"/>)")) },
        { "nan", wrapXmlText(params(R"(<PARAM id="dirt" value="nan"/>)")) },
        { "infinity", wrapXmlText(params(R"(<PARAM id="out" value="1e999"/>)")) },
        { "no value", wrapXmlText(params(R"(<PARAM id="dirt"/>)")) },
        { "no id", wrapXmlText(params(R"(<PARAM value="5"/>)")) },
        { "an entry of another kind", wrapXmlText(params(R"(<PARAM id="dirt" value="5"/><PRESET id="dirt"/>)")) },
        { "Tazzolo's state with 40 MB of notes",
          wrapXmlText("<TAZZOLO notes=\"" + std::string(40u << 20, 'n') + "\"/>") },
    });

    TorvakProcessor p;
    // Random values rather than defaults: loading a tree without parameters resets them to their
    // defaults, which would not show on a processor that already had them.
    randomiseParameters(p, 5);
    expectEachLeavesStateAsItWas(p, cases, [&] { return treeText(p); });
}

TEST(TorvakStateBlobs, EveryTruncationOfARealBlobIsIgnored)
{
    TorvakProcessor source;
    // Different seeds here and for p, so a truncated blob that did load would change p's text.
    randomiseParameters(source, 7);
    const auto blob = stateOf(source);

    TorvakProcessor p;
    randomiseParameters(p, 8);
    // A fatal assertion inside the helper returns from the helper alone; the wrapper makes it end
    // this test too.
    ASSERT_NO_FATAL_FAILURE(expectEveryTruncationIgnored(p, blob, [&] { return treeText(p); }));
    // The whole blob goes in last. That it loads shows the refusals came from the cuts and not
    // from something p rejects in this blob anyway.
    loadState(p, blob);
    EXPECT_EQ(treeText(p), treeText(source));
}

TEST(TorvakStateBlobs, StatesOfOursLoadIncludingOlderAndHandEditedOnes)
{
    struct Case
    {
        const char* what;
        std::string xml;
        // Values are in the parameter's own units, as in the XML, not normalised to 0..1.
        std::vector<std::pair<const char*, float>> expect; // parameters the blob sets
    };
    // Limiting is by each parameter's range: dirt 1000 becomes 100 and out -40 becomes -12. The
    // two large cases hold 40u << 20, or 41,943,040, characters and 8u << 20, or 8,388,608, line
    // breaks, and the parameter after the big property must still be read.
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
        // A new processor for each case keeps one blob's values out of the next, and random values
        // make a return to the defaults visible.
        randomiseParameters(p, 9);
        loadState(p, wrapXmlText(c.xml));
        expectParametersAre(p, p.apvts, c.expect, c.what);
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
        // The plain const char* constructor of juce::String expects ASCII, so the multi-byte
        // values need decoding explicitly.
        const auto text = juce::String::fromUTF8(v);
        // The counter gives names p0, p1 and so on; a repeated name would replace the earlier
        // property instead of adding one.
        tree.setProperty(juce::Identifier("p" + juce::String(n++)), text, nullptr);
        // The same text goes on a child as well, so escaping is compared both on the root and
        // further down.
        tree.appendChild(juce::ValueTree("PARAM").setProperty("id", text, nullptr).setProperty("value", 0.5, nullptr),
                         nullptr);
    }
    // Two levels of nesting below the root, so the reader is compared on a child that itself has a
    // child.
    juce::ValueTree deeper("deeper");
    deeper.appendChild(juce::ValueTree("still"), nullptr);
    tree.appendChild(deeper, nullptr);
    TorvakProcessor p;
    randomiseParameters(p, 3);
    // The awkward tree built above and a real state with random parameter values go through the
    // same comparison.
    for (const auto& t : { tree, p.apvts.copyState() })
        ASSERT_NO_FATAL_FAILURE(expectReaderGivesFrameworksTree(torvak::readStateTree, blobOf(t), t));
}
