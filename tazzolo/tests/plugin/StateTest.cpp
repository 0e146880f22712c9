// Session tree: defaults, list children, and the state blob in both directions.
#include <gtest/gtest.h>

#include "plugin/TazzoloProcessor.h"

#include "vantor_test/ProcessorState.h"

#include <cmath>

using vantor::test::loadState;
using vantor::test::stateOf;

namespace
{
// A blob made from XML text, as an older build or another program could have written it.
juce::MemoryBlock blobFromXml(const juce::String& xmlText)
{
    // copyXmlToBinary puts the text in the same binary wrapper that getXmlFromBinary reads, so a
    // load gets past the wrapper and the case tests what is done with the tree itself.
    juce::MemoryBlock b;
    auto xml = juce::parseXML(xmlText);
    EXPECT_NE(xml, nullptr);
    juce::AudioProcessor::copyXmlToBinary(*xml, b);
    return b;
}

// Equality of two such strings is strict about the order of properties and children, but not about
// types: createXml writes each value as text, so the int 3 and the string "3" compare equal.
juce::String xmlOf(const juce::ValueTree& t)
{
    return t.createXml()->toString(juce::XmlElement::TextFormat().singleLine());
}

// A missing board and a board without columns both give an empty array, since getChildWithName
// then returns an invalid tree with nothing to iterate. Check the child count as well where the
// difference matters.
juce::StringArray columnNames(const juce::ValueTree& state)
{
    juce::StringArray names;
    for (const auto& col : state.getChildWithName(taz::tKanban))
        names.add(col[taz::pName].toString());
    return names;
}

// Change messages are asynchronous and merge while one is pending, so a test must call
// dispatchPendingMessages after each operation it wants counted.
struct ChangeCounter : juce::ChangeListener
{
    int count = 0;
    void changeListenerCallback(juce::ChangeBroadcaster*) override { ++count; }
};

// The text pins the type as well as the value: a double zero is written "0.0", an int or false
// "0". A default that changes from double to int fails here even though the number is the same.
struct ExpectedDefault
{
    const char* key;
    const char* value; // as stored in the XML text
};

// Every root property of a new session, in the order it is filled in.
const ExpectedDefault kDefaults[] = {
    { "worked", "0.0" },  { "running", "0" },  { "mode", "0" },      { "left", "1500" },     { "worklen", "1500" },
    { "breaklen", "300" }, { "pomos", "0" },   { "coffee", "0" },    { "tea", "0" },         { "notes", "" },
    { "track", "" },       { "theme", "0" },   { "trim", "0.0" },    { "min", "1" },         { "enBoard", "1" },
    { "enTheory", "1" },   { "enNotes", "1" }, { "enTodo", "1" },    { "enInspo", "1" },     { "enCoffee", "1" },
    { "enVU", "1" },       { "enTrim", "1" },  { "enTuner", "1" },   { "enChime", "1" },     { "follow", "0" },
    { "notesSize", "14" },
};
} // namespace

TEST(TazzoloState, NewSessionHoldsEveryDefaultInOrderWithTheThreeLists)
{
    TazzoloProcessor p;
    auto xml = p.state.createXml();
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getTagName(), "TAZZOLO");
    // A property added to the session without a row in kDefaults fails here. ASSERT ends the test
    // at once, because the loop below reads attributes by index and relies on equal counts.
    ASSERT_EQ(xml->getNumAttributes(), (int) std::size(kDefaults));
    for (int i = 0; i < (int) std::size(kDefaults); ++i)
    {
        SCOPED_TRACE(kDefaults[i].key);
        EXPECT_EQ(xml->getAttributeName(i), kDefaults[i].key);
        EXPECT_EQ(xml->getAttributeValue(i), kDefaults[i].value);
    }

    // The order of the lists matters to the tests: they fetch to-dos, links and board by index 0,
    // 1 and 2.
    ASSERT_EQ(p.state.getNumChildren(), 3);
    EXPECT_EQ(p.state.getChild(0).getType(), taz::tTodos);
    EXPECT_EQ(p.state.getChild(1).getType(), taz::tLinks);
    EXPECT_EQ(p.state.getChild(2).getType(), taz::tKanban);
    EXPECT_EQ(p.state.getChild(0).getNumChildren(), 0);
    EXPECT_EQ(p.state.getChild(1).getNumChildren(), 0);
    EXPECT_EQ(columnNames(p.state), juce::StringArray({ "To Do", "Doing", "Done" }));
    for (const auto& col : p.state.getChild(2))
        EXPECT_EQ(col.getNumChildren(), 0);

    // The default trim of 0 dB is a gain of 10^(0/20) = 1, so a new session leaves the level
    // alone.
    EXPECT_FLOAT_EQ(p.trimGain.load(), 1.0f);
    EXPECT_TRUE(p.getParameters().isEmpty());
}

TEST(TazzoloState, SavedBlobRestoresEverySessionIntoAnotherProcessor)
{
    TazzoloProcessor fresh;
    TazzoloProcessor edited;
    edited.startPause();
    edited.addCoffee(3);
    edited.setTrim(-4.5);
    // The name goes through CharPointer_UTF8 because a plain char literal given to juce::String is
    // taken as ASCII. The escape \xa4 ends only because "s" is no hex digit; a following letter
    // from a to f would be swallowed into it.
    edited.state.setProperty(taz::pTrack, juce::String(juce::CharPointer_UTF8("B\xc3\xa4ss take 3")), nullptr);
    edited.state.setProperty(taz::pMin, false, nullptr);
    // A line break, angle brackets, an ampersand and quotes all need escaping in an XML attribute.
    // If one is lost on the way, the comparison of the two trees below fails.
    edited.state.setProperty(taz::pNotes, "line one\nline <two> & \"three\"", nullptr);
    edited.getOrMake(taz::tTodos).appendChild(
        juce::ValueTree(taz::tItem).setProperty(taz::pText, "comp vocals", nullptr).setProperty(taz::pDone, true, nullptr),
        nullptr);
    // Child 1 is the default "Doing" column, so the card also shows that a nested list two levels
    // down survives.
    edited.getOrMake(taz::tKanban).getChild(1).appendChild(
        juce::ValueTree(taz::tCard).setProperty(taz::pText, "bridge", nullptr), nullptr);

    // Both directions: a new session over an edited one, and an edited one into a new one.
    {
        // The target is edited first so that leftovers would show: a load that merged instead of
        // replacing would keep the three coffees, the notes or the card.
        TazzoloProcessor target;
        loadState(target, stateOf(edited));
        loadState(target, stateOf(fresh));
        EXPECT_EQ(xmlOf(target.state), xmlOf(fresh.state));
        EXPECT_FLOAT_EQ(target.trimGain.load(), 1.0f);
    }
    TazzoloProcessor restored;
    loadState(restored, stateOf(edited));
    EXPECT_EQ(xmlOf(restored.state), xmlOf(edited.state));
    // The gain is not part of the tree, so the XML comparison cannot cover it. Here it has to be
    // 10^(-4.5/20), about 0.596.
    EXPECT_FLOAT_EQ(restored.trimGain.load(), TazzoloProcessor::trimToGain(-4.5));
    // Equal text does not prove that the loaded values are still usable, so these lines read them
    // back as bool, int and string.
    EXPECT_TRUE((bool) restored.state[taz::pRunning]);
    EXPECT_EQ((int) restored.state[taz::pCoffee], 3);
    EXPECT_EQ(restored.state[taz::pTrack].toString(), edited.state[taz::pTrack].toString());
    EXPECT_EQ(columnNames(restored.state), juce::StringArray({ "To Do", "Doing", "Done" }));
    EXPECT_TRUE((bool) restored.state.getChildWithName(taz::tTodos).getChild(0)[taz::pDone]);
}

TEST(TazzoloState, LoadingCompletesOldOrForeignTreesAndKeepsWhatTheyHold)
{
    struct Case
    {
        const char* name;
        const char* xml;
        std::vector<std::pair<const char*, const char*>> expect; // key, value as text
        juce::StringArray columns;
        // Direct children of the root after the load: the three lists, made where absent, plus
        // whatever else was stored. The EXTRA case holds one unknown child and gains three lists,
        // which makes 4.
        int children;
    };
    // Only a missing board gets the three default columns; one that is present but empty is a
    // choice the user may have made and stays so. A missing "left" is taken from the stored
    // "worklen", 2700 here, and not from the default 1500, so the round length has to be known
    // before "left" is filled in.
    const Case cases[] = {
        { "empty board stays empty",
          R"(<TAZZOLO worklen="600" left="17"><KANBAN/></TAZZOLO>)",
          { { "worklen", "600" }, { "left", "17" }, { "notesSize", "14" } },
          {},
          3 },
        { "older build lacks notesSize and follow",
          R"(<TAZZOLO worked="3725.5" mode="2" left="42" worklen="1200" breaklen="600" pomos="4" coffee="2"
                       theme="9" trim="-3.0" min="0" enChime="0"><TODOS><item text="a" done="1"/></TODOS>
                <LINKS/><KANBAN><col name="Ideas"/></KANBAN></TAZZOLO>)",
          { { "notesSize", "14" }, { "follow", "0" }, { "worked", "3725.5" }, { "mode", "2" }, { "left", "42" },
            { "worklen", "1200" }, { "breaklen", "600" }, { "pomos", "4" }, { "coffee", "2" }, { "theme", "9" },
            { "trim", "-3.0" }, { "min", "0" }, { "enChime", "0" } },
          { "Ideas" },
          3 },
        { "missing left follows the stored round length",
          R"(<TAZZOLO worklen="2700"/>)",
          { { "left", "2700" }, { "worklen", "2700" } },
          { "To Do", "Doing", "Done" },
          3 },
        { "unknown content is carried along",
          R"(<TAZZOLO colour="red"><EXTRA x="1"/></TAZZOLO>)",
          { { "colour", "red" }, { "left", "1500" }, { "min", "1" } },
          { "To Do", "Doing", "Done" },
          4 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TazzoloProcessor p;
        loadState(p, blobFromXml(c.xml));
        auto xml = p.state.createXml();
        for (const auto& [key, value] : c.expect)
            EXPECT_EQ(xml->getStringAttribute(key), value) << key;
        EXPECT_EQ(columnNames(p.state), c.columns);
        EXPECT_EQ(p.state.getNumChildren(), c.children);
        // Only presence is checked, because stored values win over defaults and so differ from
        // case to case.
        for (const auto& d : kDefaults)
            EXPECT_TRUE(xml->hasAttribute(d.key)) << d.key;
    }
}

// The root tag is Tazzolo's own, so it tells a session from another product's state. What
// this build does not know (a newer build's properties and lists) loads and is saved again;
// a number this build keeps that is not one refuses the whole tree.
TEST(TazzoloState, LoadsWhatIsOursAndKnownAndRefusesWhatIsNotOurs)
{
    struct Case
    {
        const char* what;
        const char* xml;
        bool loads; // then coffee is 3 and everything the tree holds is saved again
    };
    // The two nan rows differ only in whose property it is: "streak" is unknown and is carried
    // along, "tea" is known and refuses the tree. The last three rows all hold a good coffee="3",
    // so a load that took the valid part before refusing would show in the comparison with the
    // earlier tree.
    const Case cases[] = {
        { "a newer build's property and list",
          R"(<TAZZOLO coffee="3" hydration="7"><TODOS/><HABITS><habit name="walk"/></HABITS></TAZZOLO>)", true },
        { "a newer build's number this build could not use", R"(<TAZZOLO coffee="3" streak="nan"/>)", true },
        { "Torvak's state", R"(<PARAMS><PARAM id="dirt" value="3"/><PARAM id="mix" value="50"/></PARAMS>)", false },
        { "Halcyra's state", R"(<PARAMS notes="U|hi" scheme="2"><PARAM id="haze" value="3"/></PARAMS>)", false },
        { "our properties under another root", R"(<SESSION coffee="3" tea="1"/>)", false },
        { "one of ours at nan", R"(<TAZZOLO coffee="3" tea="nan"/>)", false },
        { "one of ours with no number", R"(<TAZZOLO coffee="3" worklen="long"/>)", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        TazzoloProcessor p;
        // Two teas differ from the default, which makes both outcomes visible: a refused state
        // leaves 2, while a loaded one without "tea" falls back to 0.
        p.addTea(2);
        const auto before = xmlOf(p.state);
        loadState(p, blobFromXml(c.xml));
        if (! c.loads)
        {
            EXPECT_EQ(xmlOf(p.state), before);
            continue;
        }
        EXPECT_EQ((int) p.state[taz::pCoffee], 3);
        EXPECT_EQ((int) p.state[taz::pTea], 0) << "a state replaces the session";
        // Everything the tree held is in the next save, next to the defaults it lacked.
        auto saved = juce::AudioProcessor::getXmlFromBinary(stateOf(p).getData(), (int) stateOf(p).getSize());
        ASSERT_NE(saved, nullptr);
        const auto loaded = juce::parseXML(juce::String(c.xml));
        // The comparison is on text, so an unknown value such as "nan" must come back exactly as
        // it was written.
        for (int i = 0; i < loaded->getNumAttributes(); ++i)
            EXPECT_EQ(saved->getStringAttribute(loaded->getAttributeName(i)), loaded->getAttributeValue(i));
        // Only the children the input had are looked up; lists added by the load are ignored.
        // Passing false makes the order of attributes count too.
        for (auto* child : loaded->getChildIterator())
        {
            auto* kept = saved->getChildByName(child->getTagName());
            ASSERT_NE(kept, nullptr) << child->getTagName();
            EXPECT_TRUE(kept->isEquivalentTo(child, false)) << child->getTagName();
        }
    }
}

TEST(TazzoloState, UnreadableBlobsKeepTheSessionAndStillNotify)
{
    TazzoloProcessor p;
    p.addTea(2);
    // Writing the property directly bypasses setTrim, so trimGain still has its old value. The
    // check at the end can then tell that even a refused blob makes the load recompute the gain,
    // to 10^(6/20), about 1.995.
    p.state.setProperty(taz::pTrim, 6.0, nullptr); // not yet applied to the gain
    const auto before = xmlOf(p.state);

    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    juce::Random rng(7);
    juce::MemoryBlock random(512);
    rng.fillBitsRandomly(random.getData(), random.getSize());
    const char text[] = "<TAZZOLO tea=\"9\"/>"; // XML, but not in the binary wrapper
    // The last blob needs its length spelled out because it contains zero bytes, which would end a
    // C string early: 4 + 4 + 5 = 13, without the terminator. The text blob does include its
    // terminator, as sizeof counts it.
    const std::vector<juce::MemoryBlock> garbage {
        {}, random, juce::MemoryBlock(text, sizeof(text)), juce::MemoryBlock("VC2!\x05\0\0\0abcde", 13)
    };

    ChangeCounter counter;
    p.addChangeListener(&counter);
    // Anything still queued is delivered before the count is zeroed, so only the loads are
    // counted.
    p.dispatchPendingMessages();
    counter.count = 0;
    for (const auto& g : garbage)
    {
        loadState(p, g);
        // Dispatching inside the loop keeps the notices apart; after the loop, the four could
        // arrive merged as one.
        p.dispatchPendingMessages();
    }
    // The counter is declared after the processor and so is destroyed before it; it must be
    // removed while both exist.
    p.removeChangeListener(&counter);

    EXPECT_EQ(xmlOf(p.state), before);
    EXPECT_EQ(counter.count, (int) garbage.size());
    EXPECT_FLOAT_EQ(p.trimGain.load(), std::pow(10.0f, 0.3f)); // recomputed on every load
}

TEST(TazzoloState, TrimRuleTurnsDecibelsIntoTheAudioGain)
{
    // At -100 dB and below the gain is exactly 0, while -99.9 still gives a tiny one, about
    // 0.00001. The gains are compared exactly, so the rule must round to the same float as these
    // expressions.
    const std::pair<const char*, float> cases[] = {
        { "-120", 0.0f }, { "-100", 0.0f }, { "-99.9", (float) std::pow(10.0, -99.9 / 20.0) },
        { "-6", (float) std::pow(10.0, -0.3) }, { "0", 1.0f }, { "6", (float) std::pow(10.0, 0.3) },
        { "24", (float) std::pow(10.0, 1.2) },
    };
    for (const auto& [dB, gain] : cases)
    {
        SCOPED_TRACE(dB);
        TazzoloProcessor p;
        loadState(p, blobFromXml(juce::String("<TAZZOLO trim=\"") + dB + "\"/>"));
        EXPECT_EQ(p.trimGain.load(), gain);

        // The second processor takes the same value through setTrim, since loading and setting
        // must agree on the gain.
        TazzoloProcessor q;
        ChangeCounter counter;
        q.addChangeListener(&counter);
        q.setTrim(juce::String(dB).getDoubleValue());
        q.dispatchPendingMessages();
        q.removeChangeListener(&counter);
        EXPECT_EQ(q.trimGain.load(), gain);
        EXPECT_EQ((double) q.state[taz::pTrim], juce::String(dB).getDoubleValue());
        EXPECT_EQ(counter.count, 1);
    }
}

TEST(TazzoloState, SavingAndLoadingAddsNoWorkedTime)
{
    TazzoloProcessor p;
    // With the timer stopped, the only tick is the one made by hand below. The four seconds must
    // stay within the five that a tick accepts: a gap of 8000 ms would be dropped anyway, and the
    // test would pass whatever loading did.
    p.stopTimer();
    // The last tick was four seconds ago: a tick now would count them.
    p.lastTickMs = juce::Time::getMillisecondCounterHiRes() - 4000.0;
    loadState(p, stateOf(p));
    // The gap must now run from the save or load, so next to nothing is added; measured from the
    // old tick, "worked" would be about 4.
    p.tick(juce::Time::getMillisecondCounterHiRes());
    EXPECT_LT((double) p.state[taz::pWorked], 0.5);
}

TEST(TazzoloState, GetOrMakeReturnsTheFirstChildOrAppendsOne)
{
    TazzoloProcessor p;
    auto todos = p.getOrMake(taz::tTodos);
    // ValueTree equality means the same underlying node, not equal content, so an edit through the
    // returned tree is an edit of the session.
    EXPECT_EQ(todos, p.state.getChild(0));

    // Removing the links leaves two children, so the new list lands at index 2, behind the board:
    // getOrMake appends and does not restore the original order. The second call finds that list
    // and adds no other.
    p.state.removeChild(p.state.getChildWithName(taz::tLinks), nullptr);
    auto links = p.getOrMake(taz::tLinks);
    EXPECT_EQ(p.state.getNumChildren(), 3);
    EXPECT_EQ(p.state.getChild(2), links);
    EXPECT_EQ(p.getOrMake(taz::tLinks), links);
}

TEST(TazzoloState, IdentityBusesAndPrograms)
{
    TazzoloProcessor p;
    EXPECT_EQ(p.getName(), "Tazzolo");
    ASSERT_EQ(p.getBusCount(true), 1);
    ASSERT_EQ(p.getBusCount(false), 1);
    EXPECT_EQ(p.getBus(true, 0)->getName(), "Input");
    EXPECT_EQ(p.getBus(false, 0)->getName(), "Output");
    EXPECT_EQ(p.getBus(true, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE(p.getBus(true, 0)->isEnabled());
    EXPECT_TRUE(p.getBus(false, 0)->isEnabled());

    // This only asks whether mono in with stereo out would be accepted; the processor's current
    // stereo layout does not change.
    juce::AudioProcessor::BusesLayout monoIn;
    monoIn.inputBuses.add(juce::AudioChannelSet::mono());
    monoIn.outputBuses.add(juce::AudioChannelSet::stereo());
    EXPECT_TRUE(p.checkBusesLayoutSupported(monoIn));

    EXPECT_EQ(p.getNumPrograms(), 1);
    EXPECT_EQ(p.getProgramName(0), "Tazzolo");
    EXPECT_FALSE(p.acceptsMidi());
    EXPECT_FALSE(p.producesMidi());
    EXPECT_TRUE(p.hasEditor());
    EXPECT_EQ(p.getTailLengthSeconds(), 0.0);
}
