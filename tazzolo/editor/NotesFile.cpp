#include "editor/NotesFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// UTF-16 after its byte-order mark, surrogate pairs joined; false for an odd length, a NUL
// or a surrogate without its partner.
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
        // A NUL would end the text there: such a file is no text, as in UTF-8.
        if (c == 0 || (c >= 0xdc00 && c <= 0xdfff))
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

namespace
{
// Reads at most limit + 1 bytes of a regular file; anything else (a device such as
// /dev/zero, a FIFO that would block for ever, a folder), also behind a symbolic link, is
// refused before a byte is read. Never waits for a writer: the file is opened non-blocking.
enum class ReadOutcome
{
    ok,
    cannotOpen,
    notRegular,
    tooLarge,
    readError
};

ReadOutcome readRegularFile(const juce::File& file, juce::int64 limit, juce::MemoryBlock& bytes)
{
    const int fd = ::open(file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return ReadOutcome::cannotOpen;
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } closer { fd };

    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return ReadOutcome::cannotOpen;
    if (! S_ISREG(st.st_mode))
        return ReadOutcome::notRegular;
    if (st.st_size > limit)
        return ReadOutcome::tooLarge;

    // The size may change while reading: the limit holds for what is actually read.
    juce::MemoryOutputStream out;
    char chunk[65536];
    for (;;)
    {
        const auto got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return ReadOutcome::readError;
        if (got == 0)
            break;
        if ((juce::int64) out.getDataSize() + got > limit)
            return ReadOutcome::tooLarge;
        out.write(chunk, (size_t) got);
    }
    bytes = out.getMemoryBlock();
    return ReadOutcome::ok;
}
} // namespace

juce::Result readNotesFile(const juce::File& file, juce::String& text)
{
    const auto refuse = [&](const juce::String& why) {
        return juce::Result::fail("\"" + file.getFileName() + "\" " + why + " The notes are unchanged.");
    };
    juce::MemoryBlock bytes;
    switch (readRegularFile(file, kMaxNotesFileBytes, bytes))
    {
        case ReadOutcome::ok: break;
        case ReadOutcome::cannotOpen: return refuse("could not be opened.");
        case ReadOutcome::notRegular: return refuse("is not a regular file (it is a device, a pipe or a folder).");
        case ReadOutcome::tooLarge: return refuse("is too large for notes (more than 1 MB).");
        case ReadOutcome::readError: return refuse("could not be read.");
    }

    juce::String decoded;
    const auto* b = static_cast<const unsigned char*>(bytes.getData());
    const auto n = bytes.getSize();
    const bool utf16 = n >= 2 && ((b[0] == 0xff && b[1] == 0xfe) || (b[0] == 0xfe && b[1] == 0xff));
    if (! utf16 && std::memchr(b, 0, n) != nullptr)
        return refuse("is not a text file.");
    for (size_t i = 2; utf16 && i + 1 < n; i += 2)
        if (b[i] == 0 && b[i + 1] == 0)
            return refuse("is not a text file (it holds a NUL character).");
    if (! (utf16 ? decodeUtf16(b, n, decoded) : decodeUtf8(b, n, decoded)))
        return refuse("is not UTF-8 or UTF-16 text.");
    // Control characters other than tabs, line and page breaks mean binary data.
    for (auto p = decoded.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != 0x0b && c != 0x0c) || c == 0x7f)
            return refuse("is not a text file.");
    }
    text = unixLineBreaks(decoded);
    return juce::Result::ok();
}
} // namespace taz
