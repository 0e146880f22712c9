#pragma once
// The late-1990s desktop look of the chat window: system font, bevels, combo boxes,
// pop-up menus and the segmented MIX meter.
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

// The first of the classic system families that is installed, else the default sans-serif.
juce::String chooseWin95Family(const juce::StringArray& installedFamilies);

// The window's font. The family is chosen once per process, on the first call.
juce::Font win95Font(float height, bool bold);

// A filled rectangle with a one-pixel 3-D edge: raised for panels, sunken for wells.
void bevelBox(juce::Graphics& g, juce::Rectangle<float> area, bool raised, juce::Colour fill);

// One-pixel edges along a rectangle's inside: top and left in one colour, then bottom and
// right in the other (light then dark is raised, dark then light sunken).
void bevelEdges(juce::Graphics& g, juce::Rectangle<float> area, juce::Colour topLeft, juce::Colour bottomRight);

namespace halcyra
{
// Nearest integer, an exact half going to the even neighbour (independent of the FPU mode).
inline double roundHalfEven(double x)
{
    const double lower = std::floor(x);
    const double frac = x - lower;
    if (frac > 0.5 || (frac == 0.5 && std::fmod(lower, 2.0) != 0.0))
        return lower + 1.0;
    return lower;
}
} // namespace halcyra

// Number of lit meter segments (of 20) for a value: linear in the value, halves to even.
int mixLitSegments(double value, double minimum, double maximum);

class Win95LAF : public juce::LookAndFeel_V4
{
public:
    void drawPopupMenuBackground(juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem(juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                           bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                           const juce::String& shortcutKeyText, const juce::Drawable* icon,
                           const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    // Items draw their text 20 px in with 34 px kept on the right for the sub-menu
    // arrow; the ideal width makes room for both, so the widest item is not cut short.
    void getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                   int& idealWidth, int& idealHeight) override;
    void drawComboBox(juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                      int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont(juce::ComboBox&) override;
};

class UvMixLAF : public juce::LookAndFeel_V4
{
public:
    void drawLinearSlider(juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                          float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                          juce::Slider&) override;
};
