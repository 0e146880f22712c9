// Loading notes from files that are no notes: binary, not UTF-8 or UTF-16, too large, no
// regular file at all (a device, a FIFO), or unreadable. Each is refused with a message
// saying why, and the notes stay as they were; text up to the limit loads whole.
#include "editor/EditorHarness.h"
#include "editor/NotesFile.h"
#include "vantor_test/Artefacts.h"
#include "vantor_test/Wav.h" // TempDir

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
juce::MemoryBlock bytes(std::initializer_list<int> values)
{
    juce::MemoryBlock m;
    for (int v : values)
        m.append(&v, 1);
    return m;
}

juce::MemoryBlock text(const std::string& s) { return { s.data(), s.size() }; }

// The editor's Load with this file chosen in the dialog, and what it told the user.
struct Loaded
{
    juce::String notes, stored, title, message;
    int told = 0;
};

Loaded load(const juce::File& file)
{
    taztest::OpenEditor w(taztest::withProperties({ { "notes", "my notes" } }));
    Loaded r;
    w.e().notesDialog = [file](TazzoloEditor::NotesDialog, std::function<void(const juce::File&)> done) { done(file); };
    w.e().tellUser = [&r](const juce::String& title, const juce::String& message) {
        ++r.told;
        r.title = title;
        r.message = message;
    };
    w.e().loadBtn.onClick();
    w.deliverChanges();
    r.notes = w.e().notesEditor.getNotes();
    r.stored = w.state()[taz::pNotes].toString();
    return r;
}
} // namespace

TEST(TazzoloNotesFiles, FilesThatAreNoNotesAreRefusedSayingWhyAndTheNotesStay)
{
    struct Case
    {
        const char* what;
        juce::MemoryBlock content;
        const char* reason;
    };
    const Case cases[] = {
        { "a PNG image", bytes({ 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 0x0d, 'I', 'H', 'D', 'R' }),
          "is not a text file" },
        { "text with a zero byte", text(std::string("verse\0chorus", 12)), "is not a text file" },
        { "text with escape codes", text("\x1b[31mred\x1b[0m"), "is not a text file" },
        { "Latin-1, not UTF-8", text("caf\xe9 cr\xe8me"), "is not UTF-8 or UTF-16 text" },
        { "UTF-8 cut inside a character", text("caf\xc3"), "is not UTF-8 or UTF-16 text" },
        { "UTF-16 with half a surrogate pair", bytes({ 0xff, 0xfe, 'a', 0, 0x3d, 0xd8, 'b', 0 }),
          "is not UTF-8 or UTF-16 text" },
        { "UTF-16 of an odd length", bytes({ 0xfe, 0xff, 0, 'a', 0 }), "is not UTF-8 or UTF-16 text" },
        { "UTF-16 with a NUL", bytes({ 0xff, 0xfe, 'a', 0, 0, 0, 'b', 0 }), "is not a text file" },
        { "more than a megabyte of text", text(std::string((1 << 20) + 1, '\n')), "is too large for notes" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        juce::TemporaryFile temp(".txt");
        ASSERT_TRUE(temp.getFile().replaceWithData(c.content.getData(), c.content.getSize()));
        const auto r = load(temp.getFile());
        EXPECT_EQ(r.notes, "my notes");
        EXPECT_EQ(r.stored, "my notes");
        EXPECT_EQ(r.told, 1);
        EXPECT_EQ(r.title, "Load notes");
        EXPECT_TRUE(r.message.contains(temp.getFile().getFileName())) << r.message;
        EXPECT_TRUE(r.message.contains(c.reason)) << r.message;
    }

    // No regular files, under a name that looks like notes: endless devices and a FIFO that
    // nobody writes (which would block for ever), refused before anything is read.
    vantor::test::TempDir dir;
    const auto fifo = dir / "pipe.txt";
    ASSERT_EQ(::mkfifo(fifo.getFullPathName().toRawUTF8(), 0600), 0);
    for (const auto* device : { "/dev/zero", "/dev/urandom" })
    {
        SCOPED_TRACE(device);
        const auto link = dir / (juce::File(device).getFileName() + ".txt").toRawUTF8();
        ASSERT_TRUE(juce::File(device).createSymbolicLink(link, true));
        const auto r = load(link);
        EXPECT_EQ(r.stored, "my notes");
        EXPECT_TRUE(r.message.contains("is not a regular file")) << r.message;
    }
    {
        const auto r = load(fifo);
        EXPECT_EQ(r.stored, "my notes");
        EXPECT_TRUE(r.message.contains("is not a regular file")) << r.message;
    }

    // Files the system will not give: refused at opening (even to root), or failing mid-read.
    for (const auto* path : { "/proc/self/clear_refs", "/proc/self/mem" })
    {
        SCOPED_TRACE(path);
        const auto r = load(juce::File(path));
        EXPECT_EQ(r.notes, "my notes");
        EXPECT_EQ(r.told, 1);
        EXPECT_TRUE(r.message.contains("could not be")) << r.message;
    }
}

TEST(TazzoloNotesFiles, TextUpToTheLimitLoadsAndUtf16PairsAreJoined)
{
    const std::string line = "bass take 3, then the \xf0\x9f\x8e\xb8 solo\n";
    std::string big;
    while (big.size() + line.size() <= (size_t) taz::kMaxNotesFileBytes)
        big += line;
    big.append((size_t) taz::kMaxNotesFileBytes - big.size(), '.');
    // "a", U+1F3B8 as a surrogate pair, "b", little-endian with its mark.
    const auto utf16 = bytes({ 0xff, 0xfe, 'a', 0, 0x3c, 0xd8, 0xb8, 0xdf, 'b', 0 });
    struct Case
    {
        const char* what;
        juce::MemoryBlock content;
        juce::String expected;
    };
    const Case cases[] = {
        { "exactly the limit", text(big), juce::String::fromUTF8(big.data(), (int) big.size()) },
        { "a guitar in UTF-16", utf16, juce::String::fromUTF8("a\xf0\x9f\x8e\xb8" "b") },
        // A page break (or a vertical tab) is a line break in the notes.
        { "tabs and page breaks", text("a\tb\x0c" "c\r\n"), "a\tb\n" "c\n" },
        // A word as long as a pasted blob: laid out in pieces, stored whole.
        { "a 64 kB word", text(std::string(65536, 'x') + " ok"), juce::String(std::string(65536, 'x') + " ok") },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        juce::TemporaryFile temp(".txt");
        ASSERT_TRUE(temp.getFile().replaceWithData(c.content.getData(), c.content.getSize()));
        const auto r = load(temp.getFile());
        EXPECT_EQ(r.told, 0) << r.message;
        EXPECT_TRUE(r.notes == c.expected) << r.notes.length() << " characters";
        EXPECT_TRUE(r.stored == c.expected);
    }
}

TEST(TazzoloNotesFiles, TheRefusalIsAMessageBoxOnTheDesktop)
{
    juce::TemporaryFile temp(".txt");
    temp.getFile().replaceWithData("\0\0\0\0", 4);
    taztest::OpenEditor w(taztest::withProperties({ { "notes", "my notes" } }));
    const auto file = temp.getFile();
    w.e().notesDialog = [file](TazzoloEditor::NotesDialog, std::function<void(const juce::File&)> done) { done(file); };
    w.e().loadBtn.onClick();

    const auto findAlert = []() -> juce::AlertWindow* {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* a = dynamic_cast<juce::AlertWindow*>(desktop.getComponent(i)))
                return a;
        return nullptr;
    };
    ASSERT_TRUE(vantor::test::pumpUntil([&] { return findAlert() != nullptr; }, 2000));
    EXPECT_EQ(findAlert()->getName(), "Load notes");
    vantor::test::pumpMessages(50);
    vantor::test::savePng(vantor::test::snapshot(*findAlert()), "tazzolo-notes-refused");
    EXPECT_EQ(w.e().notesEditor.getText(), "my notes");
    findAlert()->exitModalState(0);
    EXPECT_TRUE(vantor::test::pumpUntil([&] { return findAlert() == nullptr; }, 2000));
}
