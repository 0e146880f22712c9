// Telling the host that the session changed: every kind of edit is told, typing is told
// once and not once a key, the clock alone only once it has moved a minute, and a state
// the host itself loads is never told back.
#include <gtest/gtest.h>

#include "plugin/TazzoloHostNotice.h"
#include "plugin/TazzoloProcessor.h"
#include "vantor_test/MessagePump.h"

namespace
{
// A notice on a tree of its own, with the time in the test's hands.
struct Noticed
{
    juce::ValueTree tree { taz::kState };
    juce::uint32 now = 1000;
    int sent = 0;
    TazzoloHostNotice notice { tree, [this] { ++sent; }, [this] { return now; } };

    void edit(int value) { tree.setProperty(taz::pCoffee, value, nullptr); }
    void at(juce::uint32 t)
    {
        now = t;
        notice.deliverDue();
    }
};

// What a host hears from the processor.
struct HostEar : juce::AudioProcessorListener
{
    int notices = 0;
    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails& d) override { notices += d.nonParameterStateChanged; }
};
} // namespace

TEST(TazzoloHostNotice, EditsAreToldAtOnceThenAtMostTwiceASecond)
{
    Noticed n;
    n.edit(1);
    EXPECT_TRUE(n.notice.isPending());
    n.at(1001);
    EXPECT_EQ(n.sent, 1);

    // Typing: 39 keys in just under two seconds make three notices more, and the one still
    // due carries the last key.
    for (int key = 0; key < 39; ++key)
    {
        n.now = 1100 + (juce::uint32) key * 50;
        n.edit(2 + key);
        n.at(n.now);
    }
    EXPECT_EQ(n.sent, 4);
    EXPECT_TRUE(n.notice.isPending());
    n.at(3000 + TazzoloHostNotice::kEditGapMs);
    EXPECT_EQ(n.sent, 5);
    EXPECT_FALSE(n.notice.isPending());
}

TEST(TazzoloHostNotice, TheClockAloneIsToldOnceAMinuteAndLoadsAreNeverTold)
{
    Noticed n;
    const auto clockMoves = [&n](juce::uint32 t) {
        n.now = t;
        const TazzoloHostNotice::ClockTick tick(&n.notice);
        n.tree.setProperty(taz::pWorked, (double) t / 1000.0, nullptr);
    };
    for (juce::uint32 t = 2000; t < 1000 + TazzoloHostNotice::kClockGapMs; t += 1000)
    {
        clockMoves(t);
        n.at(t);
    }
    EXPECT_EQ(n.sent, 0); // a project left open for under a minute is not modified
    clockMoves(1000 + TazzoloHostNotice::kClockGapMs);
    n.at(n.now);
    EXPECT_EQ(n.sent, 1);
    clockMoves(n.now + 1000);
    n.at(n.now);
    EXPECT_EQ(n.sent, 1);

    // A state loaded by the host is no change, and the clock counts its minute from then.
    {
        const TazzoloHostNotice::Quiet loading(&n.notice);
        n.tree.setProperty(taz::pNotes, "loaded", nullptr);
        n.tree.appendChild(juce::ValueTree(taz::tTodos), nullptr);
    }
    EXPECT_FALSE(n.notice.isPending());
    clockMoves(n.now + TazzoloHostNotice::kClockGapMs - 1);
    n.at(n.now);
    EXPECT_EQ(n.sent, 1);
}

TEST(TazzoloHostNotice, EveryKindOfSessionEditReachesTheHostAndALoadDoesNot)
{
    const std::pair<const char*, std::function<void(TazzoloProcessor&)>> edits[] = {
        { "note typed", [](TazzoloProcessor& p) { p.state.setProperty(taz::pNotes, "bass too loud", nullptr); } },
        { "to-do added", [](TazzoloProcessor& p) { p.getOrMake(taz::tTodos).appendChild(juce::ValueTree(taz::tItem), nullptr); } },
        { "card added", [](TazzoloProcessor& p) { p.getOrMake(taz::tKanban).getChild(0).appendChild(juce::ValueTree(taz::tCard), nullptr); } },
        { "coffee counted", [](TazzoloProcessor& p) { p.addCoffee(1); } },
        { "timer started", [](TazzoloProcessor& p) { p.startPause(); } },
        { "focus length", [](TazzoloProcessor& p) { p.setWorkLen(30); } },
        { "trim", [](TazzoloProcessor& p) { p.setTrim(-3.0); } },
    };
    for (const auto& [what, edit] : edits)
    {
        SCOPED_TRACE(what);
        TazzoloProcessor p;
        p.stopTimer();
        HostEar host;
        p.addListener(&host);
        edit(p);
        EXPECT_TRUE(vantor::test::pumpUntil([&] { return host.notices > 0; }, 3000));
        EXPECT_EQ(host.notices, 1);

        // The state the host then saves and loads back is not told back to it.
        juce::MemoryBlock blob;
        p.getStateInformation(blob);
        p.setStateInformation(blob.getData(), (int) blob.getSize());
        vantor::test::pumpMessages(50);
        EXPECT_FALSE(p.getHostNotice()->isPending());
        EXPECT_EQ(host.notices, 1);
        p.removeListener(&host);
    }
}
