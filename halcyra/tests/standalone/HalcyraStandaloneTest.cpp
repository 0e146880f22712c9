// The built standalone program, driven through its real window, killed with SIGKILL and
// started again: the conversation and the settings come back.
#include "editor/HalcyraEditor.h"
#include "plugin/HalcyraProcessor.h"

#include "vantor_test/Artefacts.h"
#include "vantor_test/StandaloneChecks.h"
#include "vantor_test/StandaloneProgram.h"
#include "vantor_test/Wav.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace vantor::test;

template <typename T, typename Pred>
T* findChild(juce::Component& parent, Pred&& pred)
{
    for (auto* c : parent.getChildren())
        if (auto* t = dynamic_cast<T*>(c); t != nullptr && pred(*t))
            return t;
    return nullptr;
}

// The state a settings file holds, loaded into a fresh processor.
struct Saved
{
    explicit Saved(const juce::MemoryBlock& blob) { p.setStateInformation(blob.getData(), (int) blob.getSize()); }
    juce::String notes() const { return p.apvts.state.getProperty("notes").toString(); }
    HalcyraProcessor p;
};

juce::StringArray userLines(const juce::MemoryBlock& blob)
{
    juce::StringArray out;
    for (const auto& line : juce::StringArray::fromLines(Saved(blob).notes()))
        if (line.startsWith("U|"))
            out.add(line.substring(2));
    return out;
}

constexpr int kStartMs = 20000;
// The autosave writes within a second of a change; this leaves room for a loaded machine.
constexpr int kSavedMs = 4000;
} // namespace

TEST(HalcyraStandalone, ConversationAndSoundSurviveAKill)
{
    TempDir home;
    StandaloneProgram app(juce::File(HALCYRA_STANDALONE_EXE), home.dir);
    const auto settings = app.settingsFile("Halcyra");

    // A window laid out as the program's, to find the chat input and the mood faces; its
    // processor gets the same mood click, for the parameter values to expect.
    HalcyraProcessor reference;
    HalcyraEditor layout(reference);
    auto* input = findChild<juce::TextEditor>(layout, [](auto& t) { return dynamic_cast<ChatLog*>(&t) == nullptr; });
    auto* moods = findChild<MoodSelector>(layout, [](auto&) { return true; });
    ASSERT_NE(input, nullptr);
    ASSERT_NE(moods, nullptr);
    const juce::Point<int> editorSize { layout.getWidth(), layout.getHeight() };
    constexpr int kFace = 5; // ";-) lofi": CRT on, Tape noise, most sliders moved
    const auto faceArea = moods->getBounds().withWidth(moods->getWidth() / 6).translated(kFace * moods->getWidth() / 6, 0);
    moods->onChange(kFace);

    // First run: a chat line and a mood, then a kill once the file holds them.
    ASSERT_TRUE(app.start());
    auto window = app.waitForWindow("Halcyra", kStartMs);
    ASSERT_TRUE(window.isNotEmpty()) << "no window";
    auto frame = windowFrame(window);
    ASSERT_TRUE(clickAt(window, windowPointOf(frame, faceArea, editorSize)));
    ASSERT_TRUE(clickAt(window, windowPointOf(frame, input->getBounds(), editorSize)));
    ASSERT_TRUE(typeText("kept through a kill"));
    ASSERT_TRUE(pressKey("Return"));

    juce::MemoryBlock blob;
    const auto soundMatches = [&reference](const juce::MemoryBlock& b) {
        Saved s(b);
        for (auto* param : reference.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(param);
            // The file keeps plain values as text; a normalised value comes back within rounding.
            if (ranged == nullptr
                || std::abs(s.p.apvts.getParameter(ranged->getParameterID())->getValue() - ranged->getValue()) > 1e-5f)
                return false;
        }
        return true;
    };
    EXPECT_TRUE(waitForSavedState(
        settings, [&](const juce::MemoryBlock& b) { return userLines(b).contains("kept through a kill") && soundMatches(b); },
        kSavedMs, blob))
        << "saved notes: " << Saved(blob).notes().toStdString();
    ASSERT_TRUE(app.running()) << "the program ended on its own: " << app.endReport();
    app.kill();

    // Second run: the window must hold the first line, so a new one is stored after it.
    ASSERT_TRUE(app.start());
    window = app.waitForWindow("Halcyra", kStartMs);
    ASSERT_TRUE(window.isNotEmpty()) << "no window after the restart";
    frame = windowFrame(window);
    ASSERT_TRUE(clickAt(window, windowPointOf(frame, input->getBounds(), editorSize)));
    ASSERT_TRUE(typeText("and after it"));
    ASSERT_TRUE(pressKey("Return"));
    EXPECT_TRUE(waitForSavedState(
        settings, [](const juce::MemoryBlock& b) { return userLines(b).contains("and after it"); }, kSavedMs, blob));
    EXPECT_EQ(userLines(blob).joinIntoString(" / ").toStdString(), "kept through a kill / and after it");
    EXPECT_TRUE(soundMatches(blob));
    screenshotWindow(window, artefactDir().getChildFile("halcyra-standalone-after-kill.png"));
    app.kill();
}

TEST(HalcyraStandalone, StartsOverSettingsItCannotRead)
{
    expectStartsOverCrashingSettings(juce::File(HALCYRA_STANDALONE_EXE), "Halcyra");
}

TEST(HalcyraStandalone, EndsWithAReasonWithoutADisplay)
{
    expectEndsWithAReasonWithoutADisplay(juce::File(HALCYRA_STANDALONE_EXE), "Halcyra");
}
