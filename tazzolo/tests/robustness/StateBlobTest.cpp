// Hostile state blobs: whatever a host or the shell's settings file hands over, the
// processor neither crashes nor hangs, and only a session tree replaces the session.
#include "plugin/TazzoloProcessor.h"
#include "plugin/TazzoloStateCheck.h"

#include "vantor_test/StateBlobChecks.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vantor::test;

namespace
{
// The whole session as XML text, so one string comparison covers every property and list in the
// tree, not just the fields a test thinks to name.
juce::String treeText(const TazzoloProcessor& p) { return p.state.toXmlString(); }

// A session with something in every list and notes that need escaping.
void populate(TazzoloProcessor& p, int seed)
{
    // The seed goes into the coffee, notes, track and card, so sessions populated with different
    // seeds give different text.
    p.addCoffee(seed);
    // Quotes, angle brackets, an ampersand and line breaks would each damage an XML attribute if
    // written raw.
    p.state.setProperty(taz::pNotes, "bass \"take " + juce::String(seed) + "\"\n<chorus> & outro\r\n", nullptr);
    p.state.setProperty(taz::pTrack, juce::String::fromUTF8("caf\xc3\xa9 ") + juce::String(seed), nullptr);
    p.getOrMake(taz::tTodos).appendChild(juce::ValueTree(taz::tItem).setProperty(taz::pText, "comp vox", nullptr), nullptr);
    p.getOrMake(taz::tLinks).appendChild(
        juce::ValueTree(taz::tLink).setProperty(taz::pUrl, "https://example.org/?a=1&b=2", nullptr), nullptr);
    // The card goes into the first column, so this relies on getOrMake giving a board that already
    // has one.
    p.getOrMake(taz::tKanban).getChild(0).appendChild(
        juce::ValueTree(taz::tCard).setProperty(taz::pText, "mix " + juce::String(seed), nullptr), nullptr);
}
} // namespace

TEST(TazzoloStateBlobs, AnythingButASessionTreeLeavesTheSessionAsItWas)
{
    const std::string notTazzolo[] = {
        R"(<PARAMS><PARAM id="dirt" value="80"/><PARAM id="mix" value="12"/></PARAMS>)",
        R"(<PARAMS notes="U|hi" scheme="2"><PARAM id="haze" value="80"/></PARAMS>)",
        R"(<SESSION worked="99"/>)",
    };
    auto cases = unreadableBlobs("TAZZOLO");
    // The first case is a well-formed session of 18 bytes, counted without the closing zero, so
    // only the missing wrapper can refuse it. Cases with a TAZZOLO root must be refused for their
    // content instead: 1e999, for instance, is beyond the range of a double and reads as infinity.
    cases.insert(cases.end(), {
        { "XML outside the wrapper", juce::MemoryBlock("<TAZZOLO tea=\"9\"/>", 18) },
        { "Torvak's state", wrapXmlText(notTazzolo[0]) },
        { "Halcyra's state", wrapXmlText(notTazzolo[1]) },
        { "a tree of another kind", wrapXmlText(notTazzolo[2]) },
        { "a count that is not a number", wrapXmlText(R"(<TAZZOLO coffee="many"/>)") },
        { "a trim of nan, which would mute the audio", wrapXmlText(R"(<TAZZOLO trim="nan"/>)") },
        { "a round of infinite length", wrapXmlText(R"(<TAZZOLO worklen="1e999"/>)") },
        { "time on the track left empty", wrapXmlText(R"(<TAZZOLO worked=""/>)") },
        { "a comment", wrapXmlText("<TAZZOLO><!-- <TODOS/> --></TAZZOLO>") },
        { "a raw '<' inside a value", wrapXmlText(R"(<TAZZOLO notes="a<b"/>)") },
        { "an unknown escape", wrapXmlText(R"(<TAZZOLO notes="&nbsp;"/>)") },
        { "a closing tag of another name", wrapXmlText("<TAZZOLO><TODOS></LINKS></TAZZOLO>") },
        { "a property given twice", wrapXmlText(R"(<TAZZOLO tea="1" tea="2"/>)") },
        { "text that is not UTF-8", wrapXmlText("<TAZZOLO notes=\"\xff\xfe\"/>") },
        { "Torvak's state with 40 MB of padding",
          wrapXmlText("<PARAMS big=\"" + std::string(40u << 20, 'p') + "\"><PARAM id=\"mix\" value=\"1\"/></PARAMS>") },
    });

    TazzoloProcessor p;
    populate(p, 3);
    expectEachLeavesStateAsItWas(p, cases, [&] { return treeText(p); });
}

TEST(TazzoloStateBlobs, EveryTruncationOfARealBlobIsIgnored)
{
    TazzoloProcessor source;
    populate(source, 7);
    const auto blob = stateOf(source);

    // Seed 8 against the blob's seed 7: a truncated blob that did load would change the text.
    TazzoloProcessor p;
    populate(p, 8);
    // A fatal failure inside the helper only returns from the helper; this wrapper ends the test
    // as well.
    ASSERT_NO_FATAL_FAILURE(expectEveryTruncationIgnored(p, blob, [&] { return treeText(p); }));
    // The uncut blob must load, which shows that the cuts caused the refusals and not the blob
    // itself.
    loadState(p, blob);
    EXPECT_EQ(treeText(p), treeText(source));
}

TEST(TazzoloStateBlobs, SessionTreesLoadHoweverOddOrLarge)
{
    // Out-of-range values are kept for their readers to cope with; a trim above the
    // control's top plays as +24 dB.
    TazzoloProcessor p;
    loadState(p, wrapXmlText(R"(<TAZZOLO worklen="-60" left="-5" theme="99" notesSize="1e9" worked="1e300" trim="1e300" running="maybe"/>)"));
    // Compared as text, because the stored value must keep the spelling it came with: "1e9", not
    // 1000000000.
    EXPECT_EQ(p.state[taz::pWorkLen].toString(), "-60");
    EXPECT_EQ(p.state[taz::pNotesSize].toString(), "1e9");
    EXPECT_EQ(p.state[taz::pWorked].toString(), "1e300");
    // +24 dB as a linear gain is 10^(24/20) = 10^1.2, about 15.85.
    EXPECT_FLOAT_EQ(p.trimGain.load(), std::pow(10.0f, 1.2f));
    EXPECT_EQ(p.state.getNumChildren(), 3); // the lists it lacked

    // Notes of eight million lines, and a hundred thousand to-dos.
    const auto notes = escapedLineBreaks(8u << 20);
    std::string todos = "<TODOS>";
    for (int i = 0; i < 100000; ++i)
        todos += "<item text=\"take " + std::to_string(i) + "\" done=\"0\"/>";
    todos += "</TODOS>";
    // The notes go in unchanged because they are already escaped; each escaped break must come
    // back as one character, 8 << 20 = 8388608 in all.
    loadState(p, wrapXmlText("<TAZZOLO notes=\"" + notes + "\">" + todos + "</TAZZOLO>"));
    EXPECT_EQ(p.state[taz::pNotes].toString().length(), 8 << 20);
    EXPECT_EQ(p.state.getChildWithName(taz::tTodos).getNumChildren(), 100000);
    // The last item, at index 99999, shows that the order held to the end.
    EXPECT_EQ(p.state.getChildWithName(taz::tTodos).getChild(99999)[taz::pText].toString(), "take 99999");
    // The first load left -60 here, so a default shows that loading replaces the old tree and does
    // not merge into it.
    EXPECT_EQ((int) p.state[taz::pWorkLen], 1500); // a new tree, completed with defaults
}

TEST(TazzoloStateBlobs, ReaderGivesTheFrameworksTreeForWhatTheFrameworkWrites)
{
    TazzoloProcessor p;
    populate(p, 5);
    // A character outside the basic plane, a tab, a control character and a literal "&amp;", which
    // must come back as those five characters and not as a bare ampersand.
    p.state.setProperty(taz::pNotes, juce::String::fromUTF8("\xf0\x9f\x8e\xb8\t\x01 &amp; 'x'"), nullptr);
    const auto blob = stateOf(p); // saved first: compared with the tree as it is after saving
    expectReaderGivesFrameworksTree(taz::readStateTree, blob, p.state);
}
