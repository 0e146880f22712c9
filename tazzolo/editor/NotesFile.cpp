#include "editor/NotesFile.h"

namespace taz
{
namespace
{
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

bool readNotesFile(const juce::File& file, juce::String& text)
{
    juce::MemoryBlock bytes;
    if (! file.existsAsFile() || ! file.loadFileAsData(bytes))
        return false;
    text = notesFromBytes(bytes.getData(), bytes.getSize());
    return true;
}
} // namespace taz
