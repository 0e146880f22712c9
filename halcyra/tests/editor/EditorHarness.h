#pragma once
// Shared pieces of the chat window tests: a processor with its editor in a real window,
// scripted randomness and delays, synthetic mouse events, and access to the editor's internals.
#include "editor/HalcyraEditor.h"
#include "plugin/HalcyraProcessor.h"

#include "vantor_test/GuiTest.h"
#include "vantor_test/MouseEvents.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <deque>
#include <memory>

struct HalcyraEditorAccess
{
    using E = HalcyraEditor;
    static ChatLog& log(E& e) { return e.log; }
    static juce::TextEditor& input(E& e) { return e.input; }
    static juce::ComboBox& year(E& e) { return e.year; }
    static juce::ComboBox& fade(E& e) { return e.fade; }
    static juce::Slider& mix(E& e) { return e.mix; }
    static juce::TextButton& send(E& e) { return e.send; }
    static MoodSelector& moods(E& e) { return e.moods; }
    static SnakeLauncher& launcher(E& e) { return e.launcher; }
    static PreferencesButton& prefsButton(E& e) { return e.prefsButton; }
    static PreferencesDialog& prefs(E& e) { return e.prefs; }
    static SnakeGame& snake(E& e) { return e.snake; }
    static TypingIndicator& typingIndicator(E& e) { return e.typingIndicator; }
    static Win95LAF& win95(E& e) { return e.win95; }
    static juce::String handle(E& e) { return e.handle; }
    static bool typing(E& e) { return e.bot.isTyping(); }
    static int scheme(E& e) { return e.scheme; }
    static juce::Rectangle<float> menuRect(E& e, int i) { return e.menuRects[(size_t) i]; }
    static juce::Rectangle<int> chatArea(E& e) { return e.chatArea; }
    static juce::Rectangle<int> bottomBar(E& e) { return e.bottomBar; }

    static void setRandom(E& e, BotController::RandomInt r) { e.bot.randomInt = std::move(r); }
    static void setScheduler(E& e, BotController::Scheduler s) { e.bot.schedule = std::move(s); }

    static void tick(E& e) { e.timerCallback(); }
    static void send(E& e, const juce::String& text)
    {
        e.input.setText(text, false);
        e.sendMessage();
    }
    // Return pressed on what the input holds.
    static void pressReturn(E& e) { e.sendMessage(); }
    static void fileMenu(E& e, int id) { e.fileMenuChosen(id); }
    static void editMenu(E& e, int id) { e.editMenuChosen(id); }
    static void insertMenu(E& e, int id) { e.insertMenuChosen(id); }
    static void peopleMenu(E& e, int id) { e.peopleMenuChosen(id); }
    static juce::PopupMenu fileMenuItems(E& e) { return e.buildFileMenu(); }
    static juce::PopupMenu editMenuItems(E& e) { return e.buildEditMenu(); }
    static juce::PopupMenu insertMenuItems(E& e) { return e.buildInsertMenu(); }
    static juce::PopupMenu peopleMenuItems(E& e) { return e.buildPeopleMenu(); }
    static void applyMood(E& e, int face) { e.applyMood(face); }
    static void launchSnake(E& e) { e.launchSnake(); }
};

namespace halcyratest
{
using vantor::test::pumpMessages;
using vantor::test::pumpUntil;

// Delayed bot lines held back until the test releases them.
struct HeldTasks
{
    struct Task
    {
        int delayMs;
        std::function<void()> run;
    };
    std::deque<Task> tasks;

    BotController::Scheduler scheduler()
    {
        return [this](int delayMs, std::function<void()> task) { tasks.push_back({ delayMs, std::move(task) }); };
    }
    void runNext()
    {
        auto t = std::move(tasks.front());
        tasks.pop_front();
        t.run();
    }
    void runAll()
    {
        while (! tasks.empty())
            runNext();
    }
};

// A scripted source of "random" integers, falling back to 0 when the script runs out.
struct ScriptedRandom
{
    std::deque<int> values;
    std::vector<int> ranges; // the n of every draw, in order

    BotController::RandomInt source()
    {
        return [this](int n) {
            ranges.push_back(n);
            if (values.empty())
                return 0;
            const int v = values.front();
            values.pop_front();
            return v;
        };
    }
};

// A processor (optionally with a stored state) and its editor in a window on the desktop.
struct OpenEditor
{
    explicit OpenEditor(std::unique_ptr<HalcyraProcessor> existing = nullptr)
        : processor(existing ? std::move(existing) : std::make_unique<HalcyraProcessor>())
    {
        vantor::test::tolerateXErrors();
        editor.reset(static_cast<HalcyraEditor*>(processor->createEditor()));
        window = std::make_unique<juce::DocumentWindow>("Halcyra", juce::Colours::black, 0);
        window->setUsingNativeTitleBar(true);
        window->setContentNonOwned(editor.get(), true);
        window->setTopLeftPosition(40, 40);
        window->setVisible(true);
        // Without a window manager nothing gives the new window the input focus; pop-up
        // menus close at once in an application that has never been focused.
        if (auto* peer = window->getPeer())
            peer->grabFocus();
        pumpMessages(20);
    }

    ~OpenEditor() { close(); }

    void close()
    {
        if (window != nullptr)
        {
            window->clearContentComponent();
            window.reset();
        }
        editor.reset();
        pumpMessages(5);
    }

    HalcyraEditor& e() { return *editor; }
    juce::String notes() const { return processor->apvts.state.getProperty("notes").toString(); }
    float plain(const char* id) const { return processor->apvts.getRawParameterValue(id)->load(); }
    void setPlain(const char* id, float value)
    {
        auto* p = processor->apvts.getParameter(id);
        p->setValueNotifyingHost(p->convertTo0to1(value));
    }

    std::unique_ptr<HalcyraProcessor> processor;
    std::unique_ptr<HalcyraEditor> editor;
    std::unique_ptr<juce::DocumentWindow> window;
};

using vantor::test::mouseAt;
} // namespace halcyratest
