#pragma once
// Tells the host that the session changed, so it marks the project as modified and asks
// before closing it: the session is not made of parameters, so without this no host would
// know that notes, lists, counts or the timer changed.
//
// Edits (anything but the clock and loading) are told at once, on the message thread, and
// then at most once every kEditGapMs while they go on: typing sends one notice, not one a
// key. The clock's own moves (the time on the track, the countdown, round ends) are worth
// saving too, but not worth a notice a second: they are told only once kClockGapMs have
// passed since the last notice or the last state the host gave, so a project left open for
// a while is marked modified once its time on the track has grown by a minute. Message
// thread only.
#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <functional>

class TazzoloHostNotice : private juce::ValueTree::Listener, private juce::Timer
{
public:
    static constexpr juce::uint32 kEditGapMs = 500;
    static constexpr juce::uint32 kClockGapMs = 60000;

    using Clock = std::function<juce::uint32()>;

    // Watches this handle itself, so a loaded tree that replaces it stays watched.
    TazzoloHostNotice(juce::ValueTree& stateToWatch, std::function<void()> notifyHost,
                      Clock clockToUse = [] { return juce::Time::getMillisecondCounter(); })
        : watched(stateToWatch), notify(std::move(notifyHost)), now(std::move(clockToUse)), baselineMs(now())
    {
        watched.addListener(this);
    }

    ~TazzoloHostNotice() override
    {
        stopTimer();
        watched.removeListener(this);
    }

    // Scopes: while a ClockTick lives, changes are the clock's; while a Quiet lives (a state
    // given by the host being loaded and completed), they are nobody's, and the clock
    // counts from its end.
    class ClockTick
    {
    public:
        explicit ClockTick(TazzoloHostNotice* n) : notice(n) { if (notice != nullptr) ++notice->clockDepth; }
        ~ClockTick() { if (notice != nullptr) --notice->clockDepth; }
        ClockTick(const ClockTick&) = delete;
        ClockTick& operator=(const ClockTick&) = delete;

    private:
        TazzoloHostNotice* notice;
    };

    class Quiet
    {
    public:
        explicit Quiet(TazzoloHostNotice* n) : notice(n) { if (notice != nullptr) ++notice->quietDepth; }
        ~Quiet()
        {
            if (notice != nullptr && --notice->quietDepth == 0)
                notice->baselineMs = notice->now();
        }
        Quiet(const Quiet&) = delete;
        Quiet& operator=(const Quiet&) = delete;

    private:
        TazzoloHostNotice* notice;
    };

    // Sends a notice that is due now (tests drive the clock themselves).
    void deliverDue() { timerCallback(); }
    bool isPending() const noexcept { return pending; }

private:
    void changed()
    {
        if (quietDepth > 0)
            return;
        const auto t = now();
        if (clockDepth > 0 && t - baselineMs < kClockGapMs) // wrap-safe
            return;
        if (! pending)
        {
            pending = true;
            const auto since = t - lastSentMs;
            startTimer(sentAny && since < kEditGapMs ? (int) (kEditGapMs - since) : 1);
        }
    }

    void timerCallback() override
    {
        stopTimer();
        if (! pending)
            return;
        const auto t = now();
        if (sentAny && t - lastSentMs < kEditGapMs)
        {
            startTimer((int) (kEditGapMs - (t - lastSentMs)));
            return;
        }
        pending = false;
        sentAny = true;
        lastSentMs = baselineMs = t;
        notify();
    }

    void valueTreePropertyChanged(juce::ValueTree&, const juce::Identifier&) override { changed(); }
    void valueTreeChildAdded(juce::ValueTree&, juce::ValueTree&) override { changed(); }
    void valueTreeChildRemoved(juce::ValueTree&, juce::ValueTree&, int) override { changed(); }
    void valueTreeChildOrderChanged(juce::ValueTree&, int, int) override { changed(); }
    void valueTreeRedirected(juce::ValueTree&) override { changed(); }

    juce::ValueTree& watched;
    std::function<void()> notify;
    Clock now;
    juce::uint32 baselineMs, lastSentMs = 0;
    bool pending = false, sentAny = false;
    int clockDepth = 0, quietDepth = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TazzoloHostNotice)
};
