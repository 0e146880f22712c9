#pragma once

#include "engine/HalcyraEngine.h"
#include "vantor/Parameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>
#include <utility>
#include <vector>

class HalcyraAutosave;

class HalcyraProcessor : public juce::AudioProcessor
{
public:
    using Preset = vantor::Preset;

    static constexpr int kNumParameters = 23;

    HalcyraProcessor();
    ~HalcyraProcessor() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();
    static const std::vector<Preset>& factoryPresets();
    // Message thread: every parameter back to its default, then the preset's values.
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

    // The name the chat window shows for the user.
    juce::String userHandle() const;
    // Stores the conversation ("U|..." and "S|..." lines joined with "\n") in the state.
    void setNotes(const juce::String& text);
    // Adds one line to the stored conversation, as it stands in the state now, keeping the
    // newest lines (editor/Conversation.h).
    void appendNote(const juce::String& line);

    const juce::String getName() const override { return "Halcyra"; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override { return 14.0; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return "Halcyra"; }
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

    void updateTrackProperties(const TrackProperties& properties) override;

    // The record the next block hands the engine.
    HalcyraParams readParams() const noexcept;

    // Parameters (IDs as in the layout) plus the "notes", "scheme" and "snakeHi" properties.
    juce::AudioProcessorValueTreeState apvts;

private:
    HalcyraEngine engine { 48000.0, 2 };
    std::array<std::atomic<float>*, kNumParameters> rawValues {};

    // Hosts may report track properties from any thread; the editor reads the name.
    mutable juce::SpinLock trackNameLock;
    juce::String trackName;

    // Only in the standalone program: writes the state to the shell's settings file soon
    // after each change. Declared after apvts, so it stops watching before the tree goes.
    std::unique_ptr<HalcyraAutosave> autosave;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(HalcyraProcessor)
};
