// Torvak's autosave sees a parameter move however it comes: a knob (on the message thread),
// a host's automation (on another thread), a preset. Parameter values reach the state tree
// only through the parameter tree's flush timer, which the autosave relies on.
#include "plugin/TorvakAutosave.h"
#include "plugin/TorvakProcessor.h"

#include "vantor_test/MessagePump.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

namespace
{
using vantor::test::pumpMessages;
using vantor::test::pumpUntil;

// The normalised value of a parameter in a saved state.
float savedValue(const juce::MemoryBlock& blob, const char* id)
{
    TorvakProcessor loaded;
    loaded.setStateInformation(blob.getData(), (int) blob.getSize());
    return loaded.apvts.getParameter(id)->getValue();
}

struct TorvakAutosaveWrites : ::testing::Test
{
    // A processor outside the shell (so without an autosave of its own), watched by one
    // whose writer keeps the state it would write.
    TorvakProcessor p;
    std::vector<juce::MemoryBlock> writes;
    TorvakAutosave saver { p.apvts.state, [this] {
                              writes.emplace_back();
                              p.getStateInformation(writes.back());
                              return true;
                          } };
};
} // namespace

TEST_F(TorvakAutosaveWrites, EveryWayAParameterMovesIsWritten)
{
    struct Move
    {
        const char* what;
        const char* id;
        std::function<void()> move;
    };
    auto* dirt = p.apvts.getParameter("dirt");
    auto* blend = p.apvts.getParameter("blend");
    const std::vector<Move> moves {
        { "a knob", "dirt", [dirt] { dirt->setValueNotifyingHost(0.2f); } },
        { "automation on another thread", "blend",
          [blend] { std::thread([blend] { blend->setValueNotifyingHost(0.9f); }).join(); } },
        { "a preset", "dirt", [this] { p.applyPreset(3); } },
    };

    pumpMessages(300); // the parameter tree's first flush
    writes.clear();
    for (const auto& m : moves)
    {
        SCOPED_TRACE(m.what);
        const float before = p.apvts.getParameter(m.id)->getValue();
        m.move();
        const float after = p.apvts.getParameter(m.id)->getValue();
        ASSERT_NE(after, before) << "the move changed nothing to write";
        ASSERT_TRUE(pumpUntil([this] { return ! writes.empty(); }, 2500)) << "not written";
        // Written once the tree holds the new value (a write may come before the last flush).
        EXPECT_TRUE(pumpUntil([&] { return std::abs(savedValue(writes.back(), m.id) - after) < 1e-5f; }, 2500))
            << "written " << savedValue(writes.back(), m.id) << ", moved to " << after;
        pumpMessages(1200);
        writes.clear();
    }
}
