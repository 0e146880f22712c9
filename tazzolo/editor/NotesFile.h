#pragma once
// The session notes as plain-text files: written as UTF-8 without a byte-order mark and with
// CR LF line breaks, read back from UTF-8 or (with a byte-order mark) UTF-16.
#include <juce_core/juce_core.h>

namespace taz
{
// The bytes of a notes file for this text.
juce::MemoryBlock notesFileBytes(const juce::String& text);
// The text of a notes file's bytes, with its line breaks as the editor keeps them ("\n").
juce::String notesFromBytes(const void* data, size_t size);

// Replaces the file's content (an empty text leaves an empty file); false when it fails.
bool writeNotesFile(const juce::File& file, const juce::String& text);
// False, and the text untouched, when the file cannot be read.
bool readNotesFile(const juce::File& file, juce::String& text);
} // namespace taz
