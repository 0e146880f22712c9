// When the autosave writes: after a change settles, at least every second under a stream
// of changes, for parameter moves and loaded states too, and again after a failed write.
#include "plugin/HalcyraAutosave.h"
#include "plugin/HalcyraProcessor.h"

#include "vantor_test/MessagePump.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using vantor::test::pumpMessages;
using vantor::test::pumpUntil;

// A processor outside the standalone shell (so it has no autosave of its own) watched by one
// whose writer notes when it ran and what the conversation was then.
struct HalcyraAutosaveWrites : ::testing::Test
{
    struct Write
    {
        double atMs;
        juce::String notes;
    };

    double now() const { return juce::Time::getMillisecondCounterHiRes(); }

    HalcyraProcessor p;
    std::vector<Write> writes;
    bool failNext = false;
    HalcyraAutosave saver { p.apvts.state, [this] {
                               writes.push_back({ now(), p.apvts.state.getProperty("notes").toString() });
                               return ! std::exchange(failNext, false);
                           } };
};
} // namespace

TEST_F(HalcyraAutosaveWrites, OneChangeIsWrittenOnceAfterItSettles)
{
    pumpMessages(300); // the parameter tree's first flush
    writes.clear();

    const double t0 = now();
    p.setNotes("U|hi");
    pumpMessages(2000);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].notes, "U|hi");
    EXPECT_GE(writes[0].atMs - t0, HalcyraAutosave::kQuietMs - 20.0);
    EXPECT_LE(writes[0].atMs - t0, 1500.0);
}

TEST_F(HalcyraAutosaveWrites, AStreamOfChangesIsStillWrittenEverySecondAndEndsWithTheLast)
{
    pumpMessages(300);
    writes.clear();

    const double t0 = now();
    juce::String last;
    for (int i = 0; i < 30; ++i)
    {
        last = "U|line " + juce::String(i);
        p.setNotes(last);
        pumpMessages(100);
    }
    pumpMessages(1500);

    ASSERT_GE(writes.size(), 3u);
    EXPECT_LE(writes.size(), 6u) << "written on every change instead of once a second";
    EXPECT_LE(writes.front().atMs - t0, 1500.0);
    for (size_t i = 1; i < writes.size(); ++i)
        EXPECT_LE(writes[i].atMs - writes[i - 1].atMs, 1600.0) << "gap before write " << i;
    EXPECT_EQ(writes.back().notes, last);
}

TEST_F(HalcyraAutosaveWrites, ParameterMovesAndLoadedStatesAreChangesToo)
{
    pumpMessages(300);
    writes.clear();

    auto* mix = p.apvts.getParameter("mix");
    mix->setValueNotifyingHost(0.25f);
    EXPECT_TRUE(pumpUntil([this] { return ! writes.empty(); }, 2000)) << "parameter move not written";

    HalcyraProcessor other;
    other.setNotes("U|from a file");
    juce::MemoryBlock blob;
    other.getStateInformation(blob);
    pumpMessages(1200);
    writes.clear();
    p.setStateInformation(blob.getData(), (int) blob.getSize());
    ASSERT_TRUE(pumpUntil([this] { return ! writes.empty(); }, 2000)) << "loaded state not written";
    EXPECT_EQ(writes.back().notes, "U|from a file");

    // The loaded tree is the one watched from now on.
    pumpMessages(1200);
    writes.clear();
    p.setNotes("U|after the load");
    ASSERT_TRUE(pumpUntil([this] { return ! writes.empty(); }, 2000)) << "change to the loaded tree not written";
    EXPECT_EQ(writes.back().notes, "U|after the load");
}

TEST_F(HalcyraAutosaveWrites, AFailedWriteIsTriedAgainWithoutAnotherChange)
{
    pumpMessages(300);
    writes.clear();

    failNext = true;
    p.setNotes("U|try again");
    EXPECT_TRUE(pumpUntil([this] { return writes.size() >= 2; }, 3500));
    pumpMessages(1500);
    EXPECT_EQ(writes.size(), 2u) << "kept writing after a success";
}
