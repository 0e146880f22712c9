#pragma once
// The six mood faces: each dials in a whole vibe (HalcyraPalette.h), and the face that
// shows selected follows the sound, however it was set (a face, a preset, a loaded state).
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace halcyra
{
// Reads a parameter's plain value by ID.
using PlainValue = std::function<float(const char* id)>;
// Sets a parameter's normalised value by ID (as one gesture, telling the host).
using SetNormalised = std::function<void(const char* id, float normalised)>;

// Sets the mood, the seven percentages, CRT and the noise bed of a face's vibe.
void applyVibe(int face, const SetNormalised& set);

// The face of the current sound: the one whose whole vibe is dialled in; else the shown
// face if it has the current mood choice (a face whose sound was then tweaked); else the
// first face of that mood.
int faceForSound(const PlainValue& plain, int shownFace);
} // namespace halcyra

// Six smiley faces; a click asks for a mood, the editor then marks it selected.
class MoodSelector : public juce::Component
{
public:
    void mouseDown(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    static void drawFace(juce::Graphics& g, juce::Rectangle<float> r, int face, bool selected,
                         juce::Colour highlight);
    // Marks a face selected, repainting only on a change.
    void select(int face);

    std::function<void(int)> onChange;
    int selected = 1;
    // The selection's tint: the scheme's link colour.
    juce::Colour highlight { 0xff2352c8 };
};
