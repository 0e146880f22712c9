/*
 * Converts notes between their stored form and the form shown, in which long runs are split by
 * kRunBreak. withRunBreaks does the splitting both for a whole text and for a typed or pasted
 * piece, where the input filter first measures the runs the piece will touch. notesFromView takes
 * the breaks out again, for storage and for text copied or cut by key or popup menu.
 */
#include "editor/NotesView.h"

namespace taz
{
namespace
{
bool breaksRun(juce::juce_wchar c) noexcept
{
    // kRunBreak is itself white space, so a run that was already split is counted from its last
    // break.
    return juce::CharacterFunctions::isWhitespace(c);
}

// Line breaks of every kind from outside become line feeds; then every run is broken after
// kRunLimit characters. `before` and `after` are the lengths of the runs the text joins on
// its left and right.
juce::String withRunBreaks(const juce::String& text, int before, int after)
{
    juce::MemoryOutputStream out(text.getNumBytesAsUTF8() + (size_t) (text.length() / kRunLimit) + 8);
    int run = before;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        auto c = p.getAndAdvance();
        if (c == '\r' && *p == '\n')
            continue; // CR LF: the LF follows
        if (c == '\r' || c == 0x0b || c == 0x0c)
            c = '\n';
        if (breaksRun(c))
        {
            run = 0;
        }
        else if (++run > kRunLimit)
        {
            // The break goes before the character that would exceed the limit, and that character
            // starts the next run at 1. A run of 100 gets breaks before its 49th and 97th
            // characters.
            out.appendUTF8Char(kRunBreak);
            run = 1;
        }
        out.appendUTF8Char(c);
    }
    // The text to the right is not rewritten, so the join is split here: 30 characters put before
    // a run of 20 would make 50, over the limit of 48.
    if (run > 0 && after > 0 && run + after > kRunLimit)
        out.appendUTF8Char(kRunBreak);
    return out.toUTF8();
}

// Characters of the run that ends (or, with fromEnd false, starts) the text.
int runAtEdge(const juce::String& text, bool fromEnd)
{
    int n = 0;
    if (fromEnd)
    {
        for (int i = text.length(); --i >= 0 && ! breaksRun(text[i]);)
            ++n;
    }
    else
    {
        for (auto p = text.getCharPointer(); ! p.isEmpty() && ! breaksRun(*p); ++p)
            ++n;
    }
    return n;
}
} // namespace

juce::String notesForView(const juce::String& notes)
{
    return withRunBreaks(notes, 0, 0);
}

juce::String notesFromView(const juce::String& shown)
{
    return shown.removeCharacters(juce::String::charToString(kRunBreak));
}

juce::String NotesEditor::RunFilter::filterNewText(juce::TextEditor& editor, const juce::String& newInput)
{
    // The selection is about to be replaced, so the neighbours are what lies before its start and
    // after its end.
    const auto selection = editor.getHighlightedRegion();
    const int before = runAtEdge(editor.getTextInRange({ juce::jmax(0, selection.getStart() - kRunLimit),
                                                         selection.getStart() }),
                                 true);
    const int after = runAtEdge(editor.getTextInRange({ selection.getEnd(), selection.getEnd() + kRunLimit }), false);
    return withRunBreaks(newInput, before, after);
}

NotesEditor::NotesEditor()
{
    // False leaves ownership here: the filter is a member and must not be deleted by the editor.
    setInputFilter(&runFilter, false);
}

void NotesEditor::showNotes(const juce::String& notes)
{
    setText(notesForView(notes), false);
}

juce::String NotesEditor::getNotes() const
{
    return notesFromView(getText());
}

void NotesEditor::cleanClipboard()
{
    const auto copied = juce::SystemClipboard::getTextFromClipboard();
    if (copied.containsChar(kRunBreak))
        juce::SystemClipboard::copyTextToClipboard(notesFromView(copied));
}

bool NotesEditor::keyPressed(const juce::KeyPress& key)
{
    // The base class fills the clipboard, so cleaning has to come after it.
    const bool handled = TextEditor::keyPressed(key);
    const auto command = juce::ModifierKeys::commandModifier;
    if (handled
        && (key == juce::KeyPress('c', command, 0) || key == juce::KeyPress('x', command, 0)
            || key == juce::KeyPress(juce::KeyPress::insertKey, juce::ModifierKeys::ctrlModifier, 0)
            || key == juce::KeyPress(juce::KeyPress::deleteKey, juce::ModifierKeys::shiftModifier, 0)))
        cleanClipboard();
    return handled;
}

void NotesEditor::performPopupMenuAction(int menuItemID)
{
    TextEditor::performPopupMenuAction(menuItemID);
    if (menuItemID == juce::StandardApplicationCommandIDs::copy || menuItemID == juce::StandardApplicationCommandIDs::cut)
        cleanClipboard();
}
} // namespace taz
