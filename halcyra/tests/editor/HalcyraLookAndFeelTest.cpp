/*
 * Checks the editor's fonts and look-and-feel drawing without opening a window. The drawing tests
 * paint into a small image from blank, let the Graphics go out of scope, then read pixels back and
 * compare them through near or countNear. The font, segment-count and item-size tests compare
 * returned values instead. Sampled coordinates are tied to the rectangles passed to the drawing
 * calls, so a change of layout in the drawing code needs the matching coordinates changed here.
 */
#include "editor/HalcyraLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
// The Graphics is a temporary that ends with its statement, so the fill is finished before the
// image is returned.
juce::Image blank(int w, int h, juce::Colour fill)
{
    juce::Image img(juce::Image::ARGB, w, h, true);
    juce::Graphics(img).fillAll(fill);
    return img;
}

// Compares red, green and blue separately, with the tolerance itself still accepted. Alpha is
// ignored, so a transparent black pixel counts as black.
bool near(juce::Colour a, juce::Colour b, int tolerance = 6)
{
    return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance
           && std::abs(a.getBlue() - b.getBlue()) <= tolerance;
}

// Pixels of a region whose colour is close to the given one.
int countNear(const juce::Image& img, juce::Rectangle<int> r, juce::Colour c, int tolerance = 40)
{
    int n = 0;
    // Clipping matters because getPixelAt gives transparent black outside the image, which near
    // would count as black ink.
    r = r.getIntersection(img.getBounds());
    for (int y = r.getY(); y < r.getBottom(); ++y)
        for (int x = r.getX(); x < r.getRight(); ++x)
            n += near(img.getPixelAt(x, y), c, tolerance) ? 1 : 0;
    return n;
}
} // namespace

TEST(Win95Font, FamilyIsTheFirstInstalledOfTheClassicList)
{
    const auto fallback = juce::Font::getDefaultSansSerifFontName();
    struct Case
    {
        juce::StringArray installed;
        juce::String expected;
    };
    // The preference order decides, not the order of installation: Geneva wins although it comes
    // last in its list, and Tahoma wins from the middle. A list without a classic name gives
    // JUCE's default sans serif.
    const Case cases[] = {
        { {}, fallback },
        { { "DejaVu Sans", "Nimbus Sans" }, fallback },
        { { "DejaVu Sans", "Arial" }, "Arial" },
        { { "Arial", "Verdana", "Geneva" }, "Geneva" },
        { { "Verdana", "Tahoma", "MS Sans Serif" }, "Tahoma" },
        { { "tahoma", "ARIAL" }, fallback }, // names must match exactly
    };
    for (const auto& c : cases)
        EXPECT_EQ(chooseWin95Family(c.installed), c.expected) << c.installed.joinIntoString(", ");
}

TEST(Win95Font, UsesTheChosenFamilyAtTheAskedSizeAndWeight)
{
    // Worked out from the fonts of the machine running the test, so it holds whether or not a
    // classic font is installed.
    const auto expected = chooseWin95Family(juce::Font::findAllTypefaceNames());
    for (float height : { 9.0f, 13.5f, 16.0f })
        for (bool bold : { false, true })
        {
            const auto f = win95Font(height, bold);
            EXPECT_EQ(f.getTypefaceName(), expected);
            EXPECT_FLOAT_EQ(f.getHeight(), height);
            EXPECT_EQ(f.isBold(), bold);
        }
}

TEST(BevelBox, RaisedIsLightTopLeftAndSunkenIsDarkTopLeft)
{
    const auto fill = juce::Colour(0xff808080);
    // Over the mid-grey fill this gives about 128 + 0.9 * 127 = 242 per channel, far enough from
    // 128 to tell an edge from the face.
    const auto light = juce::Colours::white.withAlpha(0.9f);
    for (bool raised : { true, false })
    {
        auto img = blank(40, 30, juce::Colours::black);
        {
            juce::Graphics g(img);
            bevelBox(g, { 5.0f, 5.0f, 30.0f, 20.0f }, raised, fill);
        }
        // The dark edge comes from a fixed beige, not from the fill. Raised, its red is 189 / 1.4
        // = 135; sunken, it is 189 / 1.35 = 140.
        const auto dark = juce::Colour(0xffbdb9a6).darker(raised ? 0.4f : 0.35f);
        const auto topLeft = raised ? fill.overlaidWith(light) : dark;
        const auto bottomRight = raised ? dark : fill.overlaidWith(light);
        SCOPED_TRACE(raised ? "raised" : "sunken");
        // The box starts at (5, 5) and is 30 by 20, so its last column is 34 and its last row 24.
        // The four edge samples sit on those outermost pixels, away from the corners where two
        // edges meet.
        EXPECT_TRUE(near(img.getPixelAt(20, 5), topLeft));     // top edge
        EXPECT_TRUE(near(img.getPixelAt(5, 15), topLeft));     // left edge
        EXPECT_TRUE(near(img.getPixelAt(20, 24), bottomRight)); // bottom edge
        EXPECT_TRUE(near(img.getPixelAt(34, 15), bottomRight)); // right edge
        EXPECT_TRUE(near(img.getPixelAt(20, 15), fill));
        EXPECT_TRUE(near(img.getPixelAt(4, 4), juce::Colours::black)); // nothing outside
    }
}

// The MIX meter, drawn by its look-and-feel into an image: lit segments are full
// strength, the rest faint over the dark background.
TEST(UvMixLAF, LitSegmentsAreLinearInTheValueAndHalvesGoToEven)
{
    UvMixLAF laf;
    juce::Slider slider(juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setRange(0.0, 100.0, 0.1);
    // A skew changes the drawn position, never the lit count.
    slider.setSkewFactor(0.3);

    const auto green = juce::Colour(0xff35c24a), amber = juce::Colour(0xffe0b93a), red = juce::Colour(0xffd8452f);
    struct Case
    {
        double value;
        int lit;
    };
    // Lit segments are value / 100 * 20, with halves rounded to the even number: 62.5 gives 12.5
    // and so 12, while 65 gives exactly 13. If the skewed position were used, 50 would light 0.5 ^
    // 0.3 * 20, about 16, instead of 10.
    const Case cases[] = { { 0.0, 0 }, { 50.0, 10 }, { 62.5, 12 }, { 65.0, 13 }, { 70.0, 14 }, { 100.0, 20 } };
    for (const auto& c : cases)
    {
        slider.setValue(c.value, juce::dontSendNotification);
        auto img = blank(220, 30, juce::Colours::white);
        {
            juce::Graphics g(img);
            // The three position arguments are zero, so the lit count can only come from the
            // slider's own value and range.
            laf.drawLinearSlider(g, 10, 5, 200, 20, 0.0f, 0.0f, 0.0f, juce::Slider::LinearHorizontal, slider);
        }
        int lit = 0;
        for (int j = 0; j < 20; ++j)
        {
            // Segments 0 to 12 are green, 13 to 16 amber and 17 to 19 red, whether lit or not.
            const auto colour = j <= 12 ? green : (j <= 16 ? amber : red);
            // The 200 px width holds 20 segments of 10 px. Adding 5 samples the middle of each
            // one, clear of any gap, and row 15 is the middle of the 20 px height.
            const auto px = img.getPixelAt(10 + j * 10 + 5, 15);
            const bool on = near(px, colour);
            const bool faint = near(px, juce::Colour(0xff10180a).overlaidWith(colour.withAlpha(0.13f)));
            EXPECT_TRUE(on || faint) << "value " << c.value << " segment " << j;
            // Checked per segment as well as in total, so the right number of lit segments in the
            // wrong places still fails.
            EXPECT_EQ(on, j < c.lit) << "value " << c.value << " segment " << j;
            lit += on ? 1 : 0;
        }
        EXPECT_EQ(lit, c.lit) << "value " << c.value;
        EXPECT_TRUE(near(img.getPixelAt(9, 15), juce::Colour(0xff10180a))) << "background extends 2 px left";
    }
}

TEST(UvMixLAF, EmptyRangeLightsNothing)
{
    // The arguments are value, low end and high end. Equal ends leave no range to divide by and
    // give 0; values outside the range are held to 0 or 20.
    EXPECT_EQ(mixLitSegments(5.0, 5.0, 5.0), 0);
    EXPECT_EQ(mixLitSegments(-1.0, 0.0, 1.0), 0);
    EXPECT_EQ(mixLitSegments(3.0, 0.0, 1.0), 20);
}

// One pop-up menu item drawn on a grey menu background.
TEST(Win95LAF, PopupItemColoursTicksArrowsAndNarrowItems)
{
    Win95LAF laf;
    const auto back = juce::Colour(0xffc0c0c0);
    laf.setColour(juce::PopupMenu::backgroundColourId, back);
    laf.setColour(juce::PopupMenu::textColourId, juce::Colours::black);
    const auto navy = juce::Colour(0xff000080), grey = juce::Colour(0xff808080);

    struct Case
    {
        const char* name;
        int width;
        bool active, highlighted, ticked, subMenu;
        bool navyFill;
        juce::Colour ink;
        bool textShown;
    };
    // A disabled item gets no navy fill even when highlighted, and its text stays grey. At 50 px
    // wide the text area would be 50 - 54 = -4 px, so the text is dropped while the tick and arrow
    // remain.
    const Case cases[] = {
        { "plain", 160, true, false, false, false, false, juce::Colours::black, true },
        { "highlighted", 160, true, true, false, false, true, juce::Colours::white, true },
        { "disabled", 160, false, false, false, false, false, grey, true },
        { "disabled highlighted", 160, false, true, false, false, false, grey, true },
        { "narrow with tick and arrow", 50, true, false, true, true, false, juce::Colours::black, false },
        { "wide with tick and arrow", 160, true, false, true, true, false, juce::Colours::black, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto img = blank(c.width, 20, back);
        {
            juce::Graphics g(img);
            laf.drawPopupMenuItem(g, { 0, 0, c.width, 20 }, false, c.active, c.highlighted, c.ticked, c.subMenu,
                                  "Surprise me (randomize)", {}, nullptr, nullptr);
        }
        const auto corner = img.getPixelAt(1, 1);
        EXPECT_EQ(near(corner, navy), c.navyFill);
        if (! c.navyFill)
        {
            EXPECT_TRUE(near(corner, back));
        }

        // Text runs from x = 20 to width - 34, leaving 54 px for the tick and arrow columns. The
        // width is held at 0 for the narrow item.
        const juce::Rectangle<int> textArea(20, 0, juce::jmax(c.width - 54, 0), 20);
        // Tolerance 60 takes in the softened edges of glyphs but still keeps grey ink apart from
        // the background: 0xc0 - 0x80 is 64.
        EXPECT_EQ(countNear(img, textArea, c.ink, 60) > 10, c.textShown);
        if (! c.textShown)
        {
            // This covers x = 19 to 38 and stops just short of the arrow, which starts at 50 - 11
            // = 39 in the narrow item.
            EXPECT_EQ(countNear(img, { 19, 0, 20, 20 }, c.ink, 60), 0) << "no text beside the tick";
        }
        EXPECT_EQ(countNear(img, { 4, 0, 14, 20 }, c.ink, 60) > 3, c.ticked) << "tick";
        EXPECT_EQ(countNear(img, { c.width - 11, 6, 5, 9 }, c.ink, 60) > 3, c.subMenu) << "arrow";
    }
}

TEST(Win95LAF, IdealItemWidthFitsTheWholeText)
{
    Win95LAF laf;
    for (const char* text : { "Surprise me (randomize)", "2008", "Drowned", "xXVantorxAudioXx  -  Online" })
        for (int standardHeight : { 0, 22 })
        {
            int w = 0, h = 0;
            laf.getIdealPopupMenuItemSize(text, false, standardHeight, w, h);
            // The 54 is the same margin the drawing test takes off the item width. If the two
            // drift apart, text that was measured to fit can be cut off.
            EXPECT_GE(w - 54, win95Font(13.0f, false).getStringWidthFloat(text)) << text;
            // A standard height of 0 must still give a usable item height.
            EXPECT_GT(h, 0);
        }
}

TEST(Win95LAF, SeparatorIsAGreyAndAWhiteLine)
{
    Win95LAF laf;
    auto img = blank(100, 10, juce::Colour(0xffc0c0c0));
    {
        juce::Graphics g(img);
        // Passed as active and highlighted on purpose: the separator flag has to win, leaving no
        // navy fill and no text.
        laf.drawPopupMenuItem(g, { 0, 0, 100, 10 }, true, true, true, false, false, "x", {}, nullptr, nullptr);
    }
    EXPECT_TRUE(near(img.getPixelAt(50, 5), juce::Colour(0xff808080)));
    EXPECT_TRUE(near(img.getPixelAt(50, 6), juce::Colours::white));
    EXPECT_TRUE(near(img.getPixelAt(1, 5), juce::Colour(0xffc0c0c0))); // inset by 3
    EXPECT_TRUE(near(img.getPixelAt(50, 2), juce::Colour(0xffc0c0c0))); // no highlight fill
}

TEST(Win95LAF, PopupBackgroundUsesItsOwnColourWithARaisedEdge)
{
    Win95LAF laf;
    const auto dark = juce::Colour(0xff322f44);
    laf.setColour(juce::PopupMenu::backgroundColourId, dark);
    // Red is in none of the expected colours, so a pixel the background code fails to paint shows
    // up as a mismatch.
    auto img = blank(60, 40, juce::Colours::red);
    {
        juce::Graphics g(img);
        laf.drawPopupMenuBackground(g, 60, 40);
    }
    EXPECT_TRUE(near(img.getPixelAt(30, 20), dark, 2));
    // The edge shades follow the menu's own colour. Red 50 becomes about 118 when brightened by
    // 0.5 and 31 when darkened by 0.6, both well outside the tolerance of 6.
    EXPECT_TRUE(near(img.getPixelAt(30, 0), dark.brighter(0.5f)));
    EXPECT_TRUE(near(img.getPixelAt(0, 20), dark.brighter(0.5f)));
    EXPECT_TRUE(near(img.getPixelAt(30, 39), dark.darker(0.6f)));
    EXPECT_TRUE(near(img.getPixelAt(59, 20), dark.darker(0.6f)));
}

TEST(Win95LAF, ComboBoxFieldButtonAndArrow)
{
    Win95LAF laf;
    juce::ComboBox box;
    box.setColour(juce::ComboBox::backgroundColourId, juce::Colours::white);
    auto img = blank(100, 22, juce::Colours::red);
    {
        juce::Graphics g(img);
        // The button rectangle is the last 22 px, x = 78 to 99. The samples at rows 2 and 19 show
        // its bevel lying 2 px inside the field's, and (89, 11) is its centre, where the arrow is.
        laf.drawComboBox(g, 100, 22, false, 78, 0, 22, 22, box);
    }
    EXPECT_TRUE(near(img.getPixelAt(40, 0), juce::Colour(0xff404040)));   // sunken top
    EXPECT_TRUE(near(img.getPixelAt(40, 21), juce::Colours::white));      // light bottom
    EXPECT_TRUE(near(img.getPixelAt(40, 10), juce::Colours::white));      // field
    EXPECT_TRUE(near(img.getPixelAt(82, 5), juce::Colour(0xffc0c0c0)));   // button face
    EXPECT_TRUE(near(img.getPixelAt(89, 2), juce::Colours::white));       // button's raised top
    EXPECT_TRUE(near(img.getPixelAt(89, 19), juce::Colour(0xff404040)));  // button's dark bottom
    EXPECT_TRUE(near(img.getPixelAt(89, 11), juce::Colours::black, 60));  // arrow
    EXPECT_EQ(laf.getComboBoxFont(box).getHeight(), 13.0f);
    EXPECT_EQ(laf.getPopupMenuFont().getHeight(), 13.0f);
}
