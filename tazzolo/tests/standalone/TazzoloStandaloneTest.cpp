// The built standalone program, driven through its real window, killed with SIGKILL and
// started again: the to-do list, the notes, the view and the time on the track come back.
#include "editor/TazzoloEditor.h"
#include "plugin/TazzoloAutosave.h"
#include "plugin/TazzoloProcessor.h"

#include "vantor_test/Artefacts.h"
#include "vantor_test/StandaloneChecks.h"
#include "vantor_test/StandaloneProgram.h"
#include "vantor_test/Wav.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using namespace vantor::test;

// A session as the settings file holds it, loaded into a fresh processor.
struct Saved
{
    explicit Saved(const juce::MemoryBlock& blob)
    {
        p.stopTimer();
        p.setStateInformation(blob.getData(), (int) blob.getSize());
    }
    std::string todos() const
    {
        juce::StringArray texts;
        for (const auto& item : p.state.getChildWithName(taz::tTodos))
            texts.add(item[taz::pText].toString());
        return texts.joinIntoString(" / ").toStdString();
    }
    std::string notes() const { return p.state[taz::pNotes].toString().toStdString(); }
    double worked() const { return p.state[taz::pWorked]; }
    bool compact() const { return p.state[taz::pMin]; }
    TazzoloProcessor p;
};

// Where the program's controls are: a window laid out as the program's, in its two views.
struct Layout
{
    Layout()
    {
        reference.stopTimer();
        editor.stopTimer();
        compactSize = { editor.getWidth(), editor.getHeight() };
        expand = editor.minBtn.getBounds();
        editor.setMinimized(false);
        fullSize = { editor.getWidth(), editor.getHeight() };
        todoTab = editor.todoTab.getBounds();
        notesTab = editor.notesTab.getBounds();
        editor.setTab(taz::kTabTodo);
        todoInput = editor.todoInput.getBounds();
        todoAdd = editor.todoAddBtn.getBounds();
        editor.setTab(taz::kTabNotes);
        notes = editor.notesEditor.getBounds();
    }
    TazzoloProcessor reference;
    TazzoloEditor editor { reference };
    juce::Point<int> compactSize, fullSize;
    juce::Rectangle<int> expand, todoTab, notesTab, todoInput, todoAdd, notes;
};

constexpr int kStartMs = 20000;
// Edits are written within a second; this leaves room for a loaded machine.
constexpr int kSavedMs = 4000;

bool addTodo(const juce::String& window, const Layout& at, const juce::String& text)
{
    const auto frame = windowFrame(window);
    return clickAt(window, windowPointOf(frame, at.todoTab, at.fullSize))
           && clickAt(window, windowPointOf(frame, at.todoInput, at.fullSize)) && typeText(text)
           && clickAt(window, windowPointOf(frame, at.todoAdd, at.fullSize));
}
} // namespace

TEST(TazzoloStandalone, SessionSurvivesAKill)
{
    TempDir home;
    StandaloneProgram app(juce::File(TAZZOLO_STANDALONE_EXE), home.dir);
    const auto settings = app.settingsFile("Tazzolo");
    const Layout at;

    // First run: out of the compact view, a to-do and a note.
    ASSERT_TRUE(app.start());
    auto window = app.waitForWindow("Tazzolo", kStartMs);
    ASSERT_TRUE(window.isNotEmpty()) << "no window";
    const auto compactFrame = windowFrame(window);
    ASSERT_TRUE(clickAt(window, windowPointOf(compactFrame, at.expand, at.compactSize)));
    ASSERT_TRUE(waitForFrame(
        window, [&](juce::Rectangle<int> f) { return f.getHeight() >= compactFrame.getHeight() + 100; }, 5000))
        << "the full view did not open";
    ASSERT_TRUE(addTodo(window, at, "kept through a kill"));
    auto frame = windowFrame(window);
    ASSERT_TRUE(clickAt(window, windowPointOf(frame, at.notesTab, at.fullSize)));
    ASSERT_TRUE(clickAt(window, windowPointOf(frame, at.notes, at.fullSize)));
    ASSERT_TRUE(typeText("notes survive too"));

    juce::MemoryBlock blob;
    EXPECT_TRUE(waitForSavedState(
        settings,
        [](const juce::MemoryBlock& b) {
            Saved s(b);
            return s.todos() == "kept through a kill" && s.notes() == "notes survive too" && ! s.compact();
        },
        kSavedMs, blob))
        << "saved to-dos: " << Saved(blob).todos() << ", notes: " << Saved(blob).notes();

    // Then only the clock runs: it is written now and then, not on every tick.
    const double editedWorked = Saved(blob).worked();
    double lastWorked = editedWorked;
    int clockWrites = 0;
    const bool clockSaved = waitForSavedState(
        settings,
        [&](const juce::MemoryBlock& b) {
            const double w = Saved(b).worked();
            if (w != lastWorked)
            {
                ++clockWrites;
                EXPECT_GE(w - lastWorked, 5.0) << "the clock alone rewrote the file after " << (w - lastWorked) << " s";
                lastWorked = w;
            }
            return w >= editedWorked + 8.0;
        },
        (int) TazzoloAutosave::kClockMs + 6000, blob);
    EXPECT_TRUE(clockSaved) << "time on the track not written while idle; saved " << Saved(blob).worked() << " s";
    EXPECT_EQ(clockWrites, 1);
    const double killedAt = Saved(blob).worked();
    ASSERT_TRUE(app.running()) << "the program ended on its own: " << app.endReport();
    app.kill();

    // Second run: it opens in the full view, and its list holds the first to-do, so a new
    // one is stored after it.
    ASSERT_TRUE(app.start());
    window = app.waitForWindow("Tazzolo", kStartMs);
    ASSERT_TRUE(window.isNotEmpty()) << "no window after the restart";
    EXPECT_TRUE(waitForFrame(
        window, [&](juce::Rectangle<int> f) { return f.getHeight() >= compactFrame.getHeight() + 100; }, 5000))
        << "did not come back in the full view";
    ASSERT_TRUE(addTodo(window, at, "and after it"));
    EXPECT_TRUE(waitForSavedState(
        settings, [](const juce::MemoryBlock& b) { return Saved(b).todos() == "kept through a kill / and after it"; },
        kSavedMs, blob))
        << "saved to-dos: " << Saved(blob).todos();
    Saved after(blob);
    EXPECT_EQ(after.notes(), "notes survive too");
    EXPECT_GE(after.worked(), killedAt) << "time on the track started again from nothing";
    screenshotWindow(window, artefactDir().getChildFile("tazzolo-standalone-after-kill.png"));
    app.kill();
}

TEST(TazzoloStandalone, StartsOverSettingsItCannotRead)
{
    expectStartsOverCrashingSettings(juce::File(TAZZOLO_STANDALONE_EXE), "Tazzolo");
}

TEST(TazzoloStandalone, EndsWithAReasonWithoutADisplay)
{
    expectEndsWithAReasonWithoutADisplay(juce::File(TAZZOLO_STANDALONE_EXE), "Tazzolo");
}
