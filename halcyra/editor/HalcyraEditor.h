#pragma once
// Halcyra's window: a fixed-size late-1990s instant-messenger conversation with a chat
// bot, mood faces, YEAR and FADE selectors, the MIX meter and a hidden snake game.
#include "HalcyraLookAndFeel.h"
#include "SnakeGame.h"
#include "WebLauncher.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

class HalcyraProcessor;

namespace halcyra
{
// One styled stretch of a conversation line in the log.
struct ChatRun
{
    juce::String text;
    juce::Colour colour;
    bool bold = false;
};

// The label and the body of a stored line ("U|..." from the user, anything else from the bot).
std::array<ChatRun, 2> chatRuns(const juce::String& line, const juce::String& userHandle, juce::Colour textColour);

// The year shown for a Slowed percentage and the FADE item nearest a Float percentage.
int yearForSlowed(double slowedPercent);
int fadeItemForFloat(double floatPercent);
} // namespace halcyra

// The conversation view; a click on a promotion line opens the maker's store.
class ChatLog : public juce::TextEditor
{
public:
    void mouseUp(const juce::MouseEvent& e) override;
    // The whole log line that holds the character at the given index.
    juce::String lineAtIndex(int index) const;

    halcyra::UrlOpener openUrl = halcyra::openInDesktopBrowser;
};

// Six smiley faces; a click asks for a mood, the editor then marks it selected.
class MoodSelector : public juce::Component
{
public:
    void mouseDown(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    static void drawFace(juce::Graphics& g, juce::Rectangle<float> r, int face, bool selected);

    std::function<void(int)> onChange;
    int selected = 1;
};

// "typing..." drawn above the log's bottom-left corner, which the log keeps free of text.
class TypingIndicator : public juce::Component
{
public:
    TypingIndicator();
    void paint(juce::Graphics& g) override;

    int dots = 1;
};

class HalcyraEditor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    // Uniform integer in [0, n).
    using RandomInt = std::function<int(int)>;
    // Runs the task once, on the message thread, after the delay.
    using Scheduler = std::function<void(int delayMs, std::function<void()> task)>;

    explicit HalcyraEditor(HalcyraProcessor& p);
    ~HalcyraEditor() override;

    void resized() override;
    void parentHierarchyChanged() override;
    void paint(juce::Graphics& g) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void timerCallback() override;

private:
    friend struct HalcyraEditorAccess;

    void setParamPct(const char* id, float percent);
    void setParamNormalised(const char* id, float normalised);
    void applyMood(int face);
    void applyScheme();
    void appendMessage(bool fromUser, const juce::String& text, bool save);
    void appendToLog(const juce::String& line);
    void renderConversation();
    void storeNotes();
    void restartConversation(const juce::String& botLine);
    juce::String conversationText() const;
    void updateSelectors();
    void setTyping(bool isTyping);

    juce::PopupMenu buildFileMenu();
    juce::PopupMenu buildEditMenu();
    juce::PopupMenu buildInsertMenu();
    juce::PopupMenu buildPeopleMenu();
    void fileMenuChosen(int id);
    void editMenuChosen(int id);
    void insertMenuChosen(int id);
    void peopleMenuChosen(int id);
    void showMenu(juce::PopupMenu menu, int labelIndex, void (HalcyraEditor::*chosen)(int));
    void openFileMenu();
    void openEditMenu();
    void openInsertMenu();
    void openPeopleMenu();

    // The window's own delayed tasks (the bot's lines): they go with it, so nothing it
    // scheduled is left pending in the framework's timers when it closes.
    struct PendingTask;
    void scheduleOwned(int delayMs, std::function<void()> task);

    void botSay(const juce::String& text);
    void sendMessage();
    juce::String randomReply();
    void launchSnake();

    void drawRunningMan(juce::Graphics& g, juce::Rectangle<float> r);
    void drawBottomBar(juce::Graphics& g);

    HalcyraProcessor& processor;

    Win95LAF win95;
    UvMixLAF uvMix;

    RandomInt randomInt;
    Scheduler schedule;
    std::vector<std::unique_ptr<PendingTask>> pendingTasks;

    ChatLog log;
    TypingIndicator typingIndicator;
    juce::TextEditor input;
    juce::Slider mix;
    juce::ComboBox year;
    juce::ComboBox fade;
    juce::TextButton send { "Send" };
    MoodSelector moods;
    SnakeLauncher launcher;
    SnakeGame snake;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> mixAttachment;

    juce::String handle { "you" };
    juce::StringArray lines;
    int scheme = 1;
    juce::Colour textColour, textSoftColour, paneColour, glassColour;
    bool typing = false;
    int tick = 0;
    int sentCount = 0;
    int lastPromo = -1;

    juce::Rectangle<int> titleBar, menuBar, chatArea, controlsStrip, inputArea, bottomBar;
    std::array<juce::Rectangle<float>, 4> menuRects;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(HalcyraEditor)
};
