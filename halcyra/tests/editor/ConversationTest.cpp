// The stored conversation's bounds: what is kept, what is read, how a line is cut.
#include "editor/Conversation.h"

#include <gtest/gtest.h>

namespace conv = halcyra::conversation;

namespace
{
// Both ends are included and the last line has no line end after it, so numbered(1, 3) stores
// exactly three lines and the size checks need no allowance for an empty one.
juce::String numbered(int from, int to)
{
    juce::StringArray lines;
    for (int i = from; i <= to; ++i)
        lines.add("U|line " + juce::String(i));
    return lines.joinIntoString("\n");
}
} // namespace

TEST(Conversation, NewestLinesAreReadFromTheEndSkippingBlankOnesAndCutToLength)
{
    // Long enough to pass the body bound. The "..." counts towards that bound, so the text keeps
    // three characters fewer, while the "S|" prefix is not counted.
    const auto word = juce::String::repeatedString("w", 70000);
    struct Case
    {
        const char* what;
        juce::String notes;
        int count;
        juce::StringArray expect;
    };
    // The string holding \x01 is split in two because a hex escape takes every hex digit that
    // follows, and "c" is one.
    const Case cases[] = {
        { "the newest two", "U|a\nS|b\nU|c", 2, { "S|b", "U|c" } },
        { "more asked than stored", "U|a\nS|b", 9, { "U|a", "S|b" } },
        { "blank lines and other line ends", "U|a\n\n  \nS|b\r\nU|c\n", 9, { "U|a", "S|b", "U|c" } },
        { "control characters become spaces", "U|a\tb\x01" "c", 9, { "U|a b c" } },
        { "nothing", "", 9, {} },
        { "a 70,000-character word", "S|" + word, 9,
          { "S|" + word.substring(0, conv::kMaxBodyChars - 3) + "..." } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(conv::newestLines(c.notes, c.count), c.expect) << c.what;

    // UTF-8 survives the byte-wise scan.
    const auto accented = juce::String::fromUTF8("U|\xc3\xa9t\xc3\xa9 <3\nS|\xf0\x9f\x8e\xb8");
    EXPECT_EQ(conv::newestLines(accented, 2).joinIntoString("\n"), accented);
}

TEST(Conversation, AddingKeepsTheNewestLinesAndALoadedStateComesInBounded)
{
    // One line more than is kept: the oldest goes.
    const auto full = numbered(1, conv::kKeptLines);
    const auto added = juce::StringArray::fromLines(conv::withLine(full, "S|new"));
    EXPECT_EQ(added.size(), conv::kKeptLines);
    EXPECT_EQ(added[0], "U|line 2");
    EXPECT_EQ(added[added.size() - 1], "S|new");
    EXPECT_EQ(conv::withLine("", "U|first"), "U|first");
    EXPECT_EQ(conv::withLine("U|a\n\n", "U|b"), "U|a\nU|b");

    // A state within the bounds comes back exactly; one past them keeps the newest lines.
    for (const auto& notes : { juce::String("U|hey\n\nS|sup\r\n"), full, juce::String() })
        EXPECT_EQ(conv::bounded(notes), notes);
    const auto loaded = juce::StringArray::fromLines(conv::bounded(numbered(1, 3 * conv::kKeptLines)));
    EXPECT_EQ(loaded.size(), conv::kKeptLines);
    EXPECT_EQ(loaded[0], "U|line " + juce::String(2 * conv::kKeptLines + 1));
    // One character over the bound is enough to be cut; the 2 added below is the speaker prefix.
    const auto longLine = "U|" + juce::String::repeatedString("x", conv::kMaxBodyChars + 1);
    EXPECT_EQ(conv::bounded(longLine).length(), 2 + conv::kMaxBodyChars);

    EXPECT_EQ(conv::boundedLine(true, juce::String::repeatedString("y", 5000)).length(), 2 + conv::kMaxBodyChars);
    // A line end inside a message becomes a space, since a raw one would split the message into
    // two stored lines, the second without a speaker prefix.
    EXPECT_EQ(conv::boundedLine(false, "two\nlines"), "S|two lines");
}
