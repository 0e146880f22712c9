#pragma once
#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/CaptureRing.h"
#include "plugin/TazzoloIds.h"

#include <atomic>
#include <memory>

class TazzoloAutosave;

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

    // Above this many held samples the audio thread drops the oldest block's worth.
    static constexpr int kTunerHighWater = taz::CaptureRing::kDefaultSize * 3 / 4;

private:
    void renderChime(juce::AudioBuffer<float>& buffer, int numOutputs) noexcept;

    // Only in the standalone program: writes the session to the shell's settings file soon
    // after each change. Declared after state, so it stops watching before the tree goes.
    std::unique_ptr<TazzoloAutosave> autosave;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TazzoloProcessor)
};
