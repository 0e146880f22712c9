#pragma once
// The small components of Tazzolo's list pages and header: a round check box, an icon
// button drawn by a callback, and the rows of the to-do list, the links and the kanban board.
// Rows hold a handle to their node of the session tree and write every edit through it.
#include "editor/TazzoloPalette.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A two-state check box: a sage disc with a tick when on, an empty ring when off.
class IosCheck : public juce::Component
{
public:
    explicit IosCheck(const taz::Palette& p) : palette(p) {}
    void mouseUp(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;

    const taz::Palette& palette;
    bool on = false;
    std::function<void(bool)> onToggle;
};

// A button whose face is whatever its callback draws.
class IconBtn : public juce::Button
{
public:
    IconBtn() : juce::Button({}) {}
    void paintButton(juce::Graphics& g, bool highlighted, bool down) override;

    std::function<void(juce::Graphics&, bool highlighted, bool down)> drawIcon;
};

// A component whose face is whatever its callback draws (the kanban board's columns).
class PaintedPane : public juce::Component
{
public:
    void paint(juce::Graphics& g) override
    {
        if (onPaint)
            onPaint(g);
    }

    std::function<void(juce::Graphics&)> onPaint;
};

// A strip that says what was just undone-ably thrown away, with "Undo" and a close button.
class UndoBar : public juce::Component
{
public:
    explicit UndoBar(const taz::Palette&);

    // Shows the message and keeps the way back until it is used or closed.
    void offer(const juce::String& message, std::function<void()> undo);
    void dismiss();
    bool isOffering() const noexcept { return undo != nullptr; }
    // Takes the palette's colours again (after a theme change).
    void restyle();

    void resized() override;
    void paint(juce::Graphics&) override;

    static constexpr int kHeight = 34;

    const taz::Palette& palette;
    juce::Label message;
    juce::TextButton undoBtn { "Undo" };
    juce::TextButton closeBtn { "x" };
    std::function<void()> undo;
    // After the bar was used or closed (the window lays itself out again).
    std::function<void()> onDone;
};

class TodoRow : public juce::Component
{
public:
    TodoRow(juce::ValueTree node, const taz::Palette&, std::function<void()> onChange);

    void resized() override;
    void paint(juce::Graphics&) override;
    void paintOverChildren(juce::Graphics&) override;

    const taz::Palette& palette;
    juce::ValueTree node;
    std::function<void()> onChange;
    IosCheck check { palette };
    juce::Label textLabel;
    juce::TextButton delBtn { "x" };
};

class LinkRow : public juce::Component
{
public:
    LinkRow(juce::ValueTree node, const taz::Palette&, std::function<void()> onChange);

    void resized() override;
    void paint(juce::Graphics&) override;
    void mouseUp(const juce::MouseEvent&) override;

    // Where "open" is painted: just left of the delete button, as wide as the word, never
    // under the delete button or the label, so a click on it opens the link.
    juce::Rectangle<int> openLabelArea() const;
    static juce::Font openFont();

    const taz::Palette& palette;
    juce::ValueTree node;
    std::function<void()> onChange;
    juce::TextButton openBtn;
    juce::TextButton delBtn { "x" };
    // Given the address when the link is clicked; the editor routes it to its safe opener.
    std::function<void(const juce::String& url)> openUrl;

private:
    juce::String url; // as it was when the row was built
};

class CardRow : public juce::Component
{
public:
    CardRow(juce::ValueTree node, const taz::Palette&, juce::Colour colour, std::function<void(int)> onMove,
            std::function<void()> onDelete);

    void resized() override;
    void paint(juce::Graphics&) override;

    const taz::Palette& palette;
    juce::ValueTree node;
    std::function<void(int)> onMove;
    std::function<void()> onDelete;
    juce::Label textLabel;
    juce::TextButton leftBtn { "<" };
    juce::TextButton rightBtn { ">" };
    juce::TextButton delBtn { "x" };
    juce::Colour colour;

    // White tinted toward the column's colour.
    juce::Colour faceColour() const;
};

namespace taz
{
// Row actions: a flat button with only its text coloured.
void styleFlatButton(juce::TextButton& b, juce::Colour text);
// Selected text and the caret of anything typed into, in ink on the brew accent.
void styleSelection(juce::Component& c, const Palette& palette);
// An editable label that stays readable on paper while it is being edited.
void styleEditableLabel(juce::Label& l, const Palette& palette);

// Card text: the theme's ink where it reads on the card's face, else the light themes' ink.
juce::Colour cardInk(juce::Colour face, const Palette& palette);

// A stored text as a label shows it: at most this many characters (stored values are any
// length; the framework lays out label and tooltip text in time that grows with the square
// of a long word). Editing such a label stores what it shows.
inline constexpr int kMaxShownChars = 500;
juce::String shownText(const juce::String& stored);

// Where a done item's strike-through runs, for a label at these bounds and a text this wide.
juce::Line<float> strikeLine(juce::Rectangle<int> labelBounds, float textWidth) noexcept;
} // namespace taz
