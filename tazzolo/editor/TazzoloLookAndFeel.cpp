/*
 * Draws the window's buttons and text fields, sets up slider text boxes, and works out how wide a
 * button must be for its text. Width, font and text area come from shared static helpers, so the
 * size a layout asks for agrees with what drawButtonText paints later. The framework paints a
 * button's ground first and its text after. A fully transparent ground marks a flat button, which
 * gets a shade only while hovered or pressed. Colours are looked up on the component at each
 * paint, so recolouring a component needs no change here.
 */
#include "editor/TazzoloLookAndFeel.h"

#include "editor/TazzoloPalette.h"

#include <cmath>

TazzoLNF::TazzoLNF() : LookAndFeel_V4(getLightColourScheme()) {}

juce::Font TazzoLNF::buttonFont(int buttonHeight)
{
    // About half the button's height, held within 8 to 13: a height of 20 gives 10.4, and 25 or
    // more gives 13.
    return taz::tw(juce::jlimit(8.0f, 13.0f, 0.52f * (float) buttonHeight), true);
}

juce::Rectangle<int> TazzoLNF::buttonTextArea(const juce::Button& b)
{
    return b.getLocalBounds().reduced(kButtonTextPad, 0);
}

int TazzoLNF::buttonWidthFor(const juce::String& text, int buttonHeight)
{
    // Text 40.3 wide needs 41 + 8 + 2 = 51. The 2 spare pixels keep rounding from cutting the text
    // short with an ellipsis.
    return (int) std::ceil(buttonFont(buttonHeight).getStringWidthFloat(text)) + 2 * kButtonTextPad + 2;
}

juce::Font TazzoLNF::getTextButtonFont(juce::TextButton&, int buttonHeight)
{
    return buttonFont(buttonHeight);
}

void TazzoLNF::drawButtonText(juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto colour = button.findColour(button.getToggleState() ? juce::TextButton::textColourOnId
                                                                  : juce::TextButton::textColourOffId);
    g.setColour(colour.withMultipliedAlpha(button.isEnabled() ? 1.0f : 0.5f));
    g.setFont(getTextButtonFont(button, button.getHeight()));
    g.drawText(button.getButtonText(), buttonTextArea(button), juce::Justification::centred, true);
}

juce::Label* TazzoLNF::createSliderTextBox(juce::Slider& slider)
{
    auto* label = LookAndFeel_V4::createSliderTextBox(slider);
    label->setFont(taz::tw(12.0f, false));
    // While it is typed in, the box keeps the slider's own text and ground: the framework
    // gives its editor an opaque ground (a transparent one turning black).
    label->setColour(juce::Label::textWhenEditingColourId, slider.findColour(juce::Slider::textBoxTextColourId));
    label->setColour(juce::Label::backgroundWhenEditingColourId,
                     slider.findColour(juce::Slider::textBoxBackgroundColourId));
    return label;
}

void TazzoLNF::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                    bool highlighted, bool down)
{
    const auto b = button.getLocalBounds().toFloat();
    const juce::Rectangle<float> r(b.getX() + 0.5f, b.getY() + 0.5f, juce::jmax(b.getWidth() - 1.0f, 0.0f),
                                   juce::jmax(b.getHeight() - 1.0f, 0.0f));
    // Half the drawn height, up to 10, so low buttons get fully round ends: a height of 17 gives
    // 8.
    const float corner = b.getHeight() <= 1.0f ? 0.0f : juce::jmin((b.getHeight() - 1.0f) / 2.0f, 10.0f);

    if (backgroundColour.isTransparent())
    {
        // Flat buttons (row actions) only answer the pointer.
        if (! (highlighted || down))
            return;
        g.setColour(button.findColour(juce::TextButton::textColourOffId).withAlpha(down ? 0.16f : 0.08f));
        g.fillRoundedRectangle(r, corner);
        return;
    }

    // The shadow is the same shape one pixel lower, so it has to be painted before the ground that
    // covers most of it.
    g.setColour(juce::Colours::black.withAlpha(0.12f));
    g.fillRoundedRectangle(r.translated(0.0f, 1.0f), corner);
    g.setColour(down ? backgroundColour.darker(0.12f) : highlighted ? backgroundColour.brighter(0.06f) : backgroundColour);
    g.fillRoundedRectangle(r, corner);
}

void TazzoLNF::fillTextEditorBackground(juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    g.setColour(editor.findColour(juce::TextEditor::backgroundColourId));
    g.fillRoundedRectangle(0.0f, 0.0f, (float) width, (float) height, 8.0f);
}

void TazzoLNF::drawTextEditorOutline(juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    const juce::Rectangle<float> r(0.6f, 0.6f, (float) width - 1.2f, (float) height - 1.2f);
    if (editor.hasKeyboardFocus(true))
    {
        g.setColour(editor.findColour(juce::TextEditor::focusedOutlineColourId));
        g.drawRoundedRectangle(r, 8.0f, 1.6f);
    }
    else
    {
        g.setColour(editor.findColour(juce::TextEditor::outlineColourId));
        g.drawRoundedRectangle(r, 8.0f, 1.1f);
    }
}

namespace taz
{
JUCE_IMPLEMENT_SINGLETON(SharedLooks)
} // namespace taz
