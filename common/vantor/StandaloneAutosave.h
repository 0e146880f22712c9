#pragma once
// Keeps a standalone program's work through a crash or a kill. The shell writes its
// settings file (where it keeps the processor's state) only on a clean exit, so this
// watches the state tree and has the shell save and write the file soon after a change.
//
// An edit is written kQuietMs after the last one and never later than kMaxDelayMs after
// the first one not yet written, so a long knob drag or typing is still saved every
// second. Properties named as the clock's (changed inside a ClockTick, such as a session
// clock moved once a second) are written only every kClockMs: a kill loses at most that
// much of the clock, and the file is not rewritten every second for as long as the program
// is open. Message thread only.
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <limits>
#include <utility>

namespace vantor
{
class StandaloneAutosave : private juce::ValueTree::Listener, private juce::Timer
{
public:
    // Writes the state; false when it could not, so it is tried again later.
    using Writer = std::function<bool()>;

    static constexpr juce::uint32 kQuietMs = 250;
    static constexpr juce::uint32 kMaxDelayMs = 1000;
    static constexpr juce::uint32 kClockMs = 10000;
    static constexpr int kRetryMs = 1000;

    // While one lives, changes of the clock's properties on the root are the clock's own.
    class ClockTick
    {
    public:
        explicit ClockTick(StandaloneAutosave* a) : autosave(a)
        {
            if (autosave != nullptr)
                autosave->inClockTick = true;
        }
        ~ClockTick()
        {
            if (autosave != nullptr)
                autosave->inClockTick = false;
        }
        ClockTick(const ClockTick&) = delete;
        ClockTick& operator=(const ClockTick&) = delete;

    private:
        StandaloneAutosave* autosave;
    };

    // Watches this handle itself (not a copy), so a loaded state that replaces the tree
    // stays watched.
    StandaloneAutosave(juce::ValueTree& stateToWatch, Writer writerToUse,
                       std::initializer_list<juce::Identifier> clockPropertiesOnRoot = {})
        : watched(stateToWatch), writer(std::move(writerToUse)), clockProperties(clockPropertiesOnRoot)
    {
        watched.addListener(this);
    }

    ~StandaloneAutosave() override
    {
        // Nothing is written here: the processor is being torn down, and a clean exit has
        // the shell save on its own.
        stopTimer();
        watched.removeListener(this);
    }

    // The shell's own save of this processor's state into its settings, then the settings
    // file written at once (to a temporary file renamed over the old one, so a kill during
    // the write leaves the previous file whole).
    static bool writeShellSettings(const juce::AudioProcessor& processor)
    {
        auto* holder = juce::StandalonePluginHolder::getInstance();
        if (holder == nullptr || holder->processor.get() != &processor)
            return false;
        holder->savePluginState();
        if (auto* file = dynamic_cast<juce::PropertiesFile*>(holder->settings.get()))
            return file->saveIfNeeded();
        return true; // no settings file to write
    }

private:
    static constexpr juce::uint32 kNone = std::numeric_limits<juce::uint32>::max();

    // The timer is not restarted on every change: the framework's timer thread counts down
    // only when it wakes, so restarting a running timer may not postpone it. It is started
    // early enough, and the callback works out whether anything is due yet.
    void edited()
    {
        lastEditMs = juce::Time::getMillisecondCounter();
        if (! editPending)
        {
            editPending = true;
            firstEditMs = lastEditMs;
            startTimer((int) kQuietMs);
        }
    }

    void clockMoved()
    {
        if (clockPending)
            return;
        clockPending = true;
        firstClockMs = juce::Time::getMillisecondCounter();
        if (! editPending) // otherwise the edit's write, soon, takes the clock along
            startTimer((int) kClockMs);
    }

    juce::uint32 msUntilDue(juce::uint32 now) const
    {
        auto wait = kNone;
        if (editPending)
        {
            const auto sinceLast = now - lastEditMs, sinceFirst = now - firstEditMs; // wrap-safe
            wait = sinceLast >= kQuietMs || sinceFirst >= kMaxDelayMs
                       ? 0
                       : std::min(kQuietMs - sinceLast, kMaxDelayMs - sinceFirst);
        }
        if (clockPending)
        {
            const auto since = now - firstClockMs;
            wait = std::min(wait, since >= kClockMs ? 0 : kClockMs - since);
        }
        return wait;
    }

    void timerCallback() override
    {
        const auto now = juce::Time::getMillisecondCounter();
        const auto wait = msUntilDue(now);
        if (wait == kNone)
        {
            stopTimer();
            return;
        }
        if (wait > 0)
        {
            startTimer((int) wait);
            return;
        }

        stopTimer();
        editPending = clockPending = false;
        if (! writer())
        {
            // Kept pending, so the next try needs no further change.
            editPending = true;
            firstEditMs = lastEditMs = now;
            startTimer(kRetryMs);
        }
    }

    void valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& id) override
    {
        if (inClockTick && tree == watched && clockProperties.contains(id))
            clockMoved();
        else
            edited();
    }
    void valueTreeChildAdded(juce::ValueTree&, juce::ValueTree&) override { edited(); }
    void valueTreeChildRemoved(juce::ValueTree&, juce::ValueTree&, int) override { edited(); }
    void valueTreeChildOrderChanged(juce::ValueTree&, int, int) override { edited(); }
    void valueTreeRedirected(juce::ValueTree&) override { edited(); }

    juce::ValueTree& watched;
    Writer writer;
    const juce::Array<juce::Identifier> clockProperties;
    bool inClockTick = false;
    bool editPending = false, clockPending = false;
    juce::uint32 firstEditMs = 0, lastEditMs = 0, firstClockMs = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(StandaloneAutosave)
};
} // namespace vantor
