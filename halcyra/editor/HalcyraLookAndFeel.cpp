/*
 * Draws the chat window's menus, combo boxes and MIX meter in the look of an old desktop, and
 * supplies the font and bevel helpers that go with it. Single-pixel edges here come from hLine and
 * vLine, called directly or through bevelEdges, which bevelBox calls after its fill. Win95LAF
 * mixes colours looked up by colour ID with fixed greys and navy, so a caller can recolour only
 * part of a menu or combo box. UvMixLAF asks mixLitSegments how many cells to light and then
 * paints them all. The only state kept between calls is the font family chosen on first use.
 */
#include "HalcyraLookAndFeel.h"

#include "HalcyraPalette.h"

namespace
{
const juce::Colour kDarkEdge { 0xff404040 };
const juce::Colour kButtonFace { 0xffc0c0c0 };
const juce::Colour kGreyText { 0xff808080 };
const juce::Colour kNavy { 0xff000080 };

const juce::Colour kMeterBack { 0xff10180a };
const juce::Colour kMeterOutline { 0xff05090a };
const juce::Colour kMeterGreen { 0xff35c24a };
const juce::Colour kMeterAmber { 0xffe0b93a };
const juce::Colour kMeterRed { 0xffd8452f };

// Shared by mixLitSegments and the meter's drawing loop, so the count of lit cells and the cells
// drawn stay on the same scale. The colour limits in that loop are separate numbers and must be
// moved by hand if this changes.
constexpr int kMeterSegments = 20;
// Left inset of an item's text plus the room kept right of it.
constexpr int kItemTextInsets = 54;

// A one-pixel line along an edge, as a fill of the pixel row or column it covers.
void hLine(juce::Graphics& g, float x0, float x1, float centreY)
{
    // The coordinate is the middle of the pixel row: 0.5 fills exactly row 0, while a whole number
    // would smear the line over two rows. A reversed span collapses to zero width.
    g.fillRect(juce::Rectangle<float>(x0, centreY - 0.5f, juce::jmax(0.0f, x1 - x0), 1.0f));
}

void vLine(juce::Graphics& g, float centreX, float y0, float y1)
{
    g.fillRect(juce::Rectangle<float>(centreX - 0.5f, y0, 1.0f, juce::jmax(0.0f, y1 - y0)));
}
} // namespace

juce::String chooseWin95Family(const juce::StringArray& installedFamilies)
{
    // The order is the preference, so the first hit wins even when later families are installed
    // too. Passing false keeps the comparison case-sensitive, so the name has to match exactly.
    for (const char* family : { "Tahoma", "MS Sans Serif", "Geneva", "Verdana", "Arial" })
        if (installedFamilies.contains(family, false))
            return family;
    return juce::Font::getDefaultSansSerifFontName();
}

juce::Font win95Font(float height, bool bold)
{
    // Reading the installed families is slow, so it happens once; the static's
    // initialisation is also what makes concurrent first calls safe.
    static const juce::String family = chooseWin95Family(juce::Font::findAllTypefaceNames());
    return juce::Font(family, height, bold ? juce::Font::bold : juce::Font::plain);
}

void bevelBox(juce::Graphics& g, juce::Rectangle<float> area, bool raised, juce::Colour fill)
{
    g.setColour(fill);
    g.fillRect(area);

    const auto light = juce::Colours::white.withAlpha(0.9f);
    // The raised shadow is a little stronger than the sunken one. The light edge is slightly
    // transparent and so takes on some of the fill painted just before it.
    const auto dark = aim::chromeLo.darker(raised ? 0.4f : 0.35f);
    bevelEdges(g, area, raised ? light : dark, raised ? dark : light);
}

void bevelEdges(juce::Graphics& g, juce::Rectangle<float> area, juce::Colour topLeft, juce::Colour bottomRight)
{
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    g.setColour(topLeft);
    hLine(g, x, x + w, y + 0.5f);
    vLine(g, x + 0.5f, y, y + h);
    // The second pair is drawn over the first and spans the full sides, so the top-right and
    // bottom-left corner pixels end up in the bottomRight colour.
    g.setColour(bottomRight);
    hLine(g, x, x + w, y + h - 0.5f);
    vLine(g, x + w - 0.5f, y, y + h);
}

int mixLitSegments(double value, double minimum, double maximum)
{
    const double span = maximum - minimum;
    // Written as a negated comparison so that a NaN span is caught along with an empty or reversed
    // range; all of them light nothing and never reach the division.
    if (! (span > 0.0))
        return 0;
    // In a range of 0 to 100, a value of 62.5 gives 12.5 and lights 12 cells, while 67.5 gives
    // 13.5 and lights 14.
    const double n = halcyra::roundHalfEven(kMeterSegments * (value - minimum) / span);
    // A value outside the range lights no cells or all 20, never a count the drawing loop cannot
    // show.
    return juce::jlimit(0, kMeterSegments, (int) n);
}

//==============================================================================
void Win95LAF::drawPopupMenuBackground(juce::Graphics& g, int width, int height)
{
    const auto back = findColour(juce::PopupMenu::backgroundColourId);
    g.fillAll(back);

    const float w = (float) width, h = (float) height;
    // Both edges derive from the menu's own background, so the raised look holds for a dark menu
    // as well as a grey one.
    g.setColour(back.brighter(0.5f));
    hLine(g, 0.0f, w, 0.5f);
    vLine(g, 0.5f, 0.0f, h);
    g.setColour(back.darker(0.6f));
    hLine(g, 0.0f, w, h - 0.5f);
    vLine(g, w - 0.5f, 0.0f, h);
}

void Win95LAF::drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                 bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                 const juce::String& text, const juce::String&, const juce::Drawable*,
                                 const juce::Colour*)
{
    const int x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const int cy = y + h / 2;

    if (isSeparator)
    {
        g.setColour(kGreyText);
        // An etched groove: a grey row at mid-height with a white row under it, 3 pixels in from
        // both sides. An item narrower than 6 pixels gets zero width.
        g.fillRect(x + 3, cy, juce::jmax(0, w - 6), 1);
        g.setColour(juce::Colours::white);
        g.fillRect(x + 3, cy + 1, juce::jmax(0, w - 6), 1);
        return;
    }

    // Grey is the starting value, so an inactive item stays grey and gets no bar even while
    // highlighted. The highlight itself is fixed navy and white; neither the menu's highlight
    // colour IDs nor the caller's text colour is read here.
    juce::Colour textColour = kGreyText;
    if (isActive && isHighlighted)
    {
        g.setColour(kNavy);
        g.fillRect(area);
        textColour = juce::Colours::white;
    }
    else if (isActive)
    {
        textColour = findColour(juce::PopupMenu::textColourId);
    }

    g.setColour(textColour);
    g.setFont(win95Font(13.0f, false));
    // An item 154 pixels wide leaves 100 for the text, from x + 20 to x + 120. Longer text ends in
    // an ellipsis.
    g.drawText(text, juce::Rectangle<int>(x + 20, y, juce::jmax(w - kItemTextInsets, 0), h),
               juce::Justification::centredLeft, true);

    if (isTicked)
        g.drawText(juce::String(juce::CharPointer_UTF8("\xe2\x9c\x93")), juce::Rectangle<int>(x + 4, y, 14, h),
                   juce::Justification::centred, false);

    if (hasSubMenu)
    {
        // The triangle points right and ends 6 pixels short of the item's edge, inside the strip
        // the text rectangle leaves free.
        juce::Path arrow;
        arrow.addTriangle((float) (x + w - 11), (float) (cy - 4), (float) (x + w - 11), (float) (cy + 4),
                          (float) (x + w - 6), (float) cy);
        g.fillPath(arrow);
    }
}

juce::Font Win95LAF::getPopupMenuFont() { return win95Font(13.0f, false); }

void Win95LAF::getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                         int& idealWidth, int& idealHeight)
{
    // The base class still decides the height, and both sizes of a separator. Its width for a text
    // item is then replaced, because the insets used by drawPopupMenuItem are this class's own.
    LookAndFeel_V4::getIdealPopupMenuItemSize(text, isSeparator, standardMenuItemHeight, idealWidth, idealHeight);
    // Rounded up, with 4 pixels to spare over the insets: text measuring 60.2 asks for 61 + 54 + 4
    // = 119, which leaves it 65 when drawn.
    if (! isSeparator)
        idealWidth = (int) std::ceil(win95Font(13.0f, false).getStringWidthFloat(text)) + kItemTextInsets + 4;
}

void Win95LAF::drawComboBox(juce::Graphics& g, int width, int height, bool, int buttonX, int buttonY, int buttonW,
                            int buttonH, juce::ComboBox& box)
{
    const float w = (float) width, h = (float) height;
    g.setColour(box.findColour(juce::ComboBox::backgroundColourId));
    g.fillRect(0.0f, 0.0f, w, h);

    // Sunken field.
    g.setColour(kDarkEdge);
    hLine(g, 0.0f, w, 0.5f);
    vLine(g, 0.5f, 0.0f, h);
    g.setColour(juce::Colours::white);
    hLine(g, 0.0f, w, h - 0.5f);
    vLine(g, w - 0.5f, 0.0f, h);

    // Raised button; pressed looks the same, as on the desktop it imitates.
    const juce::Rectangle<float> r((float) (buttonX + 2), (float) (buttonY + 2), (float) juce::jmax(buttonW - 4, 0),
                                   (float) juce::jmax(buttonH - 4, 0));
    // The button sits 2 pixels inside the area given for it, which keeps the sunken edges drawn
    // above visible around it.
    g.setColour(kButtonFace);
    g.fillRect(r);
    g.setColour(juce::Colours::white);
    hLine(g, r.getX(), r.getRight(), r.getY() + 0.5f);
    vLine(g, r.getX() + 0.5f, r.getY(), r.getBottom());
    g.setColour(kDarkEdge);
    hLine(g, r.getX(), r.getRight(), r.getBottom() - 0.5f);
    vLine(g, r.getRight() - 0.5f, r.getY(), r.getBottom());

    // The inset is equal on all sides, so the centre of the full button area is also the centre of
    // the smaller face.
    const float cx = (float) buttonX + (float) buttonW / 2.0f;
    const float cy = (float) buttonY + (float) buttonH / 2.0f;
    juce::Path arrow;
    arrow.addTriangle(cx - 3.5f, cy - 2.0f, cx + 3.5f, cy - 2.0f, cx, cy + 2.5f);
    g.setColour(juce::Colours::black);
    g.fillPath(arrow);
}

juce::Font Win95LAF::getComboBoxFont(juce::ComboBox&) { return win95Font(13.0f, false); }

//==============================================================================
void UvMixLAF::drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height, float, float, float,
                                juce::Slider::SliderStyle, juce::Slider& slider)
{
    // The backing reaches 2 pixels beyond the slider area on every side, forming a rim around the
    // cells.
    const juce::Rectangle<float> back((float) (x - 2), (float) (y - 2), (float) juce::jmax(width + 4, 0),
                                      (float) juce::jmax(height + 4, 0));
    g.setColour(kMeterBack);
    g.fillRect(back);
    g.setColour(kMeterOutline);
    g.drawRect(back, 1.0f);

    // The value, not the drawn position, so the meter stays linear whatever the skew.
    const auto range = slider.getRange();
    const int lit = mixLitSegments(slider.getValue(), range.getStart(), range.getEnd());

    // A width of 200 gives a pitch of 10: each cell is 8.2 wide, starting 0.8 into its slot and
    // leaving 1.0 after it as the gap.
    const float sw = (float) width / (float) kMeterSegments;
    for (int j = 0; j < kMeterSegments; ++j)
    {
        // Cells 0 to 12 are green, 13 to 16 amber and 17 to 19 red, so the 14th lit cell is the
        // first amber one. Unlit cells keep their own colour at 13% opacity, which shows the whole
        // scale at any value.
        const auto colour = j <= 12 ? kMeterGreen : (j <= 16 ? kMeterAmber : kMeterRed);
        g.setColour(j < lit ? colour : colour.withAlpha(0.13f));
        g.fillRect(juce::Rectangle<float>((float) x + (float) j * sw + 0.8f, (float) y + 1.5f, sw - 1.8f,
                                          (float) height - 3.0f));
    }
}
