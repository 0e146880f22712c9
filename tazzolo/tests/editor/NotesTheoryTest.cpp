// Session notes with their font size and files, the circle-of-fifths wheel and its panel,
// and the rotating quotes.
#include <gtest/gtest.h>

#include "EditorHarness.h"
#include "editor/NotesFile.h"
#include "editor/Theory.h"

using taztest::OpenEditor;

namespace
{
// A notes dialog that "chooses" a prepared file (or cancels with a default File).
struct ChosenFile
{
    // Read at the moment a dialog is requested, so a test can change it between clicks, for
    // example to a default File to play a cancelled dialog.
    juce::File file;
    std::vector<TazzoloEditor::NotesDialog> asked;

    // The returned function captures this object by pointer, so the ChosenFile must exist for as
    // long as the editor may ask for a dialog. It calls done before returning, so a save or load
    // is complete when the button's onClick returns.
    TazzoloEditor::NotesDialogOpener opener()
    {
        return [this](TazzoloEditor::NotesDialog kind, std::function<void(const juce::File&)> done) {
            asked.push_back(kind);
            done(file);
        };
    }
};

// Takes one byte from each int, so the values must lie within 0 to 255, and the machine must be
// little-endian for the first byte to be the low one.
juce::MemoryBlock bytesOf(std::initializer_list<int> b)
{
    juce::MemoryBlock m;
    for (int v : b)
        m.append(&v, 1); // little-endian low byte
    return m;
}

// Writes the byte order mark and then each character as two bytes. The euro sign U+20AC becomes ac
// 20 in little-endian order and 20 ac in big-endian. One unit is written per character, so the
// text must not need surrogate pairs.
juce::MemoryBlock utf16(const juce::String& s, bool bigEndian)
{
    juce::MemoryBlock m;
    const juce::uint8 bom[2] { (juce::uint8) (bigEndian ? 0xfe : 0xff), (juce::uint8) (bigEndian ? 0xff : 0xfe) };
    m.append(bom, 2);
    for (auto p = s.toUTF16(); ! p.isEmpty(); ++p)
    {
        const auto unit = (juce::uint16) *p.getAddress();
        const juce::uint8 pair[2] { (juce::uint8) (bigEndian ? unit >> 8 : unit & 0xff),
                                    (juce::uint8) (bigEndian ? unit & 0xff : unit >> 8) };
        m.append(pair, 2);
    }
    return m;
}

// A file that cannot be read also gives an empty block, so a test that expects an empty file has
// to check separately that it exists.
juce::MemoryBlock fileBytes(const juce::File& f)
{
    juce::MemoryBlock m;
    f.loadFileAsData(m);
    return m;
}
} // namespace

TEST(TazzoloNotes, FontButtonsStepWithinTenToTwentySix)
{
    struct Case
    {
        int start;
        bool up;
        int expected;
    };
    // A step is taken and the result is then limited to 10 to 26. A stored 40 stepped down would
    // be 39 and therefore lands on 26, while 26 up and 10 down stay where they are.
    const Case cases[] { { 26, true, 26 }, { 10, false, 10 }, { 14, true, 15 }, { 14, false, 13 }, { 40, false, 26 } };
    for (const auto& c : cases)
    {
        // Each case opens its own editor, because the stored size has to be in place when the
        // window is built.
        OpenEditor w(taztest::withProperties({ { "notesSize", c.start }, { "notes", "some text" } }));
        auto& e = w.e();
        EXPECT_FLOAT_EQ(e.notesEditor.getFont().getHeight(), (float) c.start); // used as stored until pressed
        (c.up ? e.fontUpBtn : e.fontDownBtn).onClick();
        EXPECT_EQ((int) w.state()[taz::pNotesSize], c.expected);
        EXPECT_FLOAT_EQ(e.notesEditor.getFont().getHeight(), (float) c.expected);
    }
}

TEST(TazzoloNotes, TypingWritesTheSession)
{
    OpenEditor w(taztest::withProperties({ { "notes", "stored" }, { "min", false } }));
    auto& e = w.e();
    EXPECT_EQ(e.notesEditor.getText(), "stored");
    e.setTab(taz::kTabNotes);
    EXPECT_TRUE(e.notesEditor.isShowing());
    EXPECT_TRUE(e.notesEditor.isMultiLine());
    EXPECT_TRUE(e.notesEditor.getReturnKeyStartsNewLine());
    e.notesEditor.moveCaretToEnd();
    // Inserting at the caret takes the same way as typed text, and the newline must survive it.
    // The change is reported asynchronously, so the state is correct only after deliverChanges.
    e.notesEditor.insertTextAtCaret("\nmore");
    w.deliverChanges();
    EXPECT_EQ(w.state()[taz::pNotes].toString(), "stored\nmore");
}

// The longest run of characters without white space the notes editor has to lay out.
int longestRun(const juce::String& s)
{
    int best = 0, run = 0;
    // The counter falls back to 0 at each white space and the best value is kept: "ab cde" counts
    // 1, 2, 0, 1, 2, 3 and gives 3. The editor's break character has to count as white space here,
    // or the bound checked below could not hold.
    for (auto p = s.getCharPointer(); ! p.isEmpty();)
    {
        run = juce::CharacterFunctions::isWhitespace(p.getAndAdvance()) ? 0 : run + 1;
        best = juce::jmax(best, run);
    }
    return best;
}

TEST(TazzoloNotes, LongWordsAreLaidOutInPiecesAndStoredWhole)
{
    // 16 * 1024 = 16384 characters in one run. The text also holds a shorter run of 300 after "end
    // ", which is used for the insertion later.
    const auto word = juce::String::repeatedString("0123456789abcdef", 1024); // 16 kB, no space
    const auto stored = "see " + word + "\nend " + word.substring(0, 300);
    OpenEditor w(taztest::withProperties({ { "notes", stored }, { "min", false } }));
    auto& e = w.e();
    e.setTab(taz::kTabNotes);
    // What the editor lays out is broken into runs it lays out in linear time...
    EXPECT_LE(longestRun(e.notesEditor.getText()), taz::kRunLimit);
    // ...and what it gives back, saves or stores is the text as it was.
    EXPECT_EQ(e.notesEditor.getNotes(), stored);
    vantor::test::savePng(w.shot(), "tazzolo-notes-long-word");

    // Pasted or typed into the middle of a long run: the run stays bounded, the notes whole.
    e.notesEditor.setCaretPosition(e.notesEditor.getText().indexOf("end ") + 100);
    e.notesEditor.insertTextAtCaret(word.substring(0, 2000));
    w.deliverChanges();
    EXPECT_LE(longestRun(e.notesEditor.getText()), taz::kRunLimit);
    const auto now = w.state()[taz::pNotes].toString();
    // The exact length shows that the 2000 inserted characters arrived and that no layout breaks
    // were counted in or left behind.
    EXPECT_EQ(now.length(), stored.length() + 2000);
    EXPECT_FALSE(now.containsChar(taz::kRunBreak));

    // Copied out, it is the user's text; vertical tabs and page breaks from outside are
    // line breaks.
    e.notesEditor.selectAll();
    e.notesEditor.keyPressed(juce::KeyPress('c', juce::ModifierKeys::commandModifier, 0));
    EXPECT_EQ(juce::SystemClipboard::getTextFromClipboard(), now);
    e.notesEditor.moveCaretToEnd();
    // The literal is split because a hex escape takes as many hex digits as follow: "\x0cc" would
    // be read as one escape and swallow the letter c.
    e.notesEditor.insertTextAtCaret("a\vb\x0c" "c");
    EXPECT_TRUE(e.notesEditor.getNotes().endsWith("a\nb\nc"));

    // Saving writes the notes, not what the editor lays out.
    juce::TemporaryFile temp(".txt");
    ChosenFile chosen { temp.getFile(), {} };
    e.notesDialog = chosen.opener();
    e.saveBtn.onClick();
    const auto saved = e.notesEditor.getNotes().replace("\n", "\r\n");
    EXPECT_EQ(temp.getFile().loadFileAsString(), saved);
}

TEST(TazzoloNotes, SaveWritesUtf8WithCrLfAndNoByteOrderMark)
{
    juce::TemporaryFile temp(".txt");
    const auto target = temp.getFile();
    // An older, longer file there is replaced, not appended to.
    target.replaceWithText(juce::String::repeatedString("old content ", 40));

    OpenEditor w;
    auto& e = w.e();
    ChosenFile chosen { target, {} };
    e.notesDialog = chosen.opener();

    // The accented letter takes two bytes in UTF-8, so the byte comparison below would notice
    // another encoding, and a byte order mark would shift everything by three bytes.
    e.notesEditor.showNotes(juce::String::fromUTF8("caf\xc3\xa9\nmix\nmaster"));
    e.saveBtn.onClick();
    ASSERT_EQ(chosen.asked, std::vector<TazzoloEditor::NotesDialog> { TazzoloEditor::NotesDialog::save });
    const auto expected = juce::String::fromUTF8("caf\xc3\xa9\r\nmix\r\nmaster");
    EXPECT_EQ(fileBytes(target), juce::MemoryBlock(expected.toRawUTF8(), expected.getNumBytesAsUTF8()));

    // Line breaks of any kind come out as one CR LF each; an empty note leaves an empty file.
    struct Case
    {
        const char* text;
        const char* bytes;
    };
    // The second case mixes endings: a lone CR and a lone LF each become CR LF. In the first, an
    // existing CR LF must stay one break and not turn into two.
    const Case cases[] { { "a\r\nb", "a\r\nb" }, { "a\rb\n", "a\r\nb\r\n" }, { "\n\n", "\r\n\r\n" }, { "", "" } };
    for (const auto& c : cases)
    {
        e.notesEditor.showNotes(c.text);
        e.saveBtn.onClick();
        EXPECT_EQ(fileBytes(target).toString(), juce::String(c.bytes)) << c.text;
        EXPECT_TRUE(target.existsAsFile());
    }

    // Cancelling writes nothing anywhere.
    chosen.file = juce::File();
    e.notesEditor.showNotes("not saved");
    e.saveBtn.onClick();
    EXPECT_EQ(fileBytes(target).getSize(), 0u);
}

TEST(TazzoloNotes, LoadReadsUtf8AndUtf16)
{
    const auto text = juce::String::fromUTF8("K\xc3\xa4se\nzwei \xe2\x82\xac");
    const auto crlf = text.replace("\n", "\r\n");
    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
    };
    // Line endings differ on purpose: the big-endian case has plain LF and the others CR LF, yet
    // all must load as the same text with LF. The plain UTF-8 case has no mark, so the loader must
    // recognise it without one.
    const Case cases[] {
        { "utf-8", juce::MemoryBlock(crlf.toRawUTF8(), crlf.getNumBytesAsUTF8()) },
        { "utf-8 with mark", [&] {
             auto m = bytesOf({ 0xef, 0xbb, 0xbf });
             m.append(crlf.toRawUTF8(), crlf.getNumBytesAsUTF8());
             return m;
         }() },
        { "utf-16 little-endian", utf16(crlf, false) },
        { "utf-16 big-endian", utf16(text, true) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        juce::TemporaryFile temp(".txt");
        temp.getFile().replaceWithData(c.bytes.getData(), c.bytes.getSize());

        OpenEditor w(taztest::withProperties({ { "notes", "before" } }));
        ChosenFile chosen { temp.getFile(), {} };
        w.e().notesDialog = chosen.opener();
        w.e().loadBtn.onClick();
        EXPECT_EQ(chosen.asked, std::vector<TazzoloEditor::NotesDialog> { TazzoloEditor::NotesDialog::load });
        EXPECT_EQ(w.e().notesEditor.getText(), text);
        EXPECT_EQ(w.state()[taz::pNotes].toString(), text);
    }

    // A file gone by the time the dialog returns, or a cancelled dialog, changes nothing.
    // Notes replaced by a file can be had back, once.
    {
        juce::TemporaryFile temp(".txt");
        temp.getFile().replaceWithText("from the file");
        OpenEditor w(taztest::withProperties({ { "notes", "a day of notes" }, { "min", false } }));
        ChosenFile chosen { temp.getFile(), {} };
        w.e().notesDialog = chosen.opener();
        w.e().loadBtn.onClick();
        // The file's text replaces the notes in the session at once, and the undo offer is what
        // still holds the old ones.
        EXPECT_EQ(w.state()[taz::pNotes].toString(), "from the file");
        ASSERT_TRUE(w.e().undoBar.isOffering());
        EXPECT_TRUE(w.e().undoBar.isShowing());
        w.e().undoBar.undoBtn.onClick();
        EXPECT_EQ(w.state()[taz::pNotes].toString(), "a day of notes");
        EXPECT_EQ(w.e().notesEditor.getNotes(), "a day of notes");
        EXPECT_FALSE(w.e().undoBar.isOffering());
    }

    // The first entry is a path with no file behind it, the second the default File that stands
    // for a cancelled dialog.
    for (const auto& gone : { juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("no-such-notes.txt"),
                              juce::File() })
    {
        OpenEditor w(taztest::withProperties({ { "notes", "before" } }));
        ChosenFile chosen { gone, {} };
        w.e().notesDialog = chosen.opener();
        w.e().loadBtn.onClick();
        EXPECT_EQ(w.e().notesEditor.getText(), "before");
        EXPECT_EQ(w.state()[taz::pNotes].toString(), "before");
    }
}

TEST(TazzoloNotes, RealDialogsOpenWithTheirTitlesAndStartingPlaces)
{
    OpenEditor w;
    auto& e = w.e();
    e.saveBtn.onClick();
    // The editor owns the chooser and the dialog runs asynchronously, so after the click there is
    // a chooser but no result yet.
    ASSERT_NE(e.chooser, nullptr);
    EXPECT_EQ(e.chooser->getResult(), juce::File());
    auto desktop = juce::File::getSpecialLocation(juce::File::userDesktopDirectory);
    if (! desktop.isDirectory()) // a desktop without that folder starts at home instead
        desktop = juce::File::getSpecialLocation(juce::File::userHomeDirectory);
    // The framework's own dialog (no native one here) is a window titled like the request.
    const auto findDialog = [](const juce::String& title) -> juce::Component* {
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* c = juce::Desktop::getInstance().getComponent(i); c->getName() == title && c->isVisible())
                return c;
        return nullptr;
    };
    // The window appears only while messages are being handled, so the test pumps them until it is
    // found, for at most two seconds.
    vantor::test::pumpUntil([&] { return findDialog("Save notes") != nullptr; }, 2000);
    auto* dialog = findDialog("Save notes");
    ASSERT_NE(dialog, nullptr);
    // Searches the dialog's children depth first. It has to be a std::function because a lambda
    // cannot refer to itself by name, and the cast on the final nullptr gives all return
    // statements one type.
    std::function<juce::FileBrowserComponent*(juce::Component&)> browserIn = [&](juce::Component& c) {
        if (auto* b = dynamic_cast<juce::FileBrowserComponent*>(&c))
            return b;
        for (auto* child : c.getChildren())
            if (auto* b = browserIn(*child))
                return b;
        return (juce::FileBrowserComponent*) nullptr;
    };
    auto* browser = browserIn(*dialog);
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->getRoot(), desktop);
    EXPECT_TRUE(browser->isSaveMode());
    vantor::test::savePng(dialog->createComponentSnapshot(dialog->getLocalBounds()), "tazzolo-save-dialog");

    // Opening the other dialog replaces (and closes) the first.
    e.loadBtn.onClick();
    vantor::test::pumpUntil([&] { return findDialog("Load notes") != nullptr; }, 2000);
    EXPECT_NE(findDialog("Load notes"), nullptr);
    EXPECT_EQ(findDialog("Save notes"), nullptr);
    // Destroying the chooser closes its dialog; a few more messages are pumped before the test
    // looks for the window again.
    e.chooser.reset();
    vantor::test::pumpMessages(20);
    EXPECT_EQ(findDialog("Load notes"), nullptr);
}

TEST(TazzoloTheory, WheelTapsSelectSpokesAndPlayTheirNotes)
{
    struct Case
    {
        const char* where;
        float dx, dy;
        int spoke, note;
    };
    // Spokes are 30 degrees apart, clockwise from 12 o'clock, and the nearest one wins: 44 / 30 is
    // about 1.47 and picks 1, while 46 / 30 is about 1.53 and picks 2. Notes are MIDI numbers from
    // 60 for C, so G is 67. The factors are the sine and cosine of 44 degrees.
    const Case cases[] {
        { "outer ring at 12 o'clock: C", 0, -100, 0, 60 },
        { "middle ring at 3 o'clock: F#m of A", 68, 0, 3, 66 },
        { "inner ring at 6 o'clock: F dim of F#", 0, 39, 6, 65 },
        { "rim of the hub at 9 o'clock: Eb", -24, 0, 9, 63 },
        { "outer ring at 44 degrees: nearer to G", 100 * 0.6946584f, -100 * 0.7193398f, 1, 67 },
        { "outer ring at 46 degrees: nearer to D", 100 * 0.7193398f, -100 * 0.6946584f, 2, 62 },
        { "just inside the reach", 0, 129, 6, 66 },
        { "hub centre clears", 0, -10, -1, -1 },
        { "outside the wheel clears", 0, -140, -1, -1 },
    };
    OpenEditor w(taztest::withProperties({ { "min", false }, { "enChime", false } }));
    auto& e = w.e();
    e.setTab(taz::kTabTheory);
    EXPECT_EQ(e.selectedKey, 0); // C starts selected
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.where);
        // Both values are set to something no tap in the table would give, so a tap that does
        // nothing is noticed. For the two clearing cases the note must stay at -1: the selection
        // goes away and nothing is played.
        e.selectedKey = 5;
        w.processor->pendingNote.store(-1);
        // The wheel's centre is at (250, 250) and y grows downwards, so a dy of -100 is a point
        // above the centre, at 12 o'clock.
        e.mouseDown(taztest::mouseAt(e, { 250.0f + c.dx, 250.0f + c.dy }));
        EXPECT_EQ(e.selectedKey, c.spoke);
        EXPECT_EQ(w.processor->pendingNote.load(), c.note); // whether or not the phase chime is on
    }

    // Other pages ignore the wheel's area.
    e.setTab(taz::kTabFocus);
    e.selectedKey = 4;
    // This point is 100 above the centre, where the theory page would select spoke 0; the
    // selection must stay at 4.
    e.mouseDown(taztest::mouseAt(e, { 250.0f, 150.0f }));
    EXPECT_EQ(e.selectedKey, 4);
}

TEST(TazzoloTheory, PanelLinesOfAKey)
{
    struct Case
    {
        int spoke;
        const char *title, *minor, *signature, *fourFive, *loop;
    };
    // The IV and V are the neighbours on the wheel, one step back and one step on, wrapping at the
    // ends: spoke 0 has F from 11 and G from 1, and spoke 11 has Bb from 10 and C from 0. Spoke 11
    // counts as one flat, 12 - 11, and not as eleven sharps.
    const Case cases[] {
        { 0, "C major", "Am", "no sharps/flats", "F  /  G", "C - Am - F - G  (I-vi-IV-V)" },
        { 6, "F# major", "Ebm", "6 sharps", "B  /  Db", "F# - Ebm - B - Db  (I-vi-IV-V)" },
        { 11, "F major", "Dm", "1 flat", "Bb  /  C", "F - Dm - Bb - C  (I-vi-IV-V)" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(taz::theoryTitle(c.spoke), c.title);
        const auto lines = taz::theoryLines(c.spoke);
        EXPECT_STREQ(lines[0].caption, "RELATIVE MINOR");
        EXPECT_STREQ(lines[1].caption, "KEY SIGNATURE");
        EXPECT_STREQ(lines[2].caption, "IV  /  V");
        EXPECT_STREQ(lines[3].caption, "POP LOOP");
        EXPECT_EQ(lines[0].value, c.minor);
        EXPECT_EQ(lines[1].value, c.signature);
        EXPECT_EQ(lines[2].value, c.fourFive);
        EXPECT_EQ(lines[3].value, c.loop);
    }
}

TEST(TazzoloQuotes, EachQuoteStaysTwentyTwoSeconds)
{
    OpenEditor w;
    auto& e = w.e();
    // Counts are taken relative to this value, so the test does not depend on which quote is shown
    // first.
    const int first = e.quoteIndex;
    // Twelve ticks make a second, so a quote lasts 12 * 22 = 264 ticks. 540 ticks contain two full
    // periods, and the 264 that follow bring the total to 804, past the third change at 792.
    w.ticks(12 * 45);
    EXPECT_EQ(e.quoteIndex, first + 2);
    w.ticks(12 * 22);
    EXPECT_EQ(e.quoteIndex, first + 3);

    // Text and author split at the first bar; the index wraps through all fourteen.
    EXPECT_EQ(taz::quoteText(0), "If it sounds good, it is good.");
    EXPECT_EQ(taz::quoteAuthor(0), "Duke Ellington");
    // 14 * 3 + 13 = 55 wraps to 13. The next line covers a negative index, where the plain %
    // operator would give -1 and not 13.
    EXPECT_EQ(taz::quoteText(14 * 3 + 13), "The most important thing is to listen.");
    EXPECT_EQ(taz::quoteText(-1), taz::quoteText(13));
    for (int i = 0; i < 14; ++i)
    {
        EXPECT_FALSE(taz::quoteText(i).isEmpty());
        EXPECT_FALSE(taz::quoteAuthor(i).isEmpty());
        EXPECT_FALSE(taz::quoteAuthor(i).contains("|"));
    }
}
