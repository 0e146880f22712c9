#pragma once
// The Preferences dialog: every parameter of the sound on five tabs, in the period's own
// controls (sliders with a value box, check boxes, a spin box, drop-down lists), styled by
// the window's colour scheme. It lies over the chat window; OK, "x" or Escape close it.
#include "HalcyraLookAndFeel.h"
#include "HalcyraPalette.h"
#include "StripButton.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

namespace halcyra
{
// Where each parameter lives in the dialog and the unit its value box shows.
struct Placement
{
    const char* id;
    int tab;
    const char* unit;
};

inline constexpr std::array<const char*, 5> kPreferenceTabs { "Tape", "Room", "Static", "CRT", "Output" };

inline constexpr std::array<Placement, 23> kPlacements { {
    { "slow", 0, "%" },      { "float", 0, "%" },     { "chorus", 0, "%" },     { "haze", 0, "%" },
    { "hazedrive", 0, "%" }, { "hicut", 0, "%" },     { "smear", 0, "%" },      { "size", 1, "%" },
    { "decay", 1, "%" },     { "predelay", 1, "ms" }, { "shimmer", 1, "%" },    { "reverse", 1, "%" },
    { "mood", 1, "" },       { "noise", 2, "" },      { "static", 2, "%" },     { "statictone", 2, "%" },
    { "crt", 3, "" },        { "crtbits", 3, "bits" }, { "crtrate", 3, "Hz" },  { "squash", 3, "%" },
    { "mono", 3, "" },       { "mix", 4, "%" },       { "out", 4, "dB" },
} };

// A value box's text: whole numbers without decimals, a dB value with its sign.
juce::String valueText(double value, const juce::String& unit);
} // namespace halcyra

// Sliders, check boxes, spin buttons and tabs of a late-1990s dialog, in the scheme's colours.
class PreferencesLAF : public Win95LAF
{
public:
    void setScheme(const halcyra::Scheme& s);

    void drawLinearSlider(juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                          float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    // A spin box's arrows stack at its right, beside the value.
    juce::Slider::SliderLayout getSliderLayout(juce::Slider&) override;
    juce::Button* createSliderButton(juce::Slider&, bool isIncrement) override;
    void drawLabel(juce::Graphics&, juce::Label&) override;
    void drawToggleButton(juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;
    void drawButtonBackground(juce::Graphics&, juce::Button&, const juce::Colour&, bool highlighted,
                              bool down) override;
    juce::Font getTextButtonFont(juce::TextButton&, int buttonHeight) override;
    int getTabButtonBestWidth(juce::TabBarButton&, int tabDepth) override;
    void drawTabButton(juce::TabBarButton&, juce::Graphics&, bool isMouseOver, bool isMouseDown) override;
    void drawTabbedButtonBarBackground(juce::TabbedButtonBar&, juce::Graphics&) override {}
    void drawTabAreaBehindFrontButton(juce::TabbedButtonBar&, juce::Graphics&, int w, int h) override;

    juce::Colour face, text, field, lightEdge, darkEdge;
};

class PreferencesDialog : public juce::Component
{
public:
    explicit PreferencesDialog(juce::AudioProcessorValueTreeState& params);
    ~PreferencesDialog() override;

    void setScheme(const halcyra::Scheme& s);
    // Shows the dialog in front, on the given tab.
    void open(int tab);

    // The control bound to a parameter, and its tab; nullptr and -1 for none.
    juce::Component* controlFor(const juce::String& paramID) const;
    int tabOf(const juce::String& paramID) const;
    juce::TabbedComponent& tabs() { return tabbed; }

    void paint(juce::Graphics& g) override;
    void resized() override;
    bool keyPressed(const juce::KeyPress& key) override;

    std::function<void()> onClose;

private:
    struct Row;
    class Page;

    void close();

    PreferencesLAF laf;
    halcyra::Scheme scheme = halcyra::schemeAt(halcyra::kDefaultScheme);
    juce::TabbedComponent tabbed { juce::TabbedButtonBar::TabsAtTop };
    std::vector<Page*> pages; // owned by the tabs
    juce::TextButton closeButton { "x" };
    juce::TextButton okButton { "OK" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PreferencesDialog)
};

// The controls strip's button for the dialog: three little faders.
class PreferencesButton : public StripButton
{
public:
    PreferencesButton() : StripButton("Preferences") {}
    void paint(juce::Graphics& g) override;

    juce::Colour ink { 0xff1a2036 };
};
