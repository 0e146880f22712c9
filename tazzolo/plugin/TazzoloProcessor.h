#pragma once
#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/CaptureRing.h"
#include "plugin/TazzoloIds.h"

#include <atomic>
#include <memory>

class TazzoloAutosave;
class TazzoloHostNotice;

// Tazzolo's processor: a pass-through with a gain trim, a level meter feed, a capture ring
// for the tuner and a chime voice, plus the session tree and its one-second clock.
//
// Threads: the tree, the clock and every mutating operation below belong to the message
// thread. The audio thread only reads trimGain and pendingNote and writes hostPlaying, the
// four levels and the capture ring.
class TazzoloProcessor : public juce::AudioProcessor,
                         public juce::Timer,
                         public juce::ChangeBroadcaster
{
public:
    TazzoloProcessor();
    ~TazzoloProcessor() override;

    //==============================================================================
    // Session tree.
    void ensureDefaults();
    juce::ValueTree getOrMake(const juce::Identifier& type);

    // Trim in dB to linear gain; at or below -100 dB the output is silenced outright.
    static float trimToGain(double dB) noexcept;
    // What the trim control does on every change: stores "trim", the gain, and notifies.
    void setTrim(double dB);

    //==============================================================================
    // Session clock and counters.
    void timerCallback() override;
    // One clock tick with an explicit reading of the millisecond counter.
    void tick(double nowMs);

    void startPause();
    void resetPomodoro();
    void setWorkLen(int minutes);
    void setBreakLen(int minutes);
    void addCoffee(int delta);
    void addTea(int delta);

    // Whether "follow transport" can do anything here: a host has a transport, the
    // standalone program has none (its play head never plays).
    bool hasTransport() const noexcept { return wrapperType != wrapperType_Standalone; }

    //==============================================================================
    // The session as it was before the standalone program's "Reset to default state", kept
    // so the window can offer to bring it back; invalid when there is none to offer.
    juce::ValueTree sessionBeforeReset;
    // Replaces the session by a copy of this tree, as a loaded state would.
    void restoreSession(const juce::ValueTree& session);

    // The host is told about session changes through this (tests reach it to drive its clock).
    TazzoloHostNotice* getHostNotice() const noexcept { return hostNotice.get(); }

    // Asks the audio thread to strike the chime at this MIDI note at its next block.
    void requestChime(int note) noexcept { pendingNote.exchange(note); }

    //==============================================================================
    // Tuner feed (message thread): the oldest captured samples, in time order.
    int readTuner(float* dest, int count) noexcept { return tunerRing.read(dest, count); }

    //==============================================================================
    const juce::String getName() const override { return "Tazzolo"; }
    void prepareToPlay(double rate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    bool isBusesLayoutSupported(const BusesLayout&) const override { return true; }
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using AudioProcessor::processBlock;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return "Tazzolo"; }
    void changeProgramName(int, const juce::String&) override {}

    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;

    //==============================================================================
    // Levels of the last block after the trim (audio thread writes, editor reads).
    std::atomic<float> peakL { 0.0f }, peakR { 0.0f };
    std::atomic<float> rmsL { 0.0f }, rmsR { 0.0f };

    juce::ValueTree state { taz::kState };

    // Last focus/break transition the editor has not taken yet (taz::PhaseEvent).
    int phaseEvent = taz::kNoEvent;
    // Chime the audio thread must start, or -1.
    std::atomic<int> pendingNote { -1 };

    // Chime voice: audio thread only once playback runs.
    double sampleRate = 44100.0;
    double chimePhase = 0.0;
    double chimeFreq = 440.0;
    float chimeAmp = 0.0f;

    std::atomic<float> trimGain { 1.0f };
    std::atomic<bool> hostPlaying { false };

    // Mono capture for the tuner, 16384 slots.
    taz::CaptureRing tunerRing { taz::CaptureRing::kDefaultSize };

    double lastTickMs = 0.0;
    // The transport state the focus timer last followed (message thread): following acts on
    // the transport starting and stopping, so the timer's own buttons keep working between.
    bool followedPlaying = false;

    // Above this many held samples the audio thread drops the oldest block's worth.
    static constexpr int kTunerHighWater = taz::CaptureRing::kDefaultSize * 3 / 4;

private:
    void renderChime(juce::AudioBuffer<float>& buffer, int numOutputs) noexcept;

    // Only in the standalone program: writes the session to the shell's settings file soon
    // after each change. Declared after state, so it stops watching before the tree goes.
    std::unique_ptr<TazzoloAutosave> autosave;
    // In a host: tells it that the session changed (TazzoloHostNotice.h).
    std::unique_ptr<TazzoloHostNotice> hostNotice;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TazzoloProcessor)
};
