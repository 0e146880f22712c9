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
// Notes files longer than this are refused: the notes editor slows to a crawl past it.
inline constexpr juce::int64 kMaxNotesFileBytes = 1 << 20;

// Reads a notes file into `text`, or fails with a message for the user, leaving `text` as
// it was: anything but a regular file (a device, a FIFO, a folder, also behind a symbolic
// link), a file that cannot be read or is larger than kMaxNotesFileBytes (the limit holds
// while reading, whatever size the file claims), binary data (a NUL or other control
// characters), or text that is not UTF-8 (or UTF-16 with a byte-order mark).
juce::Result readNotesFile(const juce::File& file, juce::String& text);
} // namespace taz
