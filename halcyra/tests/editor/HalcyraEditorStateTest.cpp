// The window shows the processor's state and follows it: a state loaded while it is open,
// a long stored history, and text too long for a line.
#include "EditorHarness.h"

#include "editor/Conversation.h"
#include "editor/HalcyraPalette.h"
#include "vantor_test/ProcessorState.h"

#include <gtest/gtest.h>

using halcyratest::HeldTasks;
using halcyratest::OpenEditor;
using halcyratest::ScriptedRandom;
using A = HalcyraEditorAccess;
namespace conv = halcyra::conversation;

namespace
{
juce::String numbered(int n)
{
    juce::StringArray lines;
    for (int i = 1; i <= n; ++i)
        lines.add((i % 2 != 0 ? "U|line " : "S|line ") + juce::String(i));
    return lines.joinIntoString("\n");
}

std::unique_ptr<HalcyraProcessor> processorWithNotes(const juce::String& notes)
{
    auto p = std::make_unique<HalcyraProcessor>();
    p->setNotes(notes);
    return p;
}

juce::String lastShown(HalcyraEditor& e) { return juce::StringArray::fromLines(A::log(e).getText()).strings.getLast(); }
} // namespace

TEST(HalcyraEditorState, AStateLoadedWhileOpenIsShownAndWhatFollowsIsAddedToIt)
{
    OpenEditor w(processorWithNotes("U|the old chat\nS|old reply"));
    HeldTasks held;
    ScriptedRandom random;
    A::setScheduler(w.e(), held.scheduler());
    A::setRandom(w.e(), random.source());
    A::send(w.e(), "before the load"); // its answer is still being typed when the state comes

    HalcyraProcessor other;
    other.setNotes("U|a saved session\nS|welcome back");
    other.apvts.state.setProperty("scheme", 5, nullptr);
    other.apvts.state.setProperty("snakeHi", 42, nullptr);
    other.apvts.getParameter("slow")->setValueNotifyingHost(1.0f);
    other.apvts.getParameter("shimmer")->setValueNotifyingHost(0.8f);
    w.processor->setStateInformation(vantor::test::stateOf(other).getData(),
                                     (int) vantor::test::stateOf(other).getSize());
    halcyratest::pumpMessages(5);
    A::tick(w.e());

    // The window shows the loaded conversation, scheme, high score and controls.
    EXPECT_EQ(A::log(w.e()).getText(), "untitled session: a saved session\nxXVantorxAudioXx: welcome back");
    EXPECT_EQ(A::scheme(w.e()), 5);
    EXPECT_EQ(A::log(w.e()).getColours().pane, juce::Colour(halcyra::kSchemes[5].pane));
    EXPECT_EQ(A::snake(w.e()).highScore, 42);
    EXPECT_EQ(A::year(w.e()).getSelectedId(), 2008);
    auto* shimmer = dynamic_cast<juce::Slider*>(A::prefs(w.e()).controlFor("shimmer"));
    ASSERT_NE(shimmer, nullptr);
    EXPECT_NEAR(shimmer->getValue(), 80.0, 0.05);

    // What comes after is added to the loaded conversation, the late answer included; the
    // old conversation is never written back.
    A::send(w.e(), "after the load");
    held.runAll();
    const auto stored = juce::StringArray::fromLines(w.notes());
    ASSERT_EQ(stored.size(), 5);
    EXPECT_EQ(stored[0], "U|a saved session");
    EXPECT_EQ(stored[1], "S|welcome back");
    EXPECT_EQ(stored[2], "U|after the load");
    EXPECT_TRUE(stored[3].startsWith("S|") && stored[4].startsWith("S|")) << w.notes();
    EXPECT_FALSE(w.notes().contains("old")) << w.notes();
    EXPECT_EQ(lastShown(w.e()), "xXVantorxAudioXx: " + stored[4].substring(2));

    // A state without a conversation gets the greeting, as a first start does.
    HalcyraProcessor fresh;
    w.processor->setStateInformation(vantor::test::stateOf(fresh).getData(),
                                     (int) vantor::test::stateOf(fresh).getSize());
    EXPECT_EQ(A::log(w.e()).getNumLines(), 2);
    EXPECT_TRUE(w.notes().startsWith("S|hiiii welcome"));
}

TEST(HalcyraEditorState, OpensWithTenThousandStoredLinesShowingTheNewest)
{
    const auto history = numbered(10000);
    OpenEditor w(processorWithNotes(history));
    auto& log = A::log(w.e());
    EXPECT_EQ(log.getNumLines(), conv::kShownLines);
    EXPECT_EQ(lastShown(w.e()), "xXVantorxAudioXx: line 10000");
    EXPECT_EQ(w.notes(), history) << "opening writes nothing";
    const auto newest = log.getLineBounds(log.getNumLines() - 1);
    EXPECT_TRUE(log.getViewArea().contains(newest)) << "scrolled to the newest line";

    HeldTasks held;
    A::setScheduler(w.e(), held.scheduler());
    A::send(w.e(), "still here");
    const auto stored = juce::StringArray::fromLines(w.notes());
    EXPECT_EQ(stored.size(), conv::kKeptLines);
    EXPECT_EQ(stored[stored.size() - 1], "U|still here");
    EXPECT_EQ(log.getNumLines(), conv::kShownLines);
    EXPECT_EQ(lastShown(w.e()), "untitled session: still here");
}

TEST(HalcyraEditorState, TextTooLongForALineIsCutAndWrapped)
{
    const auto word = juce::String::repeatedString("x", 64 * 1024);

    // A pasted 64 KB word: the input takes one message's worth, which the log wraps.
    OpenEditor w;
    HeldTasks held;
    A::setScheduler(w.e(), held.scheduler());
    auto& input = A::input(w.e());
    input.insertTextAtCaret(word);
    EXPECT_EQ(input.getText().length(), conv::kMaxBodyChars);
    A::pressReturn(w.e());
    EXPECT_EQ(juce::StringArray::fromLines(w.notes()).strings.getLast(), "U|" + word.substring(0, conv::kMaxBodyChars));
    auto& log = A::log(w.e());
    const auto wrapped = log.getLineBounds(log.getNumLines() - 1);
    EXPECT_LE(wrapped.getRight(), log.getViewArea().getRight());
    EXPECT_GT(wrapped.getHeight(), 10 * 15) << "many rows, not one line running off";

    // A state that brings the whole word in shows it cut.
    OpenEditor stored(processorWithNotes("S|" + word));
    EXPECT_EQ(A::log(stored.e()).getText().length(),
              juce::String("xXVantorxAudioXx: ").length() + conv::kMaxBodyChars);
}
