#pragma once
// PEDALS, the board's third view: every control that FRONT and CONSOLE do not show, stage by
// stage in the order the signal meets them. The top rack holds the amp's stages (input,
// octave generator, band split, fuzz, tone and cabinet), the pedal row below the effects
// (grit, envelope filter, chorus, phaser, pump), patched together by neon cables from the
// input on the left to the output arrow at the bottom right.
#include "TorvakControls.h"
#include "TorvakDrawing.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace torvak
{
class PedalView
{
public:
    static constexpr int kWidth = 824;
    // Board height for a knob-area top d (92 normal, 52 compact).
    static int heightFor(float d) { return (int) d + 444; }

    PedalView(juce::AudioProcessorValueTreeState& params, juce::Component& board, juce::LookAndFeel& knobLook,
              juce::Component& popupParent);
    ~PedalView();

    void setVisible(bool shouldShow);
    // Places every control for the knob-area top d and rebuilds the cables.
    void layout(float d);

    // What never moves: panels, screws, stage names, knob captions, the output arrow. The
    // editor renders it once per layout and screen scale into its cached background.
    void paintStatic(juce::Graphics& g) const;
    // The neon that breathes: cables and jack lamps.
    void paintAnimated(juce::Graphics& g, float breath, float flicker, float lampPhase) const;
    // Where paintAnimated draws, in board pixels.
    const juce::RectangleList<int>& animatedArea() const noexcept { return animated; }

    struct Control
    {
        juce::Component* component;
        juce::String parameterID;
        juce::String caption;
    };
    const std::vector<Control>& controls() const noexcept { return bound; }
    CabLamp& cabLamp() noexcept { return cab; }
    // The painted captions of the knobs and the stage names, as text-sized boxes.
    std::vector<std::pair<juce::String, juce::Rectangle<float>>> captionAreas() const;

private:
    struct Knob
    {
        juce::Slider slider;
        juce::String caption;
    };
    struct Panel
    {
        juce::String title;
        bool hasSwitch = false;
        int rack = 0; // 0 the amp rack, 1 the pedal row
        juce::Rectangle<float> bounds;
    };
    struct Jack
    {
        float x, y;
    };

    void addKnob(const char* id, const char* caption);
    void addLamp(const char* id, const char* caption, LampSwitch::Style style);
    void addSelector(const char* id);

    juce::AudioProcessorValueTreeState& params;
    juce::Component& board;
    std::vector<std::unique_ptr<Knob>> knobs;
    std::vector<std::unique_ptr<LampSwitch>> lamps;
    std::vector<std::unique_ptr<StepSelector>> selectors;
    CabLamp cab;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> knobAttachments;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>> lampAttachments;
    std::vector<Control> bound;

    std::vector<Panel> panels;
    std::vector<Jack> jacks; // in signal order: each stage's input, then its output
    draw::CableStrokes cables;
    juce::Point<float> outArrow;
    juce::RectangleList<int> animated;
    mutable juce::Image ringSprite, centreSprite; // a lamp's pulsing parts at spriteScale
    mutable float spriteScale = 0;
};
} // namespace torvak
