/*
 * Holds the drawing primitives the views share, all working in the caller's coordinates and
 * setting their own colours, so the graphics colour is changed after a call. Larger pieces are
 * built from smaller ones: a rack panel ends with four screws, and a jack lamp is body, ring and
 * centre in that order. The lamp's parts can also be drawn separately, which lets a caller keep
 * the unchanging body apart from the pulsing neon. Cable strokes work in two stages: build() does
 * the costly outlining, fill() just colours the result.
 */
#include "TorvakDrawing.h"

#include "TorvakPalette.h"

#include <cmath>

using namespace juce;

namespace torvak::draw
{
// Rounded ends reach half the width past the end points: a 9 pixel stroke covers 4.5 pixels more
// at each end.
PathStrokeType roundStroke(float width) { return { width, PathStrokeType::curved, PathStrokeType::rounded }; }

void strokeLine(Graphics& g, float x1, float y1, float x2, float y2, float width)
{
    Path p;
    p.startNewSubPath(x1, y1);
    p.lineTo(x2, y2);
    g.strokePath(p, roundStroke(width));
}

void centredText(Graphics& g, const String& text, Rectangle<float> area)
{
    g.drawText(text, area, Justification::centred, false);
}

Rectangle<float> intRect(float x, float y, int w, int h)
{
    return Rectangle<int>((int) std::floor(x), (int) std::floor(y), w, h).toFloat();
}

// Painted from back to front, so the order matters: the body covers all of the shadow but its
// lowest 4 pixels, and the screws lie on top of the rim.
void rackPanel(Graphics& g, float x, float y, float w, float h)
{
    g.setColour(Colour(0x99000000));
    g.fillRoundedRectangle(x, y + 4, w, h, 11.0f);

    ColourGradient body(Colour(0xff2c2420), 0, y, Colour(0xff0c0908), 0, y + h, false);
    body.addColour(0.1, Colour(0xff3a2f29));
    g.setGradientFill(body);
    g.fillRoundedRectangle(x, y, w, h, 11.0f);

    g.setColour(Colours::white.withAlpha(0.06f));
    strokeLine(g, x + 10, y + 2.6f, x + w - 10, y + 2.6f, 1.3f);

    g.setColour(Colours::black);
    g.drawRoundedRectangle(x, y, w, h, 11.0f, 1.6f);

    g.setColour(kNeon.withAlpha(0.16f));
    g.drawRoundedRectangle(x + 2.2f, y + 2.2f, w - 4.4f, h - 4.4f, 9.5f, 1.0f);

    screw(g, x + 12, y + 12);
    screw(g, x + w - 12, y + 12);
    screw(g, x + 12, y + h - 12);
    screw(g, x + w - 12, y + h - 12);
}

namespace
{
// A steel disc of radius r centred at (x, y), lit from the top left, in a dark ring.
void steelDisc(Graphics& g, float x, float y, float r, Colour shade, Colour ring, float ringWidth)
{
    const Rectangle<float> disc(x - r, y - r, 2 * r, 2 * r);
    g.setGradientFill(ColourGradient(kSteelHi, x - r, y - r, shade, x + r, y + r, false));
    g.fillEllipse(disc);
    g.setColour(ring);
    g.drawEllipse(disc, ringWidth);
}
} // namespace

void screw(Graphics& g, float x, float y)
{
    steelDisc(g, x, y, 6, Colour(0xff3a3d42), Colour(0xff141517), 1.0f);
    g.setColour(Colour(0xff141517).withAlpha(0.85f));
    strokeLine(g, x - 4, y - 2, x + 4, y + 2, 1.4f);
}

// Only the positive half of the sine counts, and its fourth power narrows it to a short flash.
// Phase 0.25 gives the peak of 1, phase 0.125 gives about 0.59, and from 0.5 to 1 the lamp rests
// at 0.45.
float jackLampPulse(float phase)
{
    const float wave = jmax(std::sin(MathConstants<float>::twoPi * phase), 0.0f);
    return 0.45f + 0.55f * wave * wave * wave * wave;
}

void jackLampBody(Graphics& g, float x, float y)
{
    steelDisc(g, x, y, 9, Colour(0xff2a2d31), Colour(0xff0a0b0c), 1.2f);

    g.setColour(Colour(0xff141517));
    g.fillEllipse(x - 5, y - 5, 10, 10);
}

void jackLampRing(Graphics& g, float x, float y, float alpha)
{
    g.setColour(kNeon.withAlpha(alpha));
    g.drawEllipse(x - 6.5f, y - 6.5f, 13, 13, 2.0f);
}

void jackLampCentre(Graphics& g, float x, float y, float alpha)
{
    g.setColour(kNeonHot.withAlpha(alpha));
    g.fillEllipse(x - 2, y - 2, 4, 4);
}

void jackLamp(Graphics& g, float x, float y, float phase)
{
    const float pulse = jackLampPulse(phase);
    jackLampBody(g, x, y);
    // The ring swings more than the centre: between rest and peak its alpha goes from about 0.25
    // to 0.55, the centre's from about 0.73 to 1.
    jackLampRing(g, x, y, 0.55f * pulse);
    jackLampCentre(g, x, y, 0.5f * pulse + 0.5f);
}

// Replaces both outlines, so it must be called again whenever the cable path changes. Before the
// first call the paths are empty and fill() draws nothing.
void CableStrokes::build(const Path& cables)
{
    roundStroke(9.0f).createStrokedPath(glow, cables);
    roundStroke(3.6f).createStrokedPath(tube, cables);
}

// The wide glow goes first so that the tube stays bright on top. Breath moves only the tube, from
// 0.55 to 0.8 alpha at full flicker, while flicker dims both together.
void CableStrokes::fill(Graphics& g, float breath, float flicker) const
{
    g.setColour(kNeon.withAlpha(0.2f * flicker));
    g.fillPath(glow);
    g.setColour(kNeon.withAlpha((0.55f + 0.25f * breath) * flicker));
    g.fillPath(tube);
}
} // namespace torvak::draw
