#include "Conversation.h"

namespace halcyra::conversation
{
namespace
{
constexpr int kPrefixChars = 2; // "U|" or "S|"

// One stored line as it may be shown and kept: no control characters (the carriage
// return of another system's line end is dropped), at most the prefix and kMaxBodyChars
// characters.
juce::String cut(juce::String line)
{
    if (line.endsWithChar('\r'))
        line = line.dropLastCharacters(1);

    bool clean = true;
    for (auto p = line.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p < 0x20 || *p == 0x7f)
        {
            clean = false;
            break;
        }
    if (! clean)
    {
        juce::String out;
        out.preallocateBytes(line.getNumBytesAsUTF8());
        for (auto p = line.getCharPointer(); ! p.isEmpty(); ++p)
            out += (*p < 0x20 || *p == 0x7f) ? (juce::juce_wchar) ' ' : *p;
        line = out;
    }

    constexpr int maxChars = kPrefixChars + kMaxBodyChars;
    if (line.length() > maxChars)
        line = line.substring(0, maxChars - 3) + "...";
    return line;
}
} // namespace

juce::String boundedLine(bool fromUser, const juce::String& body) { return cut((fromUser ? "U|" : "S|") + body); }

juce::StringArray newestLines(const juce::String& notes, int count)
{
    // Scanned backwards over the UTF-8 bytes: a newline byte never occurs inside a
    // multi-byte character, and nothing before the wanted lines is touched.
    const char* text = notes.toRawUTF8();
    size_t end = notes.getNumBytesAsUTF8();
    juce::StringArray newestFirst;
    while (end > 0 && newestFirst.size() < count)
    {
        size_t start = end;
        while (start > 0 && text[start - 1] != '\n')
            --start;
        auto line = juce::String::fromUTF8(text + start, (int) (end - start));
        if (line.containsNonWhitespaceChars())
            newestFirst.add(cut(std::move(line)));
        end = start > 0 ? start - 1 : 0;
    }

    juce::StringArray lines;
    lines.ensureStorageAllocated(newestFirst.size());
    for (int i = newestFirst.size(); --i >= 0;)
        lines.add(newestFirst[i]);
    return lines;
}

juce::String withLine(const juce::String& notes, const juce::String& line)
{
    auto lines = newestLines(notes, kKeptLines - 1);
    lines.add(cut(line));
    return lines.joinIntoString("\n");
}

juce::String bounded(const juce::String& notes)
{
    // Within bounds, the notes come back exactly as they were saved.
    const char* text = notes.toRawUTF8();
    const size_t size = notes.getNumBytesAsUTF8();
    int segments = 0;
    bool fits = true;
    for (size_t start = 0; fits && start <= size;)
    {
        size_t end = start;
        while (end < size && text[end] != '\n')
            ++end;
        const auto bytes = end - start;
        fits = ++segments <= kKeptLines
               && (bytes <= (size_t) (kPrefixChars + kMaxBodyChars)
                   || juce::CharPointer_UTF8(text + start).lengthUpTo(juce::CharPointer_UTF8(text + end))
                          <= (size_t) (kPrefixChars + kMaxBodyChars));
        start = end + 1;
    }
    return fits ? notes : newestLines(notes, kKeptLines).joinIntoString("\n");
}

bool isUserLine(const juce::String& line) { return line.startsWith("U|"); }

juce::String bodyOf(const juce::String& line) { return line.fromFirstOccurrenceOf("|", false, false); }
} // namespace halcyra::conversation
