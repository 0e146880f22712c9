#pragma once

#include "engine/BasseEngine.h"
#include "vantor/Parameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <utility>
#include <memory>
#include <vector>

class TorvakAutosave;

class TorvakProcessor : public juce::AudioProcessor
{
public:
    using Preset = vantor::Preset;

    static constexpr int kNumParameters = 43;

    TorvakProcessor();
    ~TorvakProcessor() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();
    static const std::vector<Preset>& factoryPresets();
    void applyPreset(int index);

    // The player's own presets: files in the per-user folder (vantor/UserPresets.h), listed
    // under the factory ones. Saving keeps the sound as it is now under a name that is not a
    // factory preset's, replacing the player's preset of that name.
    vantor::UserPresets userPresets() const { return vantor::UserPresets(getName()); }
    juce::Result saveUserPreset(const juce::String& name) { return vantor::saveUserPreset(*this, factoryPresets(), name); }
    juce::Result renameUserPreset(const juce::String& from, const juce::String& to)
    {
        return vantor::renameUserPreset(*this, factoryPresets(), from, to);
    }
    juce::Result deleteUserPreset(const juce::String& name) { return userPresets().remove(name); }
    // False when no readable preset of the player's has that name.
    bool applyUserPreset(const juce::String& name) { return vantor::applyUserPreset(*this, name); }

    const juce::String getName() const override { return "Torvak"; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return "Dod Ovod"; }
    void changeProgramName(int, const juce::String&) override {}

    bool isBusesLayoutSupported(const BusesLayout& layout) const override;
    void prepareToPlay(double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using AudioProcessor::processBlock;

    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;

    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;

    // The record the next block would hand the engine (without the host's transport).
    BasseParams readParams() const noexcept;

    // Which cabinet the guitar rig plays through, as the last prepare left it. Written on
    // the host's set-up thread, read by the editor on the message thread; the audio thread
    // never touches it.
    struct CabStatus
    {
        bool prepared = false;  // false until the first prepareToPlay
        bool fileFound = false; // a cab.wav was in the IR folder
        bool inUse = false;     // ... and the engine built its response from it
        juce::File file = BasseEngine::userCabIrFile();
        int lengthSamples = 0; // taps of the response in use, at the prepared rate
        double lengthMs = 0.0;
        juce::String refusal; // why a cab.wav that was there is not used
    };
    CabStatus getCabStatus() const;

    juce::AudioProcessorValueTreeState apvts;

private:
    BasseEngine engine;
    std::array<std::atomic<float>*, kNumParameters> rawValues {};
    // Only in the standalone program: writes the state to the shell's settings file soon
    // after a change, so a kill loses next to nothing.
    std::unique_ptr<TorvakAutosave> autosave;
    mutable juce::SpinLock cabStatusLock;
    CabStatus cabStatus;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TorvakProcessor)
};
