#include "editor/TazzoloLookAndFeel.h"

TazzoLNF::TazzoLNF() : LookAndFeel_V4(getLightColourScheme()) {}

FlatTabLNF::FlatTabLNF() : LookAndFeel_V4(getLightColourScheme()) {}

void TazzoLNF::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                    bool highlighted, bool down)
{
    const auto b = button.getLocalBounds().toFloat();
    const juce::Rectangle<float> r(b.getX() + 0.5f, b.getY() + 0.5f, juce::jmax(b.getWidth() - 1.0f, 0.0f),
                                   juce::jmax(b.getHeight() - 1.0f, 0.0f));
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
