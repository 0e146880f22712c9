#pragma once
// The two looks of Tazzolo's window: TazzoLNF for everything, FlatTabLNF for the tab
// buttons (the editor paints the pill behind the current tab itself).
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
};

class FlatTabLNF : public juce::LookAndFeel_V4
{
public:
    FlatTabLNF();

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
