#pragma once
// Tazzolo's colours and fonts. The palette is one set of program-wide colours that every
// painter reads at paint time; applyTheme rewrites it, so a theme change is a repaint.
#include <juce_graphics/juce_graphics.h>

#include <array>

namespace taz
{
// Current theme colours (rewritten by applyTheme).
extern juce::Colour kKraft;  // page
extern juce::Colour kKraft2; // header band
extern juce::Colour kCream;  // cards and text fields
extern juce::Colour kInk;    // text
extern juce::Colour kSub;    // secondary text
extern juce::Colour kLine;   // rules and outlines
extern juce::Colour kBrew;   // accent
extern juce::Colour kStamp;
extern juce::Colour kSage;
extern juce::Colour kTeal;
// Kanban columns and confetti.
extern std::array<juce::Colour, 6> kColPalette;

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

// Loads a theme into the palette and derives the header band, rules and secondary text.
void applyTheme(int index);

// The window's face: "Helvetica Neue" where it is installed, else the nearest installed face
// of the same design (or the framework's default sans-serif), in the nearest style it has.
juce::Font tw(float height, bool bold);
// The same family in its italic (or oblique) style, for the quote strip.
juce::Font twItalic(float height);
} // namespace taz
