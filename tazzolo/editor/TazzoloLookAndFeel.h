#pragma once
// The two looks of Tazzolo's window: TazzoLNF for everything, FlatTabLNF for the tab
// buttons (the editor paints the pill behind the current tab itself).
//
// Button text is one line in the window's face, centred with a fixed side padding, so a
// layout can size a button to its text (buttonTextWidth) and know it is never squeezed.
#include <juce_gui_basics/juce_gui_basics.h>

class TazzoLNF : public juce::LookAndFeel_V4
{
public:
    // The light scheme keeps the framework-drawn parts (menus, scroll bars, dialogs) on paper.
    TazzoLNF();

    void drawButtonBackground(juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                              bool highlighted, bool down) override;
    void fillTextEditorBackground(juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline(juce::Graphics&, int width, int height, juce::TextEditor&) override;

    juce::Font getTextButtonFont(juce::TextButton&, int buttonHeight) override;
    void drawButtonText(juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    juce::Label* createSliderTextBox(juce::Slider&) override;

    // Space left and right of a button's text.
    static constexpr int kButtonTextPad = 4;
    // The face of button text at this button height.
    static juce::Font buttonFont(int buttonHeight);
    // Where a button's text goes, and the narrowest button of this height that holds it.
    static juce::Rectangle<int> buttonTextArea(const juce::Button&);
    static int buttonWidthFor(const juce::String& text, int buttonHeight);
};

class FlatTabLNF : public TazzoLNF
{
public:
    // Tabs show only their text.
    void drawButtonBackground(juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override {}
};

namespace taz
{
// One instance of each look for every window of the program, made with the first window and
// kept until the framework shuts down (after the last window has let go of them).
struct SharedLooks : public juce::DeletedAtShutdown
{
    TazzoLNF tazzo;
    FlatTabLNF flatTab;

    ~SharedLooks() override { clearSingletonInstance(); }

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL(SharedLooks)
};
} // namespace taz
