#pragma once
// Halcyra's window: a fixed-size late-1990s instant-messenger conversation with a chat
// bot, mood faces, YEAR and FADE selectors, the MIX meter, a Preferences dialog with every
// control, and a hidden snake game.
//
// The window keeps no copy of the conversation, the scheme or the high score: it shows what
// the processor's state holds and follows every change of it (a loaded state included), and
// it adds to the conversation one line at a time, to the state as it stands.
#include "BotController.h"
#include "ChatLog.h"
#include "HalcyraLookAndFeel.h"
#include "MoodStrip.h"
#include "Preferences.h"
#include "vantor/PresetPrompt.h"
#include "vantor/UserPresets.h"
#include "SnakeGame.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class HalcyraProcessor;

namespace halcyra
{
// The year shown for a Slowed percentage and the FADE item nearest a Float percentage.
int yearForSlowed(double slowedPercent);
int fadeItemForFloat(double floatPercent);
// The log's colours in a scheme.
ChatColours chatColours(const Scheme& s);
} // namespace halcyra

class HalcyraEditor : public juce::AudioProcessorEditor,
                      private juce::Timer,
                      private juce::ValueTree::Listener,
                      private juce::AsyncUpdater
{
public:
    explicit HalcyraEditor(HalcyraProcessor& p);
    ~HalcyraEditor() override;

    void resized() override;
    void parentHierarchyChanged() override;
    void paint(juce::Graphics& g) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void timerCallback() override;

private:
    friend struct HalcyraEditorAccess;

    // Following the state.
    void valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeRedirected(juce::ValueTree& tree) override;
    void handleAsyncUpdate() override;
    void followState();
    void showConversation();
    void showScheme();

    // Changing it.
    void appendMessage(bool fromUser, const juce::String& text);
    void restartConversation(const juce::String& botLine);
    juce::String conversationText() const;
    void setParamPct(const char* id, float percent);
    void setParamNormalised(const char* id, float normalised);
    void applyMood(int face);
    void pickScheme(int index);

    void applyScheme();
    void updateSelectors();
    void setTyping(bool isTyping);

    juce::PopupMenu buildFileMenu();
    juce::PopupMenu buildEditMenu();
    juce::PopupMenu buildInsertMenu();
    juce::PopupMenu buildPeopleMenu();
    // The factory presets and the player's own (PresetMenu.cpp), the one the sound is ticked.
    juce::PopupMenu buildPresetMenu();
    bool presetChosen(int id);
    void openPrompt(const juce::String& title, const juce::String& message, const juce::String& okText,
                    const juce::String& initial, bool withText, vantor::PresetPrompt::Action action);
    void fileMenuChosen(int id);
    void editMenuChosen(int id);
    void insertMenuChosen(int id);
    void peopleMenuChosen(int id);
    void showMenu(juce::PopupMenu menu, int labelIndex, void (HalcyraEditor::*chosen)(int));
    void openFileMenu();
    void openEditMenu();
    void openInsertMenu();
    void openPeopleMenu();

    void sendMessage();
    void launchSnake();
    void openPreferences();

    void drawRunningMan(juce::Graphics& g, juce::Rectangle<float> r);
    void drawBottomBar(juce::Graphics& g);

    HalcyraProcessor& processor;
    // This handle itself (not a copy), so a loaded state that replaces the tree is heard.
    juce::ValueTree& state;

    Win95LAF win95;
    UvMixLAF uvMix;

    BotController bot;

    ChatLog log;
    TypingIndicator typingIndicator;
    juce::TextEditor input;
    juce::Slider mix;
    juce::ComboBox year;
    juce::ComboBox fade;
    juce::TextButton send { "Send" };
    MoodSelector moods;
    PreferencesButton prefsButton;
    SnakeLauncher launcher;
    SnakeGame snake;
    PreferencesDialog prefs;
    std::vector<vantor::UserPresetFile> userFiles; // the preset folder as the menu last read it
    std::unique_ptr<vantor::PresetPrompt> prompt;  // the open save, rename or delete dialog
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> mixAttachment;

    juce::String handle { "you" };
    int scheme = 1;
    juce::Colour textColour, textSoftColour, paneColour, glassColour;
    int tick = 0;

    juce::Rectangle<int> titleBar, menuBar, chatArea, controlsStrip, inputArea, bottomBar;
    std::array<juce::Rectangle<float>, 4> menuRects;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(HalcyraEditor)
};
