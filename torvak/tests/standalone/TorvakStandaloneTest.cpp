// The built standalone program, driven through its real window: a knob turned, the program
// killed with SIGKILL and started again, and the sound comes back. Then the starts that
// used to crash: settings it could not read, and no X display.
#include "editor/TorvakEditor.h"
#include "plugin/TorvakProcessor.h"

#include "vantor_test/Artefacts.h"
#include "vantor_test/StandaloneChecks.h"
#include "vantor_test/StandaloneProgram.h"
#include "vantor_test/Wav.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace vantor::test;

const juce::File program { TORVAK_STANDALONE_EXE };

// The normalised value of a parameter in a saved state.
float savedValue(const juce::MemoryBlock& blob, const char* id)
{
    TorvakProcessor loaded;
    loaded.setStateInformation(blob.getData(), (int) blob.getSize());
    return loaded.apvts.getParameter(id)->getValue();
}

// Where the front's knobs are: a window laid out as the program's.
struct Layout
{
    juce::Rectangle<int> knob(const juce::String& label)
    {
        for (auto* board : editor.getChildren())
            for (auto* child : board->getChildren())
                if (auto* k = dynamic_cast<TorvakEditor::Knob*>(child); k != nullptr && k->label == label)
                    return editor.getLocalArea(k, k->getLocalBounds());
        return {};
    }
    TorvakProcessor reference;
    TorvakEditor editor { reference };
    juce::Point<int> size { editor.getWidth(), editor.getHeight() };
};

constexpr int kStartMs = 20000;
// The autosave writes within a second of a change; this leaves room for a loaded machine.
constexpr int kSavedMs = 4000;

// Turns the knob up by dragging, and waits for the settings to hold it turned up. A drag the
// window never saw (a loaded machine now and then loses a synthetic press) is tried again.
bool turnUpAndWaitForSave(const StandaloneProgram& app, const juce::String& window, juce::Rectangle<int> knob,
                          juce::Point<int> editorSize, const std::function<bool(const juce::MemoryBlock&)>& saved,
                          juce::MemoryBlock& blob)
{
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        const auto at = windowPointOf(windowFrame(window), knob, editorSize);
        if (! dragBy(window, at, { 0, -60 }))
            return false;
        if (waitForSavedState(app.settingsFile("Torvak"), saved, kSavedMs, blob))
            return true;
    }
    return false;
}
} // namespace

TEST(TorvakStandalone, TheSoundSurvivesAKill)
{
    TempDir home;
    StandaloneProgram app(program, home.dir);
    Layout at;
    const auto dirtArea = at.knob("DIRT"), blendArea = at.knob("BLEND");
    ASSERT_FALSE(dirtArea.isEmpty());
    ASSERT_FALSE(blendArea.isEmpty());
    const float dirtDefault = at.reference.apvts.getParameter("dirt")->getValue();
    const float blendDefault = at.reference.apvts.getParameter("blend")->getValue();

    // First run: DIRT turned up, then a kill once the file holds it.
    ASSERT_TRUE(app.start());
    auto window = app.waitForWindow("Torvak", kStartMs);
    ASSERT_TRUE(window.isNotEmpty()) << "no window: " << app.endReport();
    juce::MemoryBlock blob;
    EXPECT_TRUE(turnUpAndWaitForSave(
        app, window, dirtArea, at.size, [&](const juce::MemoryBlock& b) { return savedValue(b, "dirt") > dirtDefault + 0.1f; },
        blob))
        << "DIRT saved as " << savedValue(blob, "dirt") << ", default " << dirtDefault;
    ASSERT_TRUE(app.running()) << "the program ended on its own: " << app.endReport();
    app.kill();
    // What the file held at the kill (a drag tried again may have turned the knob further).
    const float dirtKilled = savedValue(savedProcessorState(app.settingsFile("Torvak")), "dirt");
    ASSERT_GT(dirtKilled, dirtDefault + 0.1f);

    // Second run: it must hold DIRT as it was, so the state written after BLEND moves has both.
    ASSERT_TRUE(app.start());
    window = app.waitForWindow("Torvak", kStartMs);
    ASSERT_TRUE(window.isNotEmpty()) << "no window after the restart: " << app.endReport();
    EXPECT_TRUE(turnUpAndWaitForSave(
        app, window, blendArea, at.size,
        [&](const juce::MemoryBlock& b) { return savedValue(b, "blend") > blendDefault + 0.1f; }, blob))
        << "BLEND saved as " << savedValue(blob, "blend");
    EXPECT_NEAR(savedValue(blob, "dirt"), dirtKilled, 1e-4f) << "DIRT started again from its default " << dirtDefault;
    screenshotWindow(window, artefactDir().getChildFile("torvak-standalone-after-kill.png"));
    app.kill();
}

TEST(TorvakStandalone, StartsOverSettingsItCannotRead) { expectStartsOverCrashingSettings(program, "Torvak"); }

TEST(TorvakStandalone, EndsWithAReasonWithoutADisplay) { expectEndsWithAReasonWithoutADisplay(program, "Torvak"); }
