#pragma once
// The stored conversation: "U|..." (the user) and "S|..." (the bot) lines joined with "\n"
// in the state's "notes". How much of it is kept, shown and read, so that a long history or
// one huge pasted message costs bounded time wherever it turns up.
#include <juce_core/juce_core.h>

namespace halcyra::conversation
{
// Newest lines kept in the state: years of occasional chatting, yet a state of at most
// about 1 MB (typically under 100 KB), quick for a host to save with every project.
inline constexpr int kKeptLines = 1000;
// Newest lines the log lays out and shows: hundreds of screens of scroll-back, still
// laid out in a few milliseconds when the window opens.
inline constexpr int kShownLines = 300;
// Longest line body, in characters (a chat message, a pasted address); longer text is cut
// when it is added or read from a state.
inline constexpr int kMaxBodyChars = 1000;

// The speaker prefix ("U|" or "S|") and the body cut to kMaxBodyChars, with no control
// characters, so the line stays one line.
juce::String boundedLine(bool fromUser, const juce::String& body);

// The notes with one more line, keeping only the newest kKeptLines.
juce::String withLine(const juce::String& notes, const juce::String& line);

// Notes as a loaded state may bring them in: the newest kKeptLines non-empty lines, each
// bounded as boundedLine does.
juce::String bounded(const juce::String& notes);

// The newest `count` non-empty lines, oldest first, each bounded. Reads only from the end
// of the notes, so the cost does not grow with the stored history.
juce::StringArray newestLines(const juce::String& notes, int count);

bool isUserLine(const juce::String& line);
// The text after the first "|".
juce::String bodyOf(const juce::String& line);
} // namespace halcyra::conversation
