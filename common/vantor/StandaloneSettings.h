#pragma once
// The standalone shell's settings file, checked before the shell reads it. The shell keeps
// the processor's state there as base64 ("filterState") and the audio device setup as XML
// ("audioSetup"); its readers trust both: a base64 size prefix of "-1." or "4294967295."
// asks for an allocation that fails, and the XML parser recurses once per level of nesting
// (deep enough, it overflows the stack). Either kills the program on every start, as the
// file is still there the next time. So the file is read here first, with the strict reader
// our states use (StateReader.h: the XML the framework writes, depth-bounded, in one pass),
// and a file that does not pass is moved aside for the shell to start on its defaults.
#include "vantor/StateReader.h"

#include <juce_data_structures/juce_data_structures.h>

#include <algorithm>
#include <string_view>

namespace vantor
{
// Far above a real settings file (the state of every product of ours, in base64, and the
// device setup), small enough to read at once.
constexpr juce::int64 kMaxSettingsBytes = 32 << 20;
// How many of the files set aside are kept (the newest).
constexpr int kKeptUnreadableSettings = 3;

namespace settings_detail
{
inline bool isBase64Char(juce::juce_wchar c)
{
    return c == '.' || c == '+' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// The framework's MemoryBlock::toBase64Encoding: the byte count, a '.', then one of its
// characters per six bits. Decoding sets the block to the count before reading a character,
// so the count must be the one the characters carry.
inline bool isBlockInBase64(const juce::String& text)
{
    if (text.isEmpty())
        return true; // the shell reads no state from it
    const auto dot = text.indexOfChar('.');
    if (dot < 1 || dot > 10 || ! text.substring(0, dot).containsOnly("0123456789"))
        return false;
    const auto bytes = text.substring(0, dot).getLargeIntValue();
    auto p = text.getCharPointer() + dot + 1;
    juce::int64 chars = 0;
    for (; ! p.isEmpty(); ++p, ++chars)
        if (! isBase64Char(*p))
            return false;
    return chars == (bytes * 8 + 5) / 6;
}

// The shell takes text inside a VALUE element as the value, where the reader above drops
// it; the framework writes none anywhere (it escapes every '>' it writes in a value), so
// after each '>' only white space may come before the next '<'.
inline bool hasTextBetweenTags(std::string_view text)
{
    for (auto close = text.find('>'); close != std::string_view::npos; close = text.find('>', close + 1))
        for (auto i = close + 1; i < text.size() && text[i] != '<'; ++i)
            if (text[i] != ' ' && text[i] != '\t' && text[i] != '\r' && text[i] != '\n')
                return true;
    return false;
}

// A value the shell reads as XML: if it is markup at all, markup the strict reader takes.
inline bool isReadableXmlValue(const juce::String& text)
{
    if (! text.trimStart().startsWithChar('<'))
        return true; // the framework's parser reads no element from it
    const auto utf8 = text.toStdString();
    return StateTextReader(utf8).readDocument().isValid();
}
} // namespace settings_detail

// Why the shell must not read this settings text, or empty when it may.
inline juce::String settingsTextProblem(std::string_view text)
{
    using namespace settings_detail;
    if (text.find('\0') != std::string_view::npos || ! juce::CharPointer_UTF8::isValidString(text.data(), (int) text.size()))
        return "not UTF-8 text";
    const auto root = StateTextReader(text).readDocument();
    if (! root.isValid())
        return "not XML the program wrote, or nested too deeply";
    if (! root.hasType("PROPERTIES"))
        return "not a settings file";
    if (hasTextBetweenTags(text))
        return "text where the program writes none";
    for (const auto& value : root)
    {
        if (! value.hasType("VALUE"))
            continue;
        // A value held as a child element was read above, whole; one held as text in the
        // "val" attribute is read here as the shell will read it.
        const auto name = value["name"].toString();
        const auto held = value["val"].toString();
        if (name == "filterState" && (value.getNumChildren() > 0 || ! isBlockInBase64(held)))
            return "the stored state's size does not match its data";
        if (name == "audioSetup" && ! isReadableXmlValue(held))
            return "the audio setup is not XML the program wrote";
    }
    return {};
}

// Why the shell must not read this file, or empty when it may (or when there is none).
inline juce::String settingsFileProblem(const juce::File& file)
{
    if (! file.exists())
        return {};
    if (file.isDirectory())
        return "a folder, not a file";
    if (file.getSize() > kMaxSettingsBytes)
        return "larger than " + juce::String(kMaxSettingsBytes >> 20) + " MB";
    juce::MemoryBlock bytes;
    if (! file.loadFileAsData(bytes))
        return "it cannot be opened";
    return settingsTextProblem({ static_cast<const char*>(bytes.getData()), bytes.getSize() });
}

// Moves the file to "<name>.unreadable-<time>" beside it and keeps the newest few of those
// (by the time in their names: a move keeps the file's own time). Returns the new name, or
// a missing file when it could not be moved; it is then deleted where it can be.
inline juce::File setSettingsAside(const juce::File& file, juce::Time now = juce::Time::getCurrentTime())
{
    const auto prefix = file.getFileName() + ".unreadable-";
    const auto stamp = prefix + now.formatted("%Y%m%d-%H%M%S");
    auto aside = file.getSiblingFile(stamp);
    for (int n = 2; aside.exists(); ++n)
        aside = file.getSiblingFile(stamp + "-" + juce::String(n).paddedLeft('0', 3));
    if (! file.moveFileTo(aside))
    {
        file.deleteRecursively();
        return {};
    }

    auto kept = file.getParentDirectory().findChildFiles(juce::File::findFilesAndDirectories, false, prefix + "*");
    std::sort(kept.begin(), kept.end(), [](const juce::File& a, const juce::File& b) { return a.getFileName() > b.getFileName(); });
    for (int i = kKeptUnreadableSettings; i < kept.size(); ++i)
        kept.getReference(i).deleteRecursively();
    return aside;
}
} // namespace vantor
