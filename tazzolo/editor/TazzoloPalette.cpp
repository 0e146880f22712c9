#include "editor/TazzoloPalette.h"

#include <algorithm>
#include <cmath>

namespace taz
{
namespace
{
constexpr float kReadable = 4.5f; // contrast ratio for text of body size

struct FaceChoice
{
    juce::String family, regular, bold, italic;
};

// Fonts installed on the machine do not change while the program runs: look once.
const FaceChoice& faceChoice()
{
    static const FaceChoice choice = [] {
        FaceChoice c;
        const auto families = juce::Font::findAllTypefaceNames();
        // Without the family itself, a face drawn to the same measures keeps the layout as
        // designed (labels sized to their text). DejaVu Sans, which the package depends on, is
        // the face every machine has; the framework's placeholder is only a last resort.
        c.family = juce::Font::getDefaultSansSerifFontName();
        for (const char* name : { "Helvetica Neue", "Helvetica", "Nimbus Sans", "Nimbus Sans L", "TeX Gyre Heros",
                                  "Liberation Sans", "Arimo", "DejaVu Sans" })
            if (families.contains(name, true))
            {
                c.family = name;
                break;
            }
        const auto styles = juce::Font::findAllTypefaceStyles(c.family);
        const auto pick = [&styles](std::initializer_list<const char*> wanted, const char* otherwise) {
            for (auto* w : wanted)
                if (styles.contains(w, true))
                    return juce::String(w);
            return juce::String(otherwise);
        };
        c.regular = pick({ "Regular", "Book", "Roman", "Medium" }, "Regular");
        c.bold = pick({ "Bold", "Semibold", "Demi Bold" }, "Bold");
        c.italic = pick({ "Italic", "Oblique", "Book Oblique" }, "Italic");
        return c;
    }();
    return choice;
}
} // namespace

int themeSlot(int index) noexcept
{
    return ((index % (int) kThemes.size()) + (int) kThemes.size()) % (int) kThemes.size();
}

juce::Colour readableOn(juce::Colour text, juce::Colour ground) noexcept
{
    const bool darken = ground.getPerceivedBrightness() >= 0.5f;
    for (int step = 0; step < 40 && contrastRatio(text, ground) < kReadable; ++step)
        text = darken ? text.darker(0.04f) : text.brighter(0.04f);
    return text;
}

Palette paletteFor(int themeIndex)
{
    const auto& t = kThemes[(size_t) themeSlot(themeIndex)];
    Palette p;
    p.kraft = juce::Colour(t.kraft);
    p.cream = juce::Colour(t.cream);
    p.ink = juce::Colour(t.ink);
    p.brew = juce::Colour(t.brew);
    p.stamp = juce::Colour(t.stamp);
    p.sage = juce::Colour(t.sage);
    p.teal = juce::Colour(t.teal);

    // A dark page lifts its band and rules out of the dark; a light one sinks them.
    if (p.kraft.getPerceivedBrightness() < 0.5f)
    {
        p.kraft2 = p.kraft.brighter(0.05f);
        p.line = p.kraft.brighter(0.18f);
    }
    else
    {
        p.kraft2 = p.kraft.darker(0.06f);
        p.line = p.kraft.darker(0.16f);
    }
    p.sub = p.ink.interpolatedWith(p.kraft, 0.42f);
    p.columns = { p.stamp, p.teal, p.sage, p.brew, juce::Colour(0xFF8A6D9A), juce::Colour(0xFFB58A2E) };
    return p;
}

float contrastRatio(juce::Colour a, juce::Colour b) noexcept
{
    const auto luminance = [](juce::Colour c) {
        const auto channel = [](juce::uint8 v) {
            const double s = v / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.getRed()) + 0.7152 * channel(c.getGreen()) + 0.0722 * channel(c.getBlue());
    };
    const double la = luminance(a), lb = luminance(b);
    return (float) ((std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05));
}

juce::Colour textOn(juce::Colour fill, const Palette& palette) noexcept
{
    const auto white = juce::Colours::white;
    const auto dark = palette.ink.getPerceivedBrightness() < palette.kraft.getPerceivedBrightness() ? palette.ink
                                                                                                    : palette.kraft;
    // White is the look of the buttons; the dark ink only where white would not read.
    const float onWhite = contrastRatio(fill, white), onDark = contrastRatio(fill, dark);
    return onWhite >= kReadable || onWhite >= onDark ? white : dark;
}

juce::Colour readableFill(juce::Colour fill, const Palette& palette) noexcept
{
    const auto text = textOn(fill, palette);
    const bool lighten = text != juce::Colours::white;
    for (int step = 0; step < 40 && contrastRatio(fill, text) < kReadable; ++step)
        fill = lighten ? fill.brighter(0.04f) : fill.darker(0.04f);
    return fill;
}

juce::Font tw(float height, bool bold)
{
    const auto& c = faceChoice();
    return juce::Font(c.family, bold ? c.bold : c.regular, height);
}

juce::Font twItalic(float height)
{
    const auto& c = faceChoice();
    return juce::Font(c.family, c.italic, height);
}
} // namespace taz
