#pragma once
// The session notes as the notes editor shows them. The framework's text editor lays out a
// run of characters without a space or line break in time that grows with the square of
// its length (a 16 kB run takes seconds, a 64 kB one minutes, and every repaint pays it
// again), so the view breaks long runs: after every kRunLimit characters of a run it shows a
// line break of its own, a lone carriage return, which the notes never hold (their line
// breaks are line feeds). It never reaches the session: notesFromView removes it, and the
// carriage returns, vertical tabs and form feeds the user brings in become line feeds first.
#include <juce_gui_basics/juce_gui_basics.h>

namespace taz
{
inline constexpr int kRunLimit = 48;
inline constexpr juce::juce_wchar kRunBreak = '\r';

// The text to show for stored notes, and the notes for the text shown.
juce::String notesForView(const juce::String& notes);
juce::String notesFromView(const juce::String& shown);

// A multi-line notes editor that keeps every run of its text within kRunLimit characters,
// whether the text is typed, pasted or set, and copies text out without the sentinels.
class NotesEditor : public juce::TextEditor
{
public:
    NotesEditor();

    // Shows stored notes (no change message).
    void showNotes(const juce::String& notes);
    // The notes as they are to be stored.
    juce::String getNotes() const;

    bool keyPressed(const juce::KeyPress&) override;
    void performPopupMenuAction(int menuItemID) override;

private:
    struct RunFilter : public juce::TextEditor::InputFilter
    {
        juce::String filterNewText(juce::TextEditor&, const juce::String& newInput) override;
    } runFilter;

    void cleanClipboard();
};
} // namespace taz
