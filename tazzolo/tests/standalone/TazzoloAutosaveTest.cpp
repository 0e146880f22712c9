// When the autosave writes: edits within a second (also under a stream of them), the
// session clock alone not on every tick, and a loaded session like any edit.
#include "plugin/TazzoloAutosave.h"
#include "plugin/TazzoloProcessor.h"

#include "vantor_test/MessagePump.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using vantor::test::pumpMessages;
using vantor::test::pumpUntil;

// A processor outside the standalone shell (so it has no autosave of its own), its clock
// driven by the test, watched by an autosave whose writer notes what the notes were then.
struct TazzoloAutosaveWrites : ::testing::Test
{
    TazzoloAutosaveWrites() { p.stopTimer(); }

    // One tick of the session clock, as the processor's timer makes it.
    void clockTick()
    {
        const TazzoloAutosave::ClockTick scope(&saver);
        p.tick(juce::Time::getMillisecondCounterHiRes());
    }

    TazzoloProcessor p;
    std::vector<juce::String> writes;
    TazzoloAutosave saver { p.state, [this] {
                               writes.push_back(p.state[taz::pNotes].toString());
                               return true;
                           } };
};
} // namespace

TEST_F(TazzoloAutosaveWrites, TheClockAloneWaitsButEditsAndPhaseEndsAmongItsTicksAreWrittenSoon)
{
    p.startPause(); // a running focus round: every tick moves "worked" and "left"
    ASSERT_TRUE(pumpUntil([this] { return ! writes.empty(); }, 1500));
    writes.clear();

    for (int i = 0; i < 15; ++i)
    {
        clockTick();
        pumpMessages(200);
    }
    EXPECT_TRUE(writes.empty()) << "the clock alone was written";

    p.addCoffee(1);
    EXPECT_TRUE(pumpUntil([this] { return ! writes.empty(); }, 1500)) << "an edit among ticks not written";

    writes.clear();
    p.state.setProperty(taz::pLeft, 1, nullptr);
    pumpMessages(1200);
    writes.clear();
    clockTick(); // the round ends: a break begins
    ASSERT_EQ((int) p.state[taz::pMode], (int) taz::kModeBreak);
    EXPECT_TRUE(pumpUntil([this] { return ! writes.empty(); }, 1500)) << "the end of a round not written";
}

TEST_F(TazzoloAutosaveWrites, AStreamOfEditsIsStillWrittenEverySecondAndEndsWithTheLast)
{
    juce::String last;
    for (int i = 0; i < 30; ++i)
    {
        last = "note " + juce::String(i);
        p.state.setProperty(taz::pNotes, last, nullptr);
        pumpMessages(100);
    }
    pumpMessages(1500);

    ASSERT_GE(writes.size(), 3u);
    EXPECT_LE(writes.size(), 6u) << "written on every edit instead of once a second";
    EXPECT_EQ(writes.back(), last);
}

TEST_F(TazzoloAutosaveWrites, ALoadedSessionIsWrittenAndStaysWatched)
{
    TazzoloProcessor other;
    other.stopTimer();
    other.state.setProperty(taz::pNotes, "from a file", nullptr);
    juce::MemoryBlock blob;
    other.getStateInformation(blob);

    p.setStateInformation(blob.getData(), (int) blob.getSize());
    ASSERT_TRUE(pumpUntil([this] { return ! writes.empty(); }, 1500)) << "loaded session not written";
    EXPECT_EQ(writes.back(), "from a file");

    pumpMessages(1200);
    writes.clear();
    p.getOrMake(taz::tTodos).appendChild(juce::ValueTree(taz::tItem), nullptr);
    EXPECT_TRUE(pumpUntil([this] { return ! writes.empty(); }, 1500)) << "edit of the loaded session not written";
}
