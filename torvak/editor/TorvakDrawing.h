#pragma once
// Drawing pieces every view of the board shares: rack panels, jack lamps, neon cables,
// strokes and captions.
#include <juce_graphics/juce_graphics.h>

namespace torvak::draw
{
juce::PathStrokeType roundStroke(float width);
void strokeLine(juce::Graphics& g, float x1, float y1, float x2, float y2, float width);
void centredText(juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area);
// The integer rectangle at (floor x, floor y), as captions are placed.
juce::Rectangle<float> intRect(float x, float y, int w, int h);

// A rack panel at (x, y, w, h): shadow, graded body, highlight, outline, neon rim, screws.
void rackPanel(juce::Graphics& g, float x, float y, float w, float h);
void screw(juce::Graphics& g, float x, float y);
// A jack lamp centred at (x, y); `phase` (0..1) is where its pulse stands. It is a steel
// body with a socket, which never changes, and a neon ring and hot centre that pulse.
void jackLamp(juce::Graphics& g, float x, float y, float phase);
float jackLampPulse(float phase); // 0.45 .. 1
void jackLampBody(juce::Graphics& g, float x, float y);
void jackLampRing(juce::Graphics& g, float x, float y, float alpha);   // alpha 0.55 x pulse
void jackLampCentre(juce::Graphics& g, float x, float y, float alpha); // alpha 0.5 x pulse + 0.5

// The glow and tube strokes of a cable path, made once for a layout and filled per frame.
struct CableStrokes
{
    void build(const juce::Path& cables);
    void fill(juce::Graphics& g, float breath, float flicker) const;
    juce::Path glow, tube;
};
} // namespace torvak::draw
