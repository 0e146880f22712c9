// Hostile state blobs: whatever a host or the shell's settings file hands over, the
// processor neither crashes nor hangs, and only a state of ours replaces the session.
#include "editor/Conversation.h"
#include "plugin/HalcyraProcessor.h"
#include "plugin/HalcyraStateCheck.h"

#include "vantor_test/StateBlobChecks.h"

#include <gtest/gtest.h>

using namespace vantor::test;

namespace
{
// copyState first writes the current parameter values into the tree, so the text covers parameters
// and properties alike and one string comparison covers the whole session.
juce::String treeText(HalcyraProcessor& p) { return p.apvts.copyState().toXmlString(); }

// A session away from every default: parameters, conversation, scheme and high score.
void populate(HalcyraProcessor& p, std::uint32_t seed)
{
    // The seed decides only the parameters. Conversation, scheme and high score are the same for
    // every seed, so tests that need them to differ must change them afterwards.
    randomiseParameters(p, seed);
    p.setNotes("U|is anyone there\nS|brb mom needs the phone line");
    p.apvts.state.setProperty("scheme", 4, nullptr);
    p.apvts.state.setProperty("snakeHi", 31, nullptr);
}

// The root carries no attributes here; cases that need a scheme, a high score or notes write their
// own root.
std::string params(const std::string& entries) { return "<PARAMS>" + entries + "</PARAMS>"; }

// Copies the bytes without a terminating zero and without the binary header that a real blob
// starts with.
juce::MemoryBlock textBlock(const std::string& s) { return { s.data(), s.size() }; }
} // namespace

TEST(HalcyraStateBlobs, AnythingButAStateOfOursLeavesTheSessionAsItWas)
{
    const std::string torvak = params(R"(<PARAM id="dirt" value="80"/><PARAM id="mix" value="12"/>)"
                                      R"(<PARAM id="out" value="-6"/>)");
    auto cases = unreadableBlobs("PARAMS");
    // Each blob is refused whole: one bad value, property or entry is enough, even beside a valid
    // haze. The value -1e999 is a well-formed number that overflows to minus infinity. The notes
    // in the last case are 41943040 characters long.
    cases.insert(cases.end(), {
        { "XML outside the wrapper", textBlock(params(R"(<PARAM id="haze" value="1"/>)")) },
        { "Torvak's state: same root, its own parameters", wrapXmlText(torvak) },
        { "Tazzolo's state", wrapXmlText(R"(<TAZZOLO notes="mine"><TODOS/></TAZZOLO>)") },
        { "a tree of no parameters, which would drop the conversation", wrapXmlText(R"(<PARAMS scheme="1"/>)") },
        { "one of ours beside one we do not have, too few of ours to be a newer build's",
          wrapXmlText(params(R"(<PARAM id="haze" value="5"/><PARAM id="dirt" value="5"/>)")) },
        { "a value that is not a number", wrapXmlText(params(R"(<PARAM id="haze" value="lots"/>)")) },
        { "nan", wrapXmlText(params(R"(<PARAM id="crtrate" value="nan"/>)")) },
        { "infinity", wrapXmlText(params(R"(<PARAM id="out" value="-1e999"/>)")) },
        { "a scheme that is not a number",
          wrapXmlText(R"(<PARAMS scheme="teal"><PARAM id="haze" value="5"/></PARAMS>)") },
        { "a high score that is not a number",
          wrapXmlText(R"(<PARAMS snakeHi="many"><PARAM id="haze" value="5"/></PARAMS>)") },
        { "no value", wrapXmlText(params(R"(<PARAM id="haze"/>)")) },
        { "an entry of another kind", wrapXmlText(params(R"(<PARAM id="haze" value="5"/><LINE text="hi"/>)")) },
        { "Tazzolo's state with 40 MB of notes",
          wrapXmlText("<TAZZOLO notes=\"" + std::string(40u << 20, 'n') + "\"/>") },
    });

    HalcyraProcessor p;
    populate(p, 5);
    // One processor takes all the blobs in turn, and the lambda reads its complete state as text
    // for the comparison.
    expectEachLeavesStateAsItWas(p, cases, [&] { return treeText(p); });
}

TEST(HalcyraStateBlobs, EveryTruncationOfARealBlobIsIgnored)
{
    HalcyraProcessor source;
    populate(source, 7);
    // populate gave both sessions scheme 4. Changing it here makes source differ from p in a
    // property as well as in the parameters.
    source.apvts.state.setProperty("scheme", 2, nullptr);
    const auto blob = stateOf(source);

    HalcyraProcessor p;
    populate(p, 8);
    // A fatal failure inside a helper only leaves the helper. The wrapper ends the test too, so
    // the load below does not run on a state already known to be wrong.
    ASSERT_NO_FATAL_FAILURE(expectEveryTruncationIgnored(p, blob, [&] { return treeText(p); }));
    // The complete blob does load, which shows that the shortened ones were refused for being cut
    // and not for their content.
    loadState(p, blob);
    EXPECT_EQ(treeText(p), treeText(source));
}

TEST(HalcyraStateBlobs, StatesOfOursLoadIncludingOlderAndLargeOnes)
{
    // Two chat lines over and over, their line breaks escaped as the framework writes them.
    const std::string twoLines = "U|are u there&#10;S|ya lol&#10;";
    // Decoded, the pair is 14 + 9 = 23 characters; escaped it is 31, as each line break takes
    // five. So 41943040 / 31 gives 1353001 repeats.
    const size_t twoLinesDecoded = std::string("U|are u there\nS|ya lol\n").size();
    const size_t repeats = (40u << 20) / twoLines.size();
    std::string longChat;
    longChat.reserve(repeats * twoLines.size());
    for (size_t r = 0; r < repeats; ++r)
        longChat += twoLines;
    struct Case
    {
        const char* what;
        std::string xml;
        std::vector<std::pair<const char*, float>> expect; // parameters the blob sets
        const char* scheme;                                 // as stored, or null when absent
        size_t notesLength;
    };
    // Out-of-range parameters are clamped, crtbits from 99 to 16 and out from -40 to -24, while
    // scheme 9 is stored untouched. The kept notes are kKeptLines / 2 pairs of 23 characters, less
    // one because no line break follows the last line. Keeping 10 lines, for example, would give 5
    // * 23 - 1 = 114.
    const Case cases[] = {
        { "an older build's state: two parameters, no window properties",
          params(R"(<PARAM id="haze" value="12.5"/><PARAM id="mood" value="3"/>)"),
          { { "haze", 12.5f }, { "mood", 3.0f } }, nullptr, 0 },
        { "values outside the ranges are limited to them, a scheme past the list kept for the window",
          R"(<PARAMS scheme="9" snakeHi="12"><PARAM id="crtbits" value="99"/><PARAM id="out" value="-40"/></PARAMS>)",
          { { "crtbits", 16.0f }, { "out", -24.0f } }, "9", 0 },
        { "40 MB of conversation, of which the newest lines are kept",
          "<PARAMS notes=\"" + longChat + "\" scheme=\"3\"><PARAM id=\"mix\" value=\"55\"/></PARAMS>",
          { { "mix", 55.0f } }, "3", (size_t) halcyra::conversation::kKeptLines / 2 * twoLinesDecoded - 1 },
    };
    for (const auto& c : cases)
    {
        // Parameters the blob does not mention return to their defaults, as the framework
        // does for any state: an older build's state sounds as that build did.
        HalcyraProcessor p;
        // Gives p a scheme and a conversation first. A blob without them must remove them, so a
        // load that merged into the old tree would fail the checks below.
        populate(p, 9);
        loadState(p, wrapXmlText(c.xml));
        expectParametersAre(p, p.apvts, c.expect, c.what);
        const auto& state = p.apvts.state;
        EXPECT_EQ(state.hasProperty("scheme"), c.scheme != nullptr) << c.what;
        if (c.scheme != nullptr)
        {
            EXPECT_EQ(state["scheme"].toString(), c.scheme) << c.what;
        }
        // length() counts characters, which equals the byte count used above because the chat
        // lines are plain ASCII. Absent notes read as length 0.
        EXPECT_EQ((size_t) state["notes"].toString().length(), c.notesLength) << c.what;
    }
}

TEST(HalcyraStateBlobs, ReaderGivesTheFrameworksTreeForWhatTheFrameworkWrites)
{
    HalcyraProcessor p;
    populate(p, 3);
    // Covers what escaping can get wrong: markup characters, both kinds of quotes, a carriage
    // return, a tab, a control character, and letters of two and four bytes. The literal &amp;
    // must stay as it is, which it would not if the reader decoded it twice.
    p.setNotes(juce::String::fromUTF8("U|<3 & \"quotes\" 'n' stuff\r\nS|\xc3\xa9t\xc3\xa9 \xf0\x9f\x8e\xb8\tok\x01\nU|&amp;"));
    const auto blob = stateOf(p); // saved first: compared with the tree as it is after saving
    expectReaderGivesFrameworksTree(halcyra::readStateTree, blob, p.apvts.copyState());
}
