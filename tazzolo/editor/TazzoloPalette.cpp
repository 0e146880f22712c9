#include "editor/TazzoloPalette.h"

namespace taz
{
juce::Colour kKraft, kKraft2, kCream, kInk, kSub, kLine, kBrew, kStamp, kSage, kTeal;
std::array<juce::Colour, 6> kColPalette;

namespace
{
// Applied before the first editor sets the stored theme, so nothing ever paints in black.
const bool paletteReady = [] {
    applyTheme(0);
    return true;
}();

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

void applyTheme(int index)
{
    const auto& t = kThemes[(size_t) themeSlot(index)];
    kKraft = juce::Colour(t.kraft);
    kCream = juce::Colour(t.cream);
    kInk = juce::Colour(t.ink);
    kBrew = juce::Colour(t.brew);
    kStamp = juce::Colour(t.stamp);
    kSage = juce::Colour(t.sage);
    kTeal = juce::Colour(t.teal);

    // A dark page lifts its band and rules out of the dark; a light one sinks them.
    if (kKraft.getPerceivedBrightness() < 0.5f)
    {
        kKraft2 = kKraft.brighter(0.05f);
        kLine = kKraft.brighter(0.18f);
    }
    else
    {
        kKraft2 = kKraft.darker(0.06f);
        kLine = kKraft.darker(0.16f);
    }
    kSub = kInk.interpolatedWith(kKraft, 0.42f);
    kColPalette = { kStamp, kTeal, kSage, kBrew, juce::Colour(0xFF8A6D9A), juce::Colour(0xFFB58A2E) };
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
