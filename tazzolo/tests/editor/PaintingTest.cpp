// What the window draws: the cached paper texture, the tab pill, the timer dial, round dots,
// the VU needle's end stops and the struck-through done item.
#include <gtest/gtest.h>

#include "EditorHarness.h"

using taztest::OpenEditor;

namespace
{
// Renders editor windows and single rows off screen and checks chosen pixels, or calls the sizing
// and angle functions directly where a number says enough. Window tests open an OpenEditor on set
// properties, change state through the editor's own methods, then probe a snapshot at fixed
// coordinates, so they depend on the default window geometry. Colours in snapshots are matched by
// distance, because blending and antialiased edges shift them; the texture test alone wants equal
// bytes. Where a table of cases needs a window or row, each case builds its own, so no state
// carries over.
bool samePixels(const juce::Image& a, const juce::Image& b)
{
    // The loop takes its width and height from a alone, so images of different sizes must be ruled
    // out before rows are read.
    if (a.getBounds() != b.getBounds())
        return false;
    const juce::Image::BitmapData da(a, juce::Image::BitmapData::readOnly), db(b, juce::Image::BitmapData::readOnly);
    // Rows are compared one at a time because a row may end in padding bytes that are not part of
    // the picture.
    for (int y = 0; y < a.getHeight(); ++y)
        if (std::memcmp(da.getLinePointer(y), db.getLinePointer(y), (size_t) (a.getWidth() * da.pixelStride)) != 0)
            return false;
    return true;
}

// Longest unbroken run of pixels near a colour along one row.
int longestRun(const juce::Image& img, int y, juce::Colour c, int tolerance, int* endX = nullptr)
{
    int best = 0, run = 0;
    for (int x = 0; x < img.getWidth(); ++x)
    {
        run = taztest::colourDistance(img.getPixelAt(x, y), c) <= tolerance ? run + 1 : 0;
        // The strict comparison keeps the first of two equal runs. endX ends on the last pixel of
        // the best run, and is not written when nothing matches, so the caller must initialise it.
        if (run > best)
        {
            best = run;
            if (endX != nullptr)
                *endX = x;
        }
    }
    return best;
}
} // namespace

TEST(TazzoloPainting, TextureDependsOnlyOnSizeAndTheme)
{
    OpenEditor a(taztest::withProperties({ { "min", false } }));
    OpenEditor b(taztest::withProperties({ { "min", false } }));
    ASSERT_EQ(a.e().texture.getBounds(), juce::Rectangle<int>(0, 0, 500, 640));
    EXPECT_EQ(a.e().texture.getFormat(), juce::Image::RGB);
    EXPECT_TRUE(samePixels(a.e().texture, b.e().texture));

    // A rebuilt texture at the same size and theme is the same again; a new theme is not.
    const auto before = a.e().texture.createCopy();
    // juce::Image handles share their pixels, so the deep copy taken above is what keeps the old
    // texture to compare with.
    a.e().buildTexture();
    EXPECT_TRUE(samePixels(before, a.e().texture));
    a.e().themeMenuChosen(4); // Slate
    EXPECT_FALSE(samePixels(before, a.e().texture));
    a.e().themeMenuChosen(1);
    EXPECT_TRUE(samePixels(before, a.e().texture));

    // A new size gets a texture of exactly that size.
    a.e().setSize(620, 700);
    EXPECT_EQ(a.e().texture.getBounds(), juce::Rectangle<int>(0, 0, 620, 700));
    a.e().setMinimized(true);
    EXPECT_EQ(a.e().texture.getBounds(), juce::Rectangle<int>(0, 0, 300, 426));
}

TEST(TazzoloPainting, TextFacesExistOnThisMachine)
{
    // A family that is not installed would draw no glyphs at all; every face must be a real one.
    const auto installed = juce::Font::findAllTypefaceNames();
    for (const auto& f : { taz::tw(13.0f, false), taz::tw(13.0f, true), taz::twItalic(11.5f) })
    {
        EXPECT_TRUE(installed.contains(f.getTypefaceName())) << f.getTypefaceName();
        EXPECT_TRUE(juce::Font::findAllTypefaceStyles(f.getTypefaceName()).contains(f.getTypefaceStyle()))
            << f.getTypefaceStyle();
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText(f, "open", 0.0f, 0.0f);
        EXPECT_FALSE(glyphs.getBoundingBox(0, -1, true).isEmpty());
    }
    // At the same size a real bold runs wider; equal widths would mean both requests ended in the
    // same face.
    EXPECT_GT(taz::tw(13.0f, true).getStringWidthFloat("open"), taz::tw(13.0f, false).getStringWidthFloat("open"));
    // The quote strip's face is a slanted one of its own, not the upright face again.
    EXPECT_NE(taz::twItalic(11.5f).getTypefaceStyle(), taz::tw(13.0f, false).getTypefaceStyle());
}

TEST(TazzoloPainting, TimerTextSizesAtBothDials)
{
    struct Case
    {
        float r, label, digits;
    };
    // The expected sizes fit a label of 0.15 r held between 9 and 11, and digits of r / 2 held
    // between 22 and 40. Radius 66 gives 9.9 and 33 unchanged; 84 would give 12.6 and 42 and is
    // held to 11 and 40; 30 is raised to 9 and 22.
    const Case cases[] { { 46.0f, 9.0f, 23.0f }, { 84.0f, 11.0f, 40.0f }, { 30.0f, 9.0f, 22.0f }, { 66.0f, 9.9f, 33.0f } };
    for (const auto& c : cases)
    {
        EXPECT_FLOAT_EQ(taz::timerLabelSize(c.r), c.label) << c.r;
        EXPECT_FLOAT_EQ(taz::timerDigitSize(c.r), c.digits) << c.r;
    }
}

TEST(TazzoloPainting, TimerArcShowsProgressOnly)
{
    struct Case
    {
        int left, worklen;
        bool arc;
    };
    // Ring at radius 78 around (250, 256); the arc starts at 12 o'clock and runs clockwise.
    const Case cases[] { { 1500, 1500, false }, { 1499, 1500, false }, { 1440, 1500, true }, { 0, 0, false } };
    for (const auto& c : cases)
    {
        OpenEditor w(taztest::withProperties({ { "min", false }, { "mode", 1 }, { "left", c.left }, { "worklen", c.worklen } }));
        const auto img = w.shot();
        // The probe sits on the ring (256 - 78 = 178), 2 pixels clockwise of the top, about 1.5
        // degrees. One second of 1500 sweeps only 0.24 degrees and does not reach it; 60 seconds
        // sweep 14.4 degrees and cover it. A work length of 0 must show the bare ring.
        const auto top = img.getPixelAt(252, 178);
        SCOPED_TRACE(c.left);
        EXPECT_EQ(taztest::colourDistance(top, w.e().palette.brew) < 24, c.arc);
        EXPECT_EQ(taztest::colourDistance(top, w.e().palette.line) < 24, ! c.arc);
    }
}

TEST(TazzoloPainting, RoundDotsStopAtEight)
{
    for (const auto& [pomos, dots] : { std::pair { 0, 0 }, { 3, 3 }, { 8, 8 }, { 12, 8 } })
    {
        OpenEditor w(taztest::withProperties({ { "min", false }, { "pomos", pomos } }));
        const auto img = w.shot();
        const auto& palette = w.e().palette;
        // The dots are translucent, so the colour to look for is the stamp colour laid over the
        // paper, not the stamp colour itself.
        const auto dot = palette.stamp.withAlpha(0.85f);
        EXPECT_EQ(taztest::runsOfColour(img, 351, 150, 350, palette.kraft.overlaidWith(dot), 40), dots) << pomos;
    }
}

TEST(TazzoloPainting, TabPillFollowsTheCurrentTab)
{
    struct Case
    {
        std::vector<int> off; // module menu ids switched off
        int tab;
        int pillX, pillW;
    };
    // The numbers fit a strip from x = 10 to 490, shared equally by the visible tabs, with the
    // pill inset 3 pixels at each side. Six tabs get 80 each, so tab 2 starts at 10 + 160 + 3 =
    // 173 and is 74 wide. With only tabs 0 and 2 left each gets 240, and tab 2 moves to the second
    // slot: 10 + 240 + 3 = 253, width 234.
    const Case cases[] { { {}, 0, 13, 74 }, { {}, 2, 173, 74 }, { { 1, 2, 3, 4, 5 }, 0, 13, 474 }, { { 1, 3, 4, 5 }, 2, 253, 234 } };
    for (const auto& c : cases)
    {
        OpenEditor w(taztest::withProperties({ { "min", false } }));
        for (int id : c.off)
            w.e().settingsMenuChosen(id);
        w.e().setTab(c.tab);
        const auto img = w.shot();
        SCOPED_TRACE(c.pillX);
        const int y = 60; // inside the pill, above the tab text
        const auto cream = w.e().palette.cream;
        // The last pixel of the pill is pillX + pillW - 1, so these two probes lie 3 pixels inside
        // its ends and the next two 3 pixels outside. Together they pin both position and width.
        EXPECT_LT(taztest::colourDistance(img.getPixelAt(c.pillX + 3, y), cream), 6);
        EXPECT_LT(taztest::colourDistance(img.getPixelAt(c.pillX + c.pillW - 4, y), cream), 6);
        EXPECT_GT(taztest::colourDistance(img.getPixelAt(c.pillX - 3, y), cream), 6);
        EXPECT_GT(taztest::colourDistance(img.getPixelAt(c.pillX + c.pillW + 2, y), cream), 6);
    }
}

TEST(TazzoloPainting, VuNeedleRestsAtItsEndStops)
{
    struct Case
    {
        float db, angle;
    };
    // The scale runs from -20 to 3 dB, with the needle upright at the midpoint, (-20 + 3) / 2 =
    // -8.5. Levels beyond either end must give the same angle as the end itself.
    const Case cases[] { { -40.0f, -0.8f }, { -20.0f, -0.8f }, { -8.5f, 0.0f }, { 3.0f, 0.8f }, { 4.5f, 0.8f }, { 60.0f, 0.8f } };
    for (const auto& c : cases)
        EXPECT_NEAR(taz::vuAngle(c.db), c.angle, 1e-6f) << c.db;
}

TEST(TazzoloPainting, CardTextReadsInEveryTheme)
{
    for (int theme = 0; theme < 6; ++theme)
    {
        const auto palette = taz::paletteFor(theme);
        for (const auto& column : palette.columns)
        {
            CardRow card(juce::ValueTree(taz::tCard).setProperty(taz::pText, "x", nullptr), palette, column, {}, {});
            const auto text = card.textLabel.findColour(juce::Label::textColourId);
            // The difference is absolute, so dark text on a light card and light text on a dark
            // one both pass. A face of brightness 0.8 needs text at 0.45 or below.
            EXPECT_GE(std::abs(text.getPerceivedBrightness() - card.faceColour().getPerceivedBrightness()), 0.35f)
                << taz::kThemes[(size_t) theme].name;
            if (theme == 0)
            {
                EXPECT_EQ(text, palette.ink); // light themes keep their own ink
            }
        }
    }
}

TEST(TazzoloPainting, DoneTaskIsStruckThroughWithinItsLabel)
{
    const auto palette = taz::paletteFor(0);
    struct Case
    {
        const char* text;
        bool done;
    };
    const Case cases[] { { "mix", true }, { "a very long task that runs far past the end of its row label", true }, { "mix", false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        juce::ValueTree item(taz::tItem);
        item.setProperty(taz::pText, c.text, nullptr).setProperty(taz::pDone, c.done, nullptr);
        TodoRow row(item, palette, {});
        row.setSize(300, 38);
        row.createComponentSnapshot(row.getLocalBounds()); // a first paint sets the label's look
        const auto img = row.createComponentSnapshot(row.getLocalBounds());
        EXPECT_EQ(row.textLabel.findColour(juce::Label::textColourId), c.done ? palette.sub : palette.ink);

        const auto label = row.textLabel.getBounds();
        const auto line = taz::strikeLine(label, row.textLabel.getFont().getStringWidthFloat(c.text));
        int endX = 0;
        const int run = longestRun(img, (int) line.getStartY(), palette.sub, 40, &endX);
        if (! c.done)
        {
            // Glyph pixels may come near the grey for a few pixels in a row, so a short run is
            // allowed; a strike through "mix" would have to be told from that by its length.
            EXPECT_LT(run, 12);
            continue;
        }
        // The slack of a few pixels here and below allows for line ends that cover a pixel only
        // partly and so blend with the ground.
        EXPECT_GE(run, (int) line.getLength() - 3);
        EXPECT_GE(endX, (int) line.getEndX() - 2);
        EXPECT_LE(endX, label.getRight() - 3); // never past the label minus 4 pixels
    }
}
