#pragma once

#include <juce_graphics/juce_graphics.h>

// Colours of Torvak's board.
namespace torvak
{
inline const juce::Colour kNeon { 0xffff1e35 };    // neon tubes, cables, glows, button outlines
inline const juce::Colour kNeonHot { 0xfffff0f2 }; // white-hot core of tubes and pointers, lamp centres
inline const juce::Colour kBone { 0xffece4d4 };    // captions, button text
inline const juce::Colour kSteelHi { 0xffe8edf2 }; // metal highlights
inline const juce::Colour kPlate { 0xff17130f };   // lower colour of the FRONT plate
} // namespace torvak
