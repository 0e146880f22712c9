#pragma once
// Tazzolo's colours and fonts. Every window keeps a palette of its own (a DAW runs many
// instances in one program, each in its own theme); painters read their window's palette
// at paint time, so a theme change is a repaint. The faces are the program's: the fonts
// installed on the machine are the same for every window.
#include <juce_graphics/juce_graphics.h>

#include <array>

namespace taz
{
struct Theme
{
    const char* name;
    juce::uint32 kraft, cream, ink, brew, stamp, sage, teal;
};

// In theme-menu order; the stored "theme" indexes it.
inline constexpr std::array<Theme, 6> kThemes { {
    { "Kraft", 0xFFE6D8BB, 0xFFFBF6EA, 0xFF33271B, 0xFFA5623A, 0xFFB0432E, 0xFF6E8E5A, 0xFF4E8398 },
    { "Linen", 0xFFECE6D9, 0xFFFCFAF3, 0xFF2E2A21, 0xFF9C7A4A, 0xFFB0432E, 0xFF6E8E5A, 0xFF4E8398 },
    { "Sage", 0xFFDFE7DC, 0xFFF6FBF4, 0xFF273026, 0xFF5C8A5E, 0xFFC06A3A, 0xFF4F8C5A, 0xFF4E8398 },
    { "Slate", 0xFFDBE1E7, 0xFFF7FAFC, 0xFF273039, 0xFF4E7A9A, 0xFFB56A4A, 0xFF6E9A6A, 0xFF4A72A2 },
    { "Blush", 0xFFEBDEE4, 0xFFFCF6F9, 0xFF322A30, 0xFF9C5E7C, 0xFFB0432E, 0xFF6E8E5A, 0xFF6E6FA0 },
    { "Midnight", 0xFF23262B, 0xFF2F343B, 0xFFEAE7E1, 0xFFC98A5A, 0xFFD06A54, 0xFF7FB07A, 0xFF6BA6C4 },
} };

// Any integer picks a theme: the index wraps, negative values too.
int themeSlot(int index) noexcept;

// One window's colours: a theme's seven and the ones derived from them.
struct Palette
{
    juce::Colour kraft;  // page
    juce::Colour kraft2; // header band
    juce::Colour cream;  // cards and text fields
    juce::Colour ink;    // text
    juce::Colour sub;    // secondary text
    juce::Colour line;   // rules and outlines
    juce::Colour brew;   // accent
    juce::Colour stamp, sage, teal;
    std::array<juce::Colour, 6> columns; // kanban columns and confetti
};

// A theme's palette: its colours, the header band and rules derived from the page (lifted
// out of a dark page, sunk into a light one) and the secondary text between ink and page.
Palette paletteFor(int themeIndex);

// WCAG contrast ratio of two opaque colours, 1 (none) to 21 (black on white).
float contrastRatio(juce::Colour a, juce::Colour b) noexcept;
// Text for a filled button of this colour: white where it reads, else the theme's darkest.
juce::Colour textOn(juce::Colour fill, const Palette& palette) noexcept;
// The fill itself, darkened or lightened just enough that its text reads (4.5 : 1).
juce::Colour readableFill(juce::Colour fill, const Palette& palette) noexcept;
// A text colour moved just far enough from its ground to read on it (4.5 : 1).
juce::Colour readableOn(juce::Colour text, juce::Colour ground) noexcept;

// The window's face: "Helvetica Neue" where it is installed, else the nearest installed face
// of the same design (or the framework's default sans-serif), in the nearest style it has.
juce::Font tw(float height, bool bold);
// The same family in its italic (or oblique) style, for the quote strip.
juce::Font twItalic(float height);
} // namespace taz
