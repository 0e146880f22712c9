#pragma once
// Keeps the standalone program's work through a crash or a kill. The shell writes its
// settings file (where it keeps the processor's state) only on a clean exit, so this
// watches the state tree and has the shell save and write the file soon after each change.
//
// Debounce: the write comes kQuietMs after the last change, and never later than
// kMaxDelayMs after the first change not yet written, so a long knob drag or a stream of
// chat lines is still saved every second. Parameter moves reach the tree through the
// parameter tree's own flush timer. Message thread only.
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <algorithm>
#include <functional>
#include <utility>

class HalcyraAutosave : private juce::ValueTree::Listener, private juce::Timer
{
public:
    // Writes the state; false when it could not, so it is tried again later.
    using Writer = std::function<bool()>;

    static constexpr juce::uint32 kQuietMs = 250;
    static constexpr juce::uint32 kMaxDelayMs = 1000;
    static constexpr int kRetryMs = 1000;

    // Watches this handle itself (not a copy), so a loaded state that replaces the tree
    // stays watched.
    HalcyraAutosave(juce::ValueTree& stateToWatch, Writer writerToUse)
        : watched(stateToWatch), writer(std::move(writerToUse))
    {
        watched.addListener(this);
    }

    ~HalcyraAutosave() override
    {
        // Nothing is written here: the processor is being torn down, and a clean exit has
        // the shell save on its own.
        stopTimer();
        watched.removeListener(this);
    }

    // The shell's own save of this processor's state into its settings, then the settings
    // file written at once (the file is written to a temporary file and renamed over the
    // old one, so a kill during the write leaves the previous file whole).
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
    // The timer is not restarted on each change: the framework's timer thread only counts
    // down when it wakes, so restarting a running timer with the same interval may not
    // postpone it. The callback works out instead whether the quiet period has passed.
    void changed()
    {
        lastChangeMs = juce::Time::getMillisecondCounter();
        if (! pending)
        {
            pending = true;
            firstChangeMs = lastChangeMs;
            startTimer((int) kQuietMs);
        }
    }

    void timerCallback() override
    {
        const auto now = juce::Time::getMillisecondCounter();
        const auto sinceLast = now - lastChangeMs, sinceFirst = now - firstChangeMs; // wrap-safe
        if (sinceLast < kQuietMs && sinceFirst < kMaxDelayMs)
        {
            startTimer((int) std::min(kQuietMs - sinceLast, kMaxDelayMs - sinceFirst));
            return;
        }

        stopTimer();
        pending = false;
        if (! writer())
        {
            // Kept pending, so the next try needs no further change.
            pending = true;
            firstChangeMs = lastChangeMs = now;
            startTimer(kRetryMs);
        }
    }

    void valueTreePropertyChanged(juce::ValueTree&, const juce::Identifier&) override { changed(); }
    void valueTreeChildAdded(juce::ValueTree&, juce::ValueTree&) override { changed(); }
    void valueTreeChildRemoved(juce::ValueTree&, juce::ValueTree&, int) override { changed(); }
    void valueTreeChildOrderChanged(juce::ValueTree&, int, int) override { changed(); }
    void valueTreeRedirected(juce::ValueTree&) override { changed(); }

    juce::ValueTree& watched;
    Writer writer;
    bool pending = false;
    juce::uint32 firstChangeMs = 0, lastChangeMs = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(HalcyraAutosave)
};
