/*
 * Draws the board's lamp switches, stepped selector, cabinet lamp and preset name, and sets up its
 * knobs. Two local helpers, drawLamp and drawCaption, give switch cells and the cabinet lamp the
 * same look. Knobs, switches and selectors are buffered as images, so a change of state shows only
 * once it triggers a repaint. The selector follows its parameter: a click writes the parameter,
 * and the attachment's callback then moves the lit segment. The cabinet lamp and the preset name
 * are told what to show from outside, and repaint only if that differs.
 */
#include "TorvakControls.h"

#include "TorvakEditor.h"
#include "TorvakPalette.h"

using namespace juce;

namespace torvak
{
namespace
{
const Colour kAmber { 0xffffa21e }; // a cab.wav that was refused

// A round panel lamp of diameter `size` centred at (x, y), lit in `colour` or dark.
void drawLamp(Graphics& g, float x, float y, float size, bool lit, Colour colour)
{
    const float r = size / 2;
    // The bezel reaches 3 pixels past the glass on each side, so a lamp of size 16 covers 22
    // pixels. Callers placing something beside a lamp must allow for those 6 extra pixels.
    const Rectangle<float> bezel(x - r - 3, y - r - 3, size + 6, size + 6);
    g.setGradientFill(ColourGradient(kSteelHi, bezel.getX(), bezel.getY(), Colour(0xff2a2d31), bezel.getRight(),
                                     bezel.getBottom(), false));
    g.fillEllipse(bezel);
    g.setColour(Colour(0xff0a0b0c));
    g.drawEllipse(bezel, 1.0f);

    const Rectangle<float> glass(x - r, y - r, size, size);
    if (lit)
    {
        g.setColour(colour.withAlpha(0.35f));
        // The halo spreads 2 pixels, which keeps it inside the 3 pixel bezel.
        g.fillEllipse(glass.expanded(2.0f));
        g.setGradientFill(ColourGradient(kNeonHot, x, y, colour, x + r, y + r, true));
        g.fillEllipse(glass);
    }
    else
    {
        g.setGradientFill(ColourGradient(Colour(0xff3a1418), x - r * 0.4f, y - r * 0.4f, Colour(0xff120607), x + r, y + r,
                                         true));
        g.fillEllipse(glass);
        g.setColour(Colours::white.withAlpha(0.12f));
        g.fillEllipse(x - r * 0.55f, y - r * 0.6f, r * 0.6f, r * 0.45f);
    }
    g.setColour(Colour(0xff0a0b0c));
    g.drawEllipse(glass, 1.0f);
}

// Draws the text twice, first a dark copy one pixel lower, so that it stays readable on a textured
// ground.
void drawCaption(Graphics& g, const String& text, Rectangle<float> area, Colour colour)
{
    g.setFont(TorvakEditor::stencil(9.5f));
    g.setColour(Colours::black.withAlpha(0.6f));
    g.drawText(text, area.translated(0, 1), Justification::centred, false);
    g.setColour(colour);
    g.drawText(text, area, Justification::centred, false);
}
} // namespace

void configureKnob(Slider& knob, LookAndFeel& look, Component* popupParent)
{
    knob.setSliderStyle(Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle(Slider::NoTextBox, false, 0, 0);
    // The slider keeps a pointer to the look, so `look` must outlive the knob or be cleared from
    // it first, as TorvakEditor's destructor does.
    knob.setLookAndFeel(&look);
    knob.setPopupDisplayEnabled(true, true, popupParent, 2000);
    // The board repaints 30 times a second but a knob face changes only with its value:
    // keep each face as a cached image (at the screen's pixel scale) between changes.
    knob.setBufferedToImage(true);
}

//==============================================================================
LampSwitch::LampSwitch(const String& caption, Style s) : Button(caption), style(s)
{
    setClickingTogglesState(true);
    // The cached face is redrawn when the button repaints itself, which it does on a change of
    // toggle or hover state.
    setBufferedToImage(true);
}

void LampSwitch::paintButton(Graphics& g, bool highlighted, bool)
{
    const bool lit = getToggleState();
    const auto b = getLocalBounds().toFloat();
    if (style == Style::cell)
    {
        // Lamp and caption sit at fixed heights: the bezel covers y 9 to 31 and the caption y 46
        // to 58, so a cell must be at least 58 pixels high.
        drawLamp(g, b.getCentreX(), 20.0f, 16.0f, lit, kNeon);
        drawCaption(g, getButtonText(), { 0, 46, b.getWidth(), 12 }, kBone.withAlpha(highlighted ? 1.0f : 0.92f));
        return;
    }

    // The lamp and the stage's name, centred together.
    const auto font = TorvakEditor::stencil(11.5f);
    const float textWidth = (float) font.getStringWidth(getButtonText());
    const float lampSize = 10.0f, gap = 8.0f;
    // The 6 is the bezel's 3 pixels on both sides of the lamp. With text 40 wide in a button 100
    // wide the group is 64 wide and starts at 18: the lamp's centre is at 26, the text runs from
    // 42 to 82, and 18 pixels stay free at either end.
    const float left = b.getCentreX() - (lampSize + 6 + gap + textWidth) / 2;
    drawLamp(g, left + 3 + lampSize / 2, b.getCentreY(), lampSize, lit, kNeon);
    g.setFont(font);
    g.setColour(lit ? kNeon.withAlpha(0.95f) : kBone.withAlpha(highlighted ? 0.8f : 0.6f));
    // Two spare pixels of width keep rounding in the measured text from cutting off the last
    // letter.
    g.drawText(getButtonText(), Rectangle<float>(left + lampSize + 6 + gap, 0, textWidth + 2, b.getHeight()),
               Justification::centredLeft, false);
}

//==============================================================================
StepSelector::StepSelector(RangedAudioParameter& parameter)
    : items(parameter.getAllValueStrings()), attachment(parameter, [this](float v) {
          index = roundToInt(v);
          repaint();
      })
{
    setBufferedToImage(true);
    // Calls the callback above with the parameter's present value, so the right segment is lit
    // before the first paint. The callback writes `index`, which is declared before `attachment`
    // and so already exists.
    attachment.sendInitialUpdate();
}

// Each edge is computed from the full width, so neighbours share an edge and the last segment ends
// exactly at the right border. A width of 100 with three items gives 0 to 33, 33 to 66 and 66 to
// 100. An empty list counts as one segment, which avoids dividing by zero.
Rectangle<int> StepSelector::segmentBounds(int segment) const
{
    const int n = jmax(1, items.size());
    const int x0 = getWidth() * segment / n, x1 = getWidth() * (segment + 1) / n;
    return { x0, 0, x1 - x0, getHeight() };
}

void StepSelector::paint(Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    g.setColour(Colour(0xff0c0908));
    g.fillRoundedRectangle(b, 4.0f);
    g.setFont(TorvakEditor::stencil(9.5f));
    for (int i = 0; i < items.size(); ++i)
    {
        const auto seg = segmentBounds(i).toFloat();
        if (i == index)
        {
            g.setColour(kNeon.withAlpha(0.85f));
            g.fillRoundedRectangle(seg.reduced(1.5f), 3.0f);
            g.setColour(kNeonHot);
        }
        else
        {
            // The first segment has no divider, as the frame already marks its left edge.
            if (i > 0)
            {
                g.setColour(kNeon.withAlpha(0.25f));
                g.fillRect(seg.getX(), seg.getY() + 4, 1.0f, seg.getHeight() - 8);
            }
            g.setColour(kBone.withAlpha(0.6f));
        }
        g.drawText(items[i], seg, Justification::centred, false);
    }
    g.setColour(kNeon.withAlpha(0.45f));
    g.drawRoundedRectangle(b.reduced(0.5f), 4.0f, 1.0f);
}

// Leaves `index` alone: the parameter change comes back through the attachment, which keeps the
// display in step with the host. A click on the lit segment does nothing, so the host gets no
// empty gesture.
void StepSelector::mouseDown(const MouseEvent& e)
{
    for (int i = 0; i < items.size(); ++i)
        if (segmentBounds(i).contains(e.getPosition()) && i != index)
            attachment.setValueAsCompleteGesture((float) i);
}

//==============================================================================
void CabLamp::show(Kind newKind, const String& newCaption, const String& tooltip)
{
    // The editor calls this several times a second with mostly unchanged values, so an equal state
    // returns before it costs a repaint.
    if (newKind == kind && newCaption == caption && tooltip == getTooltip())
        return;
    kind = newKind;
    caption = newCaption;
    setTooltip(tooltip);
    repaint();
}

void CabLamp::paint(Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    // A refused file still lights the lamp, in amber, so that it can't be mistaken for the dark
    // built-in state.
    drawLamp(g, b.getCentreX(), 20.0f, 16.0f, kind != Kind::builtIn, kind == Kind::refused ? kAmber : kNeon);
    drawCaption(g, caption, { 0, 46, b.getWidth(), 12 },
                kind == Kind::refused ? kAmber : kBone.withAlpha(kind == Kind::user ? 0.92f : 0.6f));
}

//==============================================================================
void PresetName::setText(const String& newText)
{
    if (newText != text)
    {
        text = newText;
        repaint();
    }
}

void PresetName::paint(Graphics& g)
{
    g.setFont(TorvakEditor::stencil(11.0f));
    g.setColour(kBone.withAlpha(0.9f));
    // A long name is squeezed to as little as 70 percent of its width on one line before it is
    // shortened.
    g.drawFittedText(text, getLocalBounds(), Justification::centred, 1, 0.7f);
}

void PresetName::mouseUp(const MouseEvent& e)
{
    // The release counts only inside the bounds, so dragging off the name before letting go
    // cancels the click.
    if (onClick != nullptr && getLocalBounds().contains(e.getPosition()))
        onClick();
}
} // namespace torvak
