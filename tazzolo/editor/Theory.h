#pragma once
// What the THEORY page knows: the circle of fifths with its keys, where a tap lands on the
// wheel and which note it plays, the lines of the key panel, and the quotes of the window.
#include <juce_core/juce_core.h>

#include <array>

namespace taz
{
// One spoke of the wheel, clockwise from 12 o'clock.
struct Spoke
{
    const char* major;
    const char* minor;
    const char* diminished; // shown with a degree sign
    const char* signature;
    int pc; // root pitch class, C = 0
};
extern const std::array<Spoke, 12> kWheel;

// Wheel geometry around its centre: outer ring, the two inner rings, the hub.
inline constexpr float kWheelCentreY = 250.0f;
inline constexpr float kRingOuter = 118.0f, kRingMajor = 84.0f, kRingMinor = 52.0f, kRingHub = 26.0f;
// Taps closer than this or farther than the reach clear the selection.
inline constexpr float kTapDead = 22.0f, kTapReach = 130.0f;

// A tap at this offset from the wheel's centre (y downwards): the spoke it selects and the
// MIDI note it plays, both -1 when the tap clears the selection.
struct WheelTap
{
    int spoke = -1;
    int note = -1;
};
WheelTap wheelTap(float dx, float dy) noexcept;

// The key panel for a selected spoke: its title and four captioned lines.
struct TheoryLine
{
    const char* caption;
    juce::String value;
};
juce::String theoryTitle(int spoke);
std::array<TheoryLine, 4> theoryLines(int spoke);
// The panel's fixed description.
extern const char* const kTheoryText;

// Quotes as "text|author".
extern const std::array<const char*, 14> quotes;
// Text and author of the quote shown for this index (any integer; it wraps).
juce::String quoteText(int index);
juce::String quoteAuthor(int index);
} // namespace taz
