// The one-second session clock, the focus/break timer and the counters.
#include <gtest/gtest.h>

#include "vantor_test/MessagePump.h"
#include "plugin/TazzoloProcessor.h"

#include <cmath>
#include <functional>
#include <limits>

namespace
{
// A processor whose clock is driven by hand: the test says when each tick happens.
struct Clocked
{
    TazzoloProcessor p;
    double now = 1.0e6;

    Clocked()
    {
        p.stopTimer();
        p.lastTickMs = now;
    }

    void tick(double afterMs = 1000.0)
    {
        now += afterMs;
        p.tick(now);
    }
    void ticks(int count)
    {
        for (int i = 0; i < count; ++i)
            tick();
    }

    int get(const juce::Identifier& id) const { return (int) p.state[id]; }
    void set(const juce::Identifier& id, const juce::var& v) { p.state.setProperty(id, v, nullptr); }
    // What the audio thread would pick up at its next block.
    int takeNote() { return p.pendingNote.exchange(-1); }
    int takeEvent() { return std::exchange(p.phaseEvent, 0); }
};
} // namespace

TEST(TazzoloTimer, FocusRoundThenBreakThenFocusWithAndWithoutTheChime)
{
    struct Step
    {
        int ticks; // ticks run before the check
        int mode, left, pomos, event;
        int note; // with the chime on
    };
    const Step script[] = {
        { 0, 1, 1500, 0, 0, -1 },    // right after START
        { 1, 1, 1499, 0, 0, -1 },
        { 1498, 1, 1, 0, 0, -1 },    // the last second shows as 1
        { 1, 2, 300, 1, 1, 81 },     // focus ends: break at full length
        { 299, 2, 1, 1, 0, -1 },
        { 1, 1, 1500, 1, 2, 76 },    // break ends: pomos unchanged
        { 1500, 2, 300, 2, 1, 81 },  // and on, until paused
    };

    for (const bool chime : { true, false })
    {
        SCOPED_TRACE(chime ? "chime on" : "chime off");
        Clocked c;
        c.set(taz::pEnChime, chime);
        c.p.startPause();
        int tick = 0;
        for (const auto& s : script)
        {
            c.ticks(s.ticks);
            tick += s.ticks;
            SCOPED_TRACE("after tick " + std::to_string(tick));
            EXPECT_EQ(c.get(taz::pMode), s.mode);
            EXPECT_EQ(c.get(taz::pLeft), s.left);
            EXPECT_EQ(c.get(taz::pPomos), s.pomos);
            EXPECT_TRUE((bool) c.p.state[taz::pRunning]);
            EXPECT_EQ(c.takeEvent(), s.event);
            EXPECT_EQ(c.takeNote(), chime ? s.note : -1);
        }
        EXPECT_NEAR((double) c.p.state[taz::pWorked], tick, 1e-6);
    }
}

TEST(TazzoloTimer, StoredStatesTickAsTheyStand)
{
    struct Case
    {
        const char* name;
        int mode;
        bool running;
        int left;
        int mode1, left1, pomos1, event1;
    };
    const Case cases[] = {
        { "ready counts nothing", 0, false, 1500, 0, 1500, 0, 0 },
        { "ready but running counts nothing", 0, true, 1500, 0, 1500, 0, 0 },
        { "paused focus is frozen", 1, false, 77, 1, 77, 0, 0 },
        { "paused break is frozen", 2, false, 77, 2, 77, 0, 0 },
        { "negative left ends focus", 1, true, -5, 2, 300, 1, 1 },
        { "left of 1 ends break", 2, true, 1, 1, 1500, 0, 2 },
        { "left of 0 ends break", 2, true, 0, 1, 1500, 0, 2 },
        { "unknown mode ends into focus", 7, true, 1, 1, 1500, 0, 2 },
        { "unknown mode counts down", 7, true, 9, 7, 8, 0, 0 },
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.name);
        Clocked c;
        c.set(taz::pMode, k.mode);
        c.set(taz::pRunning, k.running);
        c.set(taz::pLeft, k.left);
        c.tick();
        EXPECT_EQ(c.get(taz::pMode), k.mode1);
        EXPECT_EQ(c.get(taz::pLeft), k.left1);
        EXPECT_EQ(c.get(taz::pPomos), k.pomos1);
        EXPECT_EQ(c.takeEvent(), k.event1);
        EXPECT_EQ((bool) c.p.state[taz::pRunning], k.running);
    }
}

TEST(TazzoloTimer, StartPauseAndResetKeepWhatTheyShould)
{
    Clocked c;
    c.p.startPause(); // ready -> focus running
    c.ticks(10);
    c.p.startPause(); // pause
    EXPECT_FALSE((bool) c.p.state[taz::pRunning]);
    EXPECT_EQ(c.get(taz::pLeft), 1490);
    c.ticks(3);
    EXPECT_EQ(c.get(taz::pLeft), 1490);

    c.set(taz::pMode, 2);
    c.set(taz::pLeft, 123);
    c.p.startPause(); // resume a break: neither mode nor left move
    EXPECT_TRUE((bool) c.p.state[taz::pRunning]);
    EXPECT_EQ(c.get(taz::pMode), 2);
    EXPECT_EQ(c.get(taz::pLeft), 123);

    c.set(taz::pPomos, 3);
    c.p.resetPomodoro(); // running continues from a full focus round
    EXPECT_EQ(c.get(taz::pMode), 1);
    EXPECT_EQ(c.get(taz::pLeft), 1500);
    EXPECT_EQ(c.get(taz::pPomos), 3);
    EXPECT_TRUE((bool) c.p.state[taz::pRunning]);
    c.tick();
    EXPECT_EQ(c.get(taz::pLeft), 1499);

    c.p.startPause();
    c.p.resetPomodoro(); // and a paused one stays paused
    EXPECT_FALSE((bool) c.p.state[taz::pRunning]);
    EXPECT_EQ(c.get(taz::pLeft), 1500);
}

TEST(TazzoloTimer, LengthButtonsClampTheirSequences)
{
    struct Case
    {
        const char* name;
        bool focus; // else break
        int step;   // minutes added per press, as the editor's buttons do
        std::vector<int> minutes; // after each press
    };
    const Case cases[] = {
        { "focus -", true, -5, { 20, 15, 10, 5, 1, 1 } },
        { "focus +", true, +5, { 30, 35, 40, 45, 50, 55, 60, 65, 70, 75, 80, 85, 90, 90 } },
        { "break -", false, -1, { 4, 3, 2, 1, 1 } },
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.name);
        Clocked c;
        const auto& id = k.focus ? taz::pWorkLen : taz::pBreakLen;
        for (int expected : k.minutes)
        {
            const int now = c.get(id) / 60;
            k.focus ? c.p.setWorkLen(now + k.step) : c.p.setBreakLen(now + k.step);
            EXPECT_EQ(c.get(id), expected * 60);
        }
    }

    Clocked up;
    up.p.setWorkLen(1);
    std::vector<int> seen;
    for (int i = 0; i < 19; ++i)
    {
        up.p.setWorkLen(up.get(taz::pWorkLen) / 60 + 5);
        seen.push_back(up.get(taz::pWorkLen) / 60);
    }
    const std::vector<int> expected { 6, 11, 16, 21, 26, 31, 36, 41, 46, 51, 56, 61, 66, 71, 76, 81, 86, 90, 90 };
    EXPECT_EQ(seen, expected);

    Clocked br;
    br.p.setBreakLen(58);
    for (int expectedMin : { 59, 60, 60 })
    {
        br.p.setBreakLen(br.get(taz::pBreakLen) / 60 + 1);
        EXPECT_EQ(br.get(taz::pBreakLen), expectedMin * 60);
    }
    br.p.setBreakLen(-40);
    EXPECT_EQ(br.get(taz::pBreakLen), 60);
}

TEST(TazzoloTimer, LengthChangesTouchLeftOnlyWhenThatPhaseWaits)
{
    struct Case
    {
        const char* name;
        int mode;
        bool running;
        bool focusSetter;
        int left; // expected after setting 10 minutes
    };
    const Case cases[] = {
        { "focus length, ready", 0, false, true, 600 },
        { "focus length, focus paused", 1, false, true, 600 },
        { "focus length, break paused", 2, false, true, 77 },
        { "focus length, focus running", 1, true, true, 77 },
        { "focus length, break running", 2, true, true, 77 },
        { "break length, break paused", 2, false, false, 600 },
        { "break length, focus paused", 1, false, false, 77 },
        { "break length, ready", 0, false, false, 77 },
        { "break length, break running", 2, true, false, 77 },
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.name);
        Clocked c;
        c.set(taz::pMode, k.mode);
        c.set(taz::pRunning, k.running);
        c.set(taz::pLeft, 77);
        k.focusSetter ? c.p.setWorkLen(10) : c.p.setBreakLen(10);
        EXPECT_EQ(c.get(taz::pLeft), k.left);
        EXPECT_EQ(c.get(k.focusSetter ? taz::pWorkLen : taz::pBreakLen), 600);
    }
}

TEST(TazzoloTimer, WorkedTimeUsesTheMeasuredGapWithinFiveSeconds)
{
    const std::pair<double, double> cases[] = {
        // gap since the last tick in ms, seconds added to "worked"
        { 1000.0, 1.0 },  { 1730.0, 1.73 },  { 5000.0, 5.0 }, { 5001.0, 0.0 },
        { 8000.0, 0.0 },  { -250.0, 0.0 },   { 0.0, 0.0 },
        { std::numeric_limits<double>::quiet_NaN(), 0.0 },
    };
    for (const auto& [gap, added] : cases)
    {
        SCOPED_TRACE(gap);
        Clocked c;
        c.set(taz::pWorked, 100.0);
        c.p.startPause();
        c.tick(gap);
        EXPECT_NEAR((double) c.p.state[taz::pWorked], 100.0 + added, 1e-9);
        // The countdown moves one second whatever the gap.
        EXPECT_EQ(c.get(taz::pLeft), 1499);
    }

    // A late tick is forgotten, and the next one measures from it, not from before.
    Clocked c;
    c.tick(8000.0);
    c.tick(1000.0);
    EXPECT_NEAR((double) c.p.state[taz::pWorked], 1.0, 1e-9);
}

TEST(TazzoloTimer, CoffeeAndTeaNeverGoBelowZero)
{
    struct Step
    {
        int delta, coffee, tea; // tea gets twice the delta
    };
    const Step steps[] = { { -3, 0, 0 }, { 1, 1, 2 }, { 2, 3, 6 }, { -1, 2, 4 }, { -10, 0, 0 } };
    Clocked c;
    for (const auto& s : steps)
    {
        SCOPED_TRACE(s.delta);
        c.p.addCoffee(s.delta);
        c.p.addTea(s.delta * 2);
        EXPECT_EQ(c.get(taz::pCoffee), s.coffee);
        EXPECT_EQ(c.get(taz::pTea), s.tea);
    }
}

// A stored session may hold any int: the counters and the countdown stop at its ends.
TEST(TazzoloTimer, CountsAndTheCountdownStopAtTheEndsOfTheirRange)
{
    constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
    Clocked focusEnds;
    focusEnds.set(taz::pMode, 1);
    focusEnds.set(taz::pRunning, true);
    focusEnds.set(taz::pLeft, 0);
    focusEnds.set(taz::pPomos, kMax);
    focusEnds.tick();
    EXPECT_EQ(focusEnds.get(taz::pPomos), kMax);
    EXPECT_EQ(focusEnds.get(taz::pMode), 2);

    Clocked breakEnds;
    breakEnds.set(taz::pMode, 2);
    breakEnds.set(taz::pRunning, true);
    breakEnds.set(taz::pLeft, kMin);
    breakEnds.tick();
    EXPECT_EQ(breakEnds.get(taz::pMode), 1);
    EXPECT_EQ(breakEnds.takeEvent(), 2);

    Clocked counts;
    counts.set(taz::pCoffee, kMax);
    counts.set(taz::pTea, kMax);
    counts.p.addCoffee(1);
    counts.p.addTea(kMax);
    EXPECT_EQ(counts.get(taz::pCoffee), kMax);
    EXPECT_EQ(counts.get(taz::pTea), kMax);
    counts.p.addCoffee(-1);
    EXPECT_EQ(counts.get(taz::pCoffee), kMax - 1);
}

TEST(TazzoloTimer, FollowingTheTransportStartsAndPausesTheTimer)
{
    Clocked c;
    c.set(taz::pFollow, true);

    c.tick(); // host not playing: nothing starts
    EXPECT_EQ(c.get(taz::pMode), 0);
    EXPECT_FALSE((bool) c.p.state[taz::pRunning]);

    c.p.hostPlaying = true; // host starts while ready: a focus round from full length
    c.tick();
    EXPECT_TRUE((bool) c.p.state[taz::pRunning]);
    EXPECT_EQ(c.get(taz::pMode), 1);
    EXPECT_EQ(c.get(taz::pLeft), 1499);
    c.ticks(4);
    EXPECT_EQ(c.get(taz::pLeft), 1495);

    c.p.hostPlaying = false; // host stops: paused, frozen
    c.ticks(3);
    EXPECT_FALSE((bool) c.p.state[taz::pRunning]);
    EXPECT_EQ(c.get(taz::pLeft), 1495);

    // START with the transport stopped (or with none at all, as in the standalone program)
    // runs the timer until the transport next starts or stops.
    c.p.startPause();
    c.ticks(2);
    EXPECT_TRUE((bool) c.p.state[taz::pRunning]);
    EXPECT_EQ(c.get(taz::pLeft), 1493);

    c.set(taz::pMode, 2);
    c.p.startPause(); // paused again by hand
    c.p.hostPlaying = true; // restarting in a break resumes the break
    c.tick();
    EXPECT_TRUE((bool) c.p.state[taz::pRunning]);
    EXPECT_EQ(c.get(taz::pMode), 2);
    EXPECT_EQ(c.get(taz::pLeft), 1492);

    c.p.startPause(); // PAUSE while the transport plays holds
    c.ticks(2);
    EXPECT_FALSE((bool) c.p.state[taz::pRunning]);
    EXPECT_EQ(c.get(taz::pLeft), 1492);

    c.set(taz::pFollow, false); // not following: the transport no longer matters
    c.p.startPause();
    c.p.hostPlaying = false;
    c.tick();
    EXPECT_TRUE((bool) c.p.state[taz::pRunning]);
    EXPECT_EQ(c.get(taz::pLeft), 1491);

    // Switching the follow on while the transport plays counts as the transport starting.
    c.p.startPause();
    c.p.hostPlaying = true;
    c.tick();
    EXPECT_FALSE((bool) c.p.state[taz::pRunning]);
    c.set(taz::pFollow, true);
    c.tick();
    EXPECT_TRUE((bool) c.p.state[taz::pRunning]);
}

TEST(TazzoloTimer, EveryOperationNotifiesTheEditor)
{
    struct Counter : juce::ChangeListener
    {
        int count = 0;
        void changeListenerCallback(juce::ChangeBroadcaster*) override { ++count; }
    };
    Clocked c;
    const std::pair<const char*, std::function<void()>> ops[] = {
        { "tick", [&] { c.tick(); } },
        { "startPause", [&] { c.p.startPause(); } },
        { "resetPomodoro", [&] { c.p.resetPomodoro(); } },
        { "setWorkLen", [&] { c.p.setWorkLen(90); } },
        { "setBreakLen", [&] { c.p.setBreakLen(1); } },
        { "addCoffee", [&] { c.p.addCoffee(-1); } },
        { "addTea", [&] { c.p.addTea(1); } },
        { "setTrim", [&] { c.p.setTrim(0.0); } },
    };
    Counter counter;
    c.p.addChangeListener(&counter);
    for (const auto& [name, op] : ops)
    {
        SCOPED_TRACE(name);
        counter.count = 0;
        op();
        c.p.dispatchPendingMessages();
        EXPECT_EQ(counter.count, 1);
    }
    c.p.removeChangeListener(&counter);
}

TEST(TazzoloTimer, TheClockRunsOnItsOwnOnTheMessageThread)
{
    TazzoloProcessor p; // no editor anywhere
    p.startPause();
    vantor::test::pumpMessages(2400);
    EXPECT_EQ((int) p.state[taz::pLeft], 1498);
    EXPECT_NEAR((double) p.state[taz::pWorked], 2.0, 0.3);
}
