#include "editor/NotesFile.h"

#include <cstring>

namespace taz
{
namespace
{
// UTF-8, with or without a byte-order mark; false when the bytes are not UTF-8.
bool decodeUtf8(const unsigned char* b, size_t n, juce::String& out)
{
    if (n >= 3 && b[0] == 0xef && b[1] == 0xbb && b[2] == 0xbf)
    {
        b += 3;
        n -= 3;
    }
    const auto* text = reinterpret_cast<const char*>(b);
    if (! juce::CharPointer_UTF8::isValidString(text, (int) n))
        return false;
    out = juce::String::fromUTF8(text, (int) n);
    return true;
}

// UTF-16 after its byte-order mark, surrogate pairs joined; false for an odd length or a
// surrogate without its partner.
bool decodeUtf16(const unsigned char* b, size_t n, juce::String& out)
{
    if (n % 2 != 0)
        return false;
    const bool bigEndian = b[0] == 0xfe;
    const auto unit = [&](size_t i) {
        return (juce::juce_wchar) (bigEndian ? (b[i] << 8 | b[i + 1]) : (b[i + 1] << 8 | b[i]));
    };
    juce::MemoryOutputStream utf8;
    for (size_t i = 2; i < n; i += 2)
    {
        auto c = unit(i);
        if (c >= 0xdc00 && c <= 0xdfff)
            return false;
        if (c >= 0xd800 && c <= 0xdbff)
        {
            if (i + 3 >= n)
                return false;
            const auto low = unit(i + 2);
            if (low < 0xdc00 || low > 0xdfff)
                return false;
            c = 0x10000 + ((c - 0xd800) << 10) + (low - 0xdc00);
            i += 2;
        }
        utf8.appendUTF8Char(c);
    }
    out = utf8.toUTF8();
    return true;
}

// Whatever breaks a line (CR LF from files, lone CR, LF) becomes one "\n".
juce::String unixLineBreaks(const juce::String& text)
{
    return text.replace("\r\n", "\n").replaceCharacter('\r', '\n');
}
} // namespace

juce::MemoryBlock notesFileBytes(const juce::String& text)
{
    const auto crlf = unixLineBreaks(text).replace("\n", "\r\n");
    const auto utf8 = crlf.toUTF8();
    return juce::MemoryBlock(utf8.getAddress(), utf8.sizeInBytes() - 1);
}

juce::String notesFromBytes(const void* data, size_t size)
{
    return unixLineBreaks(juce::String::createStringFromData(data, (int) size));
}

bool writeNotesFile(const juce::File& file, const juce::String& text)
{
    const auto bytes = notesFileBytes(text);
    // Written beside the target and moved over it, so a failed write never leaves half a file.
    juce::TemporaryFile temp(file, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream out(temp.getFile());
        if (! out.openedOk() || (bytes.getSize() > 0 && ! out.write(bytes.getData(), bytes.getSize())))
            return false;
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    return temp.overwriteTargetFileWithTemporary();
}

juce::Result readNotesFile(const juce::File& file, juce::String& text)
{
    const auto refuse = [&](const juce::String& why) {
        return juce::Result::fail("\"" + file.getFileName() + "\" " + why + " The notes are unchanged.");
    };
    juce::FileInputStream in(file);
    if (! file.existsAsFile() || ! in.openedOk())
        return refuse("could not be opened.");
    if (in.getTotalLength() > kMaxNotesFileBytes)
        return refuse("is too large for notes (more than 1 MB).");
    juce::MemoryBlock bytes;
    in.readIntoMemoryBlock(bytes);
    if (in.getStatus().failed())
        return refuse("could not be read.");

    juce::String decoded;
    const auto* b = static_cast<const unsigned char*>(bytes.getData());
    const auto n = bytes.getSize();
    const bool utf16 = n >= 2 && ((b[0] == 0xff && b[1] == 0xfe) || (b[0] == 0xfe && b[1] == 0xff));
    if (! utf16 && std::memchr(b, 0, n) != nullptr)
        return refuse("is not a text file.");
    if (! (utf16 ? decodeUtf16(b, n, decoded) : decodeUtf8(b, n, decoded)))
        return refuse("is not UTF-8 or UTF-16 text.");
    // Control characters other than tabs, line and page breaks mean binary data.
    for (auto p = decoded.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != 0x0b && c != 0x0c) || c == 0x7f)
            return refuse("is not a text file.");
    }
    // The notes editor lays out a run without spaces or breaks in time that grows with the
    // square of its length (a 256 kB one takes over a minute), so a file with a long one
    // would freeze the window.
    int run = 0;
    for (auto p = decoded.getCharPointer(); ! p.isEmpty();)
    {
        run = juce::CharacterFunctions::isWhitespace(p.getAndAdvance()) ? 0 : run + 1;
        if (run > kMaxNotesRun)
            return refuse("has a run of more than " + juce::String(kMaxNotesRun)
                          + " characters without a space or line break.");
    }
    text = unixLineBreaks(decoded);
    return juce::Result::ok();
}
} // namespace taz
