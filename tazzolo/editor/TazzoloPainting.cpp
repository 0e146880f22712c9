// Everything Tazzolo's window draws itself: the paper texture, both views, every page, the
// timer dial, the VU meter, confetti, cups and the header icons.
#include "editor/TazzoloEditor.h"

#include "editor/TazzoloPalette.h"
#include "editor/Theory.h"
#include "engine/PitchDetector.h"
#include "plugin/TazzoloProcessor.h"

#include <cmath>

using juce::Colour;
using juce::Graphics;
using juce::Justification;
using juce::Rectangle;

namespace
{
constexpr float kPi = juce::MathConstants<float>::pi;

// The VU meter's own fixed colours.
const Colour kVuFace { 0xfff3e6c4 };
const Colour kVuInk { 0xff2e241a };
const Colour kVuRed { 0xffb0342a };
const Colour kVuNeedle { 0xff1a1410 };

const juce::PathStrokeType kMitred(1.4f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);

juce::PathStrokeType mitred(float width)
{
    return { width, juce::PathStrokeType::mitered, juce::PathStrokeType::butt };
}

juce::PathStrokeType rounded(float width)
{
    return { width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
}

// Hover and press shade common to the three header icons.
void iconBackground(Graphics& g, juce::Button& b, const taz::Palette& palette, bool highlighted, bool down)
{
    // A press outranks hovering, and with neither nothing is painted.
    const float alpha = down ? 0.14f : highlighted ? 0.07f : 0.0f;
    if (alpha <= 0.0f)
        return;
    const auto r = b.getLocalBounds().toFloat();
    g.setColour(palette.ink.withAlpha(alpha));
    g.fillRoundedRectangle(r.getX() + 1.0f, r.getY() + 1.0f, juce::jmax(r.getWidth() - 2.0f, 0.0f),
                           juce::jmax(r.getHeight() - 2.0f, 0.0f), 6.0f);
}
} // namespace

void drawCup(Graphics& g, float x, float y, float s, bool filled, Colour colour)
{
    // x and y are the top left of the rim and s is both the rim's width and the cup's height. The
    // sides slope in to a base of 0.72 s, and the handle reaches out to x + 1.24 s, so a cup of
    // size 16 takes nearly 20 pixels across. Callers must leave that room before any text.
    juce::Path body;
    body.startNewSubPath(x, y);
    body.lineTo(x + 0.14f * s, y + s);
    body.lineTo(x + 0.86f * s, y + s);
    body.lineTo(x + s, y);
    body.closeSubPath();

    g.setColour(filled ? colour : colour.withAlpha(0.22f));
    // An empty cup is the outline alone, in the faint colour set above.
    if (filled)
        g.fillPath(body);
    g.strokePath(body, kMitred);
    g.drawEllipse(x + 0.9f * s, y + 0.12f * s, 0.34f * s, 0.4f * s, 1.4f);
}

//==============================================================================
void TazzoloEditor::installIcons()
{
    // The icon painters read palette and minimized when they run, not when they are installed, so
    // after a change of theme or of the folded state a repaint is enough.
    minBtn.drawIcon = [this](Graphics& g, bool highlighted, bool down) {
        iconBackground(g, minBtn, palette, highlighted, down);
        const auto c = minBtn.getLocalBounds().toFloat().getCentre();
        // Down chevrons open the full window again; up chevrons fold it into the strip.
        const float tip = minimized ? 3.2f : -3.2f;
        juce::Path p;
        for (const float yc : { c.y - 3.0f, c.y + 3.0f })
        {
            p.startNewSubPath(c.x - 5.0f, yc - tip);
            p.lineTo(c.x, yc + tip);
            p.lineTo(c.x + 5.0f, yc - tip);
        }
        g.setColour(palette.ink.withAlpha(0.85f));
        g.strokePath(p, rounded(1.8f));
    };

    themeBtn.drawIcon = [this](Graphics& g, bool highlighted, bool down) {
        iconBackground(g, themeBtn, palette, highlighted, down);
        const auto c = themeBtn.getLocalBounds().toFloat().getCentre();
        const Colour swatches[2][2] { { palette.brew, palette.teal }, { palette.sage, palette.stamp } }; // [row][column]
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i)
            {
                g.setColour(swatches[j][i]);
                // Squares of 7 at a pitch of 8.6 span 15.6 pixels, which the start at -7.8 centres
                // on the button.
                g.fillRoundedRectangle(c.x - 7.8f + 8.6f * (float) i, c.y - 7.8f + 8.6f * (float) j, 7.0f, 7.0f, 1.6f);
            }
    };

    modulesBtn.drawIcon = [this](Graphics& g, bool highlighted, bool down) {
        iconBackground(g, modulesBtn, palette, highlighted, down);
        const auto c = modulesBtn.getLocalBounds().toFloat().getCentre();
        // These are the left edges of the knobs, not their centres; each knob is 4 wide on a line
        // from -6 to +6.
        const float knobs[3] { c.x + 2.0f, c.x + 3.0f, c.x - 5.0f };
        for (int k = 0; k < 3; ++k)
        {
            const float y = c.y - 5.0f + 5.0f * (float) k;
            g.setColour(palette.ink.withAlpha(0.75f));
            g.fillRect(c.x - 6.0f, y - 0.7f, 12.0f, 1.4f);
            g.setColour(palette.brew);
            g.fillEllipse(knobs[k], y - 2.0f, 4.0f, 4.0f);
        }
    };
}

//==============================================================================
void TazzoloEditor::buildTexture()
{
    // The background is painted once into an image that paint() then only copies. It depends on
    // the window's size and on the palette, so it has to be built again when either changes. With
    // an empty window the method returns early and the previous texture stays.
    const int W = getWidth(), H = getHeight();
    if (W <= 0 || H <= 0)
        return;

    juce::Image img(juce::Image::RGB, W, H, false);
    // The fixed seed gives the same grain at the same size, so the paper does not flicker between
    // rebuilds. The order of the next() calls is part of the pattern: adding or swapping one
    // changes everything drawn after it.
    juce::Random rng(831486);
    const auto next = [&rng] { return rng.nextFloat(); };
    Graphics g(img);
    const float w = (float) W, h = (float) H;

    g.setGradientFill(juce::ColourGradient(palette.kraft.brighter(0.03f), 0.0f, 0.0f, palette.kraft2, 0.0f, h, false));
    g.fillAll();

    // Widened to 64 bits before multiplying, so a very large window cannot overflow. The amount of
    // grain follows the area: 500 x 640 is 320000 pixels, which gives 3555 fibres here and 1230
    // specks below.
    const juce::int64 area = (juce::int64) W * H;
    if (area >= 90)
    {
        const Colour white = juce::Colours::white;
        for (juce::int64 i = 0, n = area / 90; i < n; ++i)
        {
            const float x = next() * w, y = next() * h;
            const float length = 5.0f + next() * 22.0f;
            // o picks the direction and p the colour: about 70% of the fibres lie flat and the
            // others stand at half the length, and about 40% are white, the rest ink. The opacity
            // stays between 0.014 and 0.034.
            const float o = next(), p = next();
            const float a = 0.014f + next() * 0.02f;
            g.setColour((p < 0.4f ? white : palette.ink).withAlpha(a));
            // A 0.8-pixel line along an axis is exactly this rectangle, filled without a path.
            if (o < 0.7f)
                g.fillRect(x, y - 0.4f, length, 0.8f);
            else
                g.fillRect(x - 0.4f, y, 0.8f, length / 2.0f);
        }
    }
    if (area > 259)
    {
        for (juce::int64 i = 0, n = area / 260; i < n; ++i)
        {
            const float a = next() * 0.05f;
            const float y = next() * h, x = next() * w;
            g.setColour(palette.ink.withAlpha(a));
            g.fillRect(x, y, 1.0f, 1.0f);
        }
    }

    // A radial shade, clear at a point slightly above the middle and darkening to 14% ink at the
    // distance of the bottom left corner. It goes on last so that it also dims the grain near the
    // edges.
    g.setGradientFill(juce::ColourGradient(juce::Colours::transparentBlack, 0.5f * w, 0.42f * h,
                                           palette.ink.withAlpha(0.14f), 0.0f, h, true));
    g.fillAll();

    texture = img;
}

//==============================================================================
namespace
{
constexpr float kQuoteStripH = 32.0f; // the quote strip under the page, two lines tall

juce::String clampedNumber(int value, int most)
{
    return juce::String(juce::jlimit(0, most, value));
}

// Lines a text takes when wrapped at this width.
int linesFor(const juce::String& s, const juce::Font& font, float width)
{
    // Lines start one font height apart from the first baseline.
    juce::GlyphArrangement glyphs;
    // The text is laid out from baseline 0, so the last glyph's baseline tells the number of
    // lines: at a font height of 12, a last baseline of 24 means 1 + 2 = 3 lines. Rounding absorbs
    // small float errors. Text without glyphs counts as 0 lines.
    glyphs.addJustifiedText(font, s, 0.0f, 0.0f, width, Justification::left);
    if (glyphs.getNumGlyphs() == 0)
        return 0;
    const float lastBaseline = glyphs.getGlyph(glyphs.getNumGlyphs() - 1).getBaselineY();
    return 1 + juce::roundToInt(lastBaseline / font.getHeight());
}

float textWidth(const juce::Font& font, const juce::String& s)
{
    return std::ceil(font.getStringWidthFloat(s));
}
} // namespace

void TazzoloEditor::say(Graphics& g, const juce::String& s, Rectangle<float> r, const juce::Font& f, Colour c,
                        Justification j, int maxLines)
{
    // The text drawing on these pages goes through here, so paintLog, when set, receives the
    // strings with their boxes. paintOrigin moves a box from the coordinates of the component
    // being painted to those of the window; it affects the log and not the drawing.
    if (paintLog != nullptr)
        paintLog->push_back({ s, r + paintOrigin, f, j, maxLines });
    g.setColour(c);
    // A maxLines above 1 switches from a single line, shortened with an ellipsis, to wrapping.
    if (maxLines <= 1)
    {
        g.setFont(f);
        g.drawText(s, r, j, true);
        return;
    }
    // Wrapped at word boundaries, the block at the top of its box or centred in it.
    juce::GlyphArrangement glyphs;
    glyphs.addJustifiedText(f, s, r.getX(), 0.0f, r.getWidth(), j.getOnlyHorizontalFlags());
    // The glyphs are laid out at baseline 0 and moved into place afterwards, since the height of
    // the block is known only after wrapping. Two lines of 14 in a centred box 30 high start 1
    // pixel below its top; the ascent then turns that top into the first baseline.
    const float blockH = (float) linesFor(s, f, r.getWidth()) * f.getHeight();
    const float top = j.testFlags(Justification::top) ? r.getY() : r.getY() + (r.getHeight() - blockH) / 2.0f;
    glyphs.moveRangeOfGlyphs(0, -1, 0.0f, top + f.getAscent());
    glyphs.draw(g);
}

void TazzoloEditor::say(Graphics& g, const juce::String& s, float x, float y, float w, float h, const juce::Font& f,
                        Colour c, Justification j)
{
    say(g, s, { x, y, w, h }, f, c, j);
}

float TazzoloEditor::pulse() const
{
    // Swings between 0 and 1 while flashTime is positive, one full swing for about 0.52 of it.
    // Otherwise it is 1, so drawTimer paints its arc opaque.
    return flashTime > 0.0f ? 0.5f + 0.5f * std::sin(12.0f * flashTime) : 1.0f;
}

// Any mode other than break, the idle one included, uses the work length.
int TazzoloEditor::phaseLength() const
{
    return (int) proc.state[taz::pMode] == taz::kModeBreak ? (int) proc.state[taz::pBreakLen]
                                                            : (int) proc.state[taz::pWorkLen];
}

void TazzoloEditor::paint(Graphics& g)
{
    // The image is drawn unscaled from the corner, so it has to match the window's size. Until one
    // has been built, the plain paper colour stands in.
    if (texture.isValid())
        g.drawImageAt(texture, 0, 0);
    else
        g.fillAll(palette.kraft);

    if (minimized)
        paintCompact(g);
    else
        paintFull(g);
}

void TazzoloEditor::paintCompact(Graphics& g)
{
    const float W = (float) getWidth();
    drawCup(g, 12.0f, 10.0f, 16.0f, true, palette.brew);
    // The name and the maker line stop 4 pixels short of the leftmost icon instead of running
    // under it.
    const float nameRight = (float) modulesBtn.getX() - 4.0f;
    say(g, "Tazzolo", 36, 7, juce::jmin(160.0f, nameRight - 36.0f), 18, taz::tw(15.0f, true), palette.ink,
        Justification::centredLeft);
    say(g, "VANTOR AUDIO", 37, 25, juce::jmin(160.0f, nameRight - 37.0f), 10, taz::tw(8.0f, true), palette.brew,
        Justification::centredLeft);

    say(g, "ON THIS TRACK", 0, 46, W, 12, taz::tw(8.5f, true), palette.sub, Justification::centred);
    say(g, taz::workedText((double) proc.state[taz::pWorked]), 0, 57, W, 24, taz::tw(20.0f, true), palette.ink,
        Justification::centred);

    drawTimer(g, W / 2.0f, 154.0f, 46.0f, proc.state[taz::pLeft], phaseLength(), proc.state[taz::pMode], pulse());

    // a is the top of the OUTPUT caption and m the top of the meter. The trim row, when enabled,
    // pushes both down by 40 pixels, which keeps the meter 14 below its caption.
    float a = 256.0f, m = 270.0f;
    if ((bool) proc.state[taz::pEnTrim])
    {
        say(g, "TRIM", 18, 256, 44, 22, taz::tw(9.0f, true), palette.sub, Justification::centredLeft);
        a = 296.0f;
        m = 310.0f;
    }
    if ((bool) proc.state[taz::pEnVU])
    {
        say(g, "OUTPUT", 18, a, 120, 12, taz::tw(8.5f, true), palette.sub, Justification::centredLeft);
        say(g, meter.peakText(), W - 150.0f, a, 132, 12, taz::tw(8.5f, true), palette.sub, Justification::centredRight);
        drawVU(g, { 16.0f, m, W - 32.0f, 104.0f }, meter.needlePos);
    }
    drawConfetti(g);
}

void TazzoloEditor::paintHeader(Graphics& g)
{
    const float W = (float) getWidth();
    g.setColour(palette.kraft2);
    g.fillRect(0.0f, 0.0f, W, 46.0f);
    g.setColour(palette.line);
    g.fillRect(0.0f, 46.0f, W, 1.0f);

    drawCup(g, 16.0f, 11.0f, 18.0f, true, palette.brew);
    // Everything left of the icons; the tag line only where it fits whole.
    const float room = (float) modulesBtn.getX() - 6.0f;
    const auto nameFont = taz::tw(19.0f, true), smallFont = taz::tw(9.0f, true);
    say(g, "Tazzolo", 44, 7, juce::jmin(220.0f, room - 44.0f), 22, nameFont, palette.ink, Justification::centredLeft);
    const float maker = textWidth(smallFont, "VANTOR AUDIO") + 2.0f;
    say(g, "VANTOR AUDIO", 45, 28, maker, 11, smallFont, palette.brew, Justification::centredLeft);
    const auto tag = juce::String::fromUTF8("\xc2\xb7  STUDIO COMPANION");
    // tagX continues from the measured end of the maker line, so the two texts keep their distance
    // whatever the width of the font.
    const float tagX = 45.0f + maker + 4.0f, tagW = textWidth(smallFont, tag) + 2.0f;
    if (tagX + tagW <= room)
        say(g, tag, tagX, 28, tagW, 11, smallFont, palette.sub, Justification::centredLeft);
}

// Painted from back to front: header, tab bar, the current page, the quote strip, and confetti
// last so that it falls over all of them.
void TazzoloEditor::paintFull(Graphics& g)
{
    const float W = (float) getWidth();
    paintHeader(g);

    // Tab bar with the pill behind the current tab.
    g.setColour(palette.ink.withAlpha(0.07f));
    g.fillRoundedRectangle(10.0f, 54.0f, W - 20.0f, 30.0f, 8.0f);
    const auto tabs = visTabs();
    // The tabs share the bar equally. At W 500 with six tabs a slot is 80 wide, so the pill for
    // position 2 starts at 173 and is 74 wide. If the current tab is not among the visible ones,
    // position stays 0 and the pill sits under the first.
    const float slot = (W - 20.0f) / (float) tabs.size();
    int position = 0;
    for (size_t i = 0; i < tabs.size(); ++i)
        if (tabs[i].first == currentTab)
            position = (int) i;
    const float px = 13.0f + (float) position * slot, pw = juce::jmax(slot - 6.0f, 0.0f);
    g.setColour(juce::Colours::black.withAlpha(0.1f));
    g.fillRoundedRectangle(px, 58.0f, pw, 24.0f, 6.0f);
    g.setColour(palette.cream);
    g.fillRoundedRectangle(px, 57.0f, pw, 24.0f, 6.0f);

    switch (currentTab)
    {
        case taz::kTabFocus: paintFocus(g); break;
        case taz::kTabBoard: break; // the board's columns are painted in their scrolling pane
        case taz::kTabTheory: paintTheory(g); break;
        case taz::kTabNotes:
        case taz::kTabTodo:
        case taz::kTabInspo:
        {
            // Indexed by the distance from kTabNotes, so kTabNotes, kTabTodo and kTabInspo must
            // stay consecutive and in the order of these captions.
            static const char* const captions[] { "SESSION NOTES", "TO-DO", "INSPO  \xc2\xb7  LINKS, REFS, TUTORIALS" };
            say(g, juce::String::fromUTF8(captions[currentTab - taz::kTabNotes]), 16, 96, W - 32.0f, 14,
                taz::tw(10.0f, true), palette.sub, Justification::centredLeft);
            break;
        }
        default: break;
    }

    if (! undoBar.isOffering()) // the undo bar stands in the quote strip's place
        paintQuote(g);
    drawConfetti(g);
}

void TazzoloEditor::paintQuote(Graphics& g)
{
    const float W = (float) getWidth(), H = (float) getHeight();
    const float top = H - kQuoteStripH;
    g.setColour(palette.line);
    g.fillRect(0.0f, top, W, 1.0f);
    // The author keeps the width it needs at the right; the quote wraps to two lines in the
    // rest rather than running into it.
    const auto authorFont = taz::tw(10.0f, true);
    const auto author = taz::quoteAuthor(quoteIndex);
    const float authorW = textWidth(authorFont, author) + 2.0f;
    say(g, author, W - 16.0f - authorW, top + 1.0f, authorW, kQuoteStripH - 2.0f, authorFont, palette.brew,
        Justification::centredRight);
    // The 44 is made up of 16 pixels at either side and a gap of 12. With W 500 and an author 90
    // wide, the quote runs from 16 to 382 and the author starts at 394.
    say(g, "\"" + taz::quoteText(quoteIndex) + "\"", { 16.0f, top + 1.0f, W - 44.0f - authorW, kQuoteStripH - 2.0f },
        taz::twItalic(11.5f), palette.ink.withAlpha(0.72f), Justification::centredLeft, 2);
}

void TazzoloEditor::paintFocus(Graphics& g)
{
    const int Wi = getWidth();
    const float W = (float) Wi;
    say(g, "TIME ON THIS TRACK", 0, 100, W, 13, taz::tw(10.5f, true), palette.sub, Justification::centred);
    say(g, taz::workedText((double) proc.state[taz::pWorked]), 0, 114, W, 42, taz::tw(38.0f, true), palette.ink,
        Justification::centred);

    drawTimer(g, W / 2.0f, 256.0f, 84.0f, proc.state[taz::pLeft], phaseLength(), proc.state[taz::pMode], pulse());

    g.setColour(palette.stamp.withAlpha(0.85f));
    // One dot for each round counted in pPomos, held to 0 to 8. The row starts at a fixed place
    // and fills to the right; eight dots span 76 pixels, which is when the row is centred.
    for (int j = 0, n = juce::jlimit(0, 8, (int) proc.state[taz::pPomos]); j < n; ++j)
        g.fillEllipse(W / 2.0f - 38.0f + 10.0f * (float) j, 348.0f, 6.0f, 6.0f);

    const float C = (float) (Wi / 2);
    say(g, "FOCUS", C - 182.0f, 358, 48, 22, taz::tw(9.5f, true), palette.sub, Justification::centredLeft);
    say(g, "BREAK", C + 18.0f, 358, 48, 22, taz::tw(9.5f, true), palette.sub, Justification::centredLeft);
    // The lengths are stored in seconds and shown in whole minutes, rounded down: 1500 and 1530
    // both show as 25.
    say(g, clampedNumber((int) proc.state[taz::pWorkLen] / 60, taz::kMaxShownMinutes), C - 110.0f, 358, 30, 22,
        taz::tw(14.0f, true), palette.ink, Justification::centred);
    say(g, clampedNumber((int) proc.state[taz::pBreakLen] / 60, taz::kMaxShownMinutes), C + 90.0f, 358, 30, 22,
        taz::tw(14.0f, true), palette.ink, Justification::centred);

    if ((bool) proc.state[taz::pEnCoffee])
    {
        // Two equal cards side by side. At W 500 each is 214 wide, the first from 24 to 238 and
        // the second from 256 to 470. The text box stops 42 pixels before the card's right edge.
        const float cw = (W - 60.0f) / 2.0f - 6.0f;
        const struct
        {
            float x0;
            const char* name;
            int count;
            Colour colour;
        } cards[] { { 24.0f, "Coffee", proc.state[taz::pCoffee], palette.brew },
                    { (W - 60.0f) / 2.0f + 36.0f, "Tea", proc.state[taz::pTea], palette.sage } };
        for (const auto& c : cards)
        {
            g.setColour(palette.cream);
            g.fillRoundedRectangle(c.x0, 450.0f, cw, 34.0f, 8.0f);
            g.setColour(palette.line);
            g.drawRoundedRectangle(c.x0, 450.0f, cw, 34.0f, 8.0f, 1.0f);
            drawCup(g, c.x0 + 12.0f, 460.0f, 15.0f, c.count > 0, c.colour);
            say(g, juce::String(c.name) + "  " + clampedNumber(c.count, taz::kMaxShownCount), std::floor(c.x0) + 36.0f,
                450.0f, std::floor(cw) - 78.0f, 34.0f, taz::tw(12.0f, true), palette.ink, Justification::centredLeft);
        }
    }

    // Below the cards, clear of the length buttons and START.
    if (flashTime > 0.0f)
    {
        const Rectangle<float> banner(24.0f, 494.0f, W - 48.0f, 34.0f);
        g.setColour((flashKind == taz::kFocusEnded ? palette.teal : palette.sage).withAlpha(0.92f));
        g.fillRoundedRectangle(banner, 6.0f);
        say(g, flashKind == taz::kFocusEnded ? "Break time  -  step away, refill" : "Back to it  -  focus round", banner,
            taz::tw(12.5f, true), juce::Colours::white, Justification::centred);
    }
}

void TazzoloEditor::paintBoardColumns(Graphics& g)
{
    // Coordinates here are the board's own, so the panels scroll together with the labels, buttons
    // and cards that layoutBoard places on it. The counts are read from the session at each paint,
    // so they cannot lag behind it.
    std::vector<int> counts;
    for (const auto& col : proc.getOrMake(taz::tKanban))
        if (col.hasType(taz::tCol))
        {
            int cards = 0;
            for (const auto& card : col)
                cards += card.hasType(taz::tCard) ? 1 : 0;
            counts.push_back(cards);
        }
    // With no lists at all, one empty panel with a count of 0 is painted; layoutBoard makes the
    // same assumption.
    const int n = juce::jmax(1, (int) counts.size());
    const int cw = columnWidth(n);
    const float h = (float) board.getHeight();
    for (int k = 0; k < n; ++k)
    {
        // The same 3 + index * width as in layoutBoard. If the two differ, the headers drift away
        // from their labels and delete buttons.
        const float x = (float) (3 + k * cw);
        g.setColour(palette.kraft2.brighter(0.03f));
        g.fillRoundedRectangle(x, 0.0f, (float) cw - 6.0f, h - 2.0f, 6.0f);
        // The colours repeat after six columns, so the seventh has the colour of the first.
        // readableFill adjusts the colour before textOn chooses the ink for it, as rebuildKanban
        // does for the name.
        const auto colour = taz::readableFill(palette.columns[(size_t) (k % 6)], palette);
        g.setColour(colour);
        g.fillRoundedRectangle(x, 0.0f, (float) cw - 6.0f, 24.0f, 6.0f);
        const int count = k < (int) counts.size() ? counts[(size_t) k] : 0;
        // Drawn in the pane, logged where the window shows it.
        paintOrigin = getLocalPoint(&board, juce::Point<float>());
        say(g, clampedNumber(count, 9999), { x + 6.0f, 0.0f, 24.0f, 24.0f }, taz::tw(9.0f, true),
            taz::textOn(colour, palette).withAlpha(0.8f), Justification::centredLeft);
        // Cleared again at once: left set, it would shift the logged boxes of text painted later
        // in window coordinates.
        paintOrigin = {};
    }
}

TazzoloEditor::TheoryLayout TazzoloEditor::theoryLayout() const
{
    const float W = (float) getWidth(), H = (float) getHeight();
    // Works out all vertical positions of the theory page before anything is painted. The
    // description is measured first, because its wrapped height pushes down everything below it. W
    // - 84 is the same width paintTheory gives that text, and the two must stay equal for
    // descLines to be right.
    TheoryLayout t;
    t.centreY = taz::kWheelCentreY;
    const auto descFont = taz::tw(10.5f, false);
    t.descLines = juce::jmax(1, linesFor(taz::kTheoryText, descFont, W - 84.0f));
    const float descText = (float) t.descLines * descFont.getHeight();
    const float bottom = H - kQuoteStripH - 6.0f;

    // As designed where it fits (500 x 640 and up), else a tighter panel under the wheel.
    float top = t.centreY + 146.0f;
    t.descTop = top + 10.0f;
    t.descHeight = juce::jmax(40.0f, descText + 8.0f);
    t.titleTop = t.descTop + t.descHeight + 4.0f;
    t.rowsTop = t.titleTop + 24.0f;
    t.rowStep = 18.0f;
    // Four row steps are set aside for the key's details before the hint.
    t.hintTop = t.rowsTop + 4.0f * t.rowStep + 8.0f;
    float end = t.hintTop + 14.0f + 8.0f;
    // The tight version starts the panel 12 pixels higher and trims every gap. With a description
    // 24 high, the roomy panel ends 326 pixels below the wheel's centre and the tight one 270
    // below, a gain of 56.
    if (end > bottom)
    {
        top = t.centreY + 134.0f;
        t.descTop = top + 6.0f;
        t.descHeight = descText + 2.0f;
        t.titleTop = t.descTop + t.descHeight + 2.0f;
        t.rowsTop = t.titleTop + 18.0f;
        t.rowStep = 16.0f;
        t.hintTop = t.rowsTop + 4.0f * t.rowStep + 2.0f;
        end = t.hintTop + 13.0f + 5.0f;
    }
    t.panel = { 24.0f, top, W - 48.0f, end - top };
    return t;
}

void TazzoloEditor::paintTheory(Graphics& g)
{
    const float W = (float) getWidth();
    // The positions come from theoryLayout and the painting goes from back to front: the tuner
    // strip, the wheel's disc, the wedge of the selected key, rings and names over it, then the
    // hub and the panel. The wedge has to come before the rings and names or it would tint them.
    const auto layout = theoryLayout();
    const float cx = W / 2.0f, cy = layout.centreY;

    if ((bool) proc.state[taz::pEnTuner])
    {
        const Rectangle<float> strip(24.0f, 90.0f, W - 48.0f, 34.0f);
        g.setColour(palette.cream);
        g.fillRoundedRectangle(strip, 8.0f);
        g.setColour(palette.line);
        g.drawRoundedRectangle(strip, 8.0f, 1.0f);

        // Without a valid reading the strip shows a prompt instead of the scale.
        if (tunerValid && tunerNote >= 0)
        {
            const auto shade = taz::shadeFor(tunerCents);
            const Colour noteColour = shade == taz::TunerShade::inTune ? palette.sage : palette.ink;
            const Colour markColour = shade == taz::TunerShade::inTune ? palette.sage
                                      : shade == taz::TunerShade::flat ? palette.teal
                                                                       : palette.stamp;
            say(g, taz::noteName(tunerNote), 36, 90, 52, 34, taz::tw(18.0f, true), noteColour,
                Justification::centredLeft);
            // sx is the centre of the scale and hw half its length, about 127 pixels at W 500. The
            // five ticks stand at the centre, halfway and at the ends. indicatorFraction gives the
            // mark's offset as a share of hw, so 0.5 would put it on the right halfway tick.
            const float sx = cx, hw = 0.28f * (W - 48.0f);
            g.setColour(palette.line);
            g.fillRect(sx - hw, 106.4f, 2.0f * hw, 1.2f);
            g.setColour(palette.sub);
            for (int k = -2; k <= 2; ++k)
                g.fillRect(sx + (float) k * hw / 2.0f - 0.5f, 103.0f, 1.0f, 8.0f);
            const float d = hw * taz::indicatorFraction(tunerCents);
            g.setColour(markColour);
            g.fillRoundedRectangle(sx + d - 2.0f, 98.0f, 4.0f, 18.0f, 2.0f);
            say(g, taz::centsText(tunerCents), W - 102.0f, 90, 66, 34, taz::tw(10.0f, true), palette.sub,
                Justification::centredRight);
        }
        else
        {
            say(g, taz::tunerPrompt(), strip, taz::tw(11.0f, true), palette.sub, Justification::centred);
        }
    }

    g.setColour(palette.cream);
    g.fillEllipse(cx - 126.0f, cy - 126.0f, 252.0f, 252.0f);

    if (selectedKey >= 0)
    {
        // Pie angles run clockwise from the top, so key k sits at k times 30 degrees and its wedge
        // reaches 15 degrees to either side: key 3 covers 75 to 105. The inner proportion 26 / 118
        // starts the wedge at the hub's ring.
        const float mid = (float) selectedKey * kPi / 6.0f;
        juce::Path wedge;
        wedge.addPieSegment(cx - 118.0f, cy - 118.0f, 236.0f, 236.0f, mid - kPi / 12.0f, mid + kPi / 12.0f,
                            26.0f / 118.0f);
        g.setColour(palette.brew.withAlpha(0.16f));
        g.fillPath(wedge);
    }

    g.setColour(palette.line);
    g.drawEllipse(cx - 118.0f, cy - 118.0f, 236.0f, 236.0f, 1.4f);
    // Together with the outer ring at 118 these bound three bands. The names below are set at 101,
    // 68 and 39, the middle of each band, so a ring cannot move without its text.
    for (const float r : { 84.0f, 52.0f, 26.0f })
        g.drawEllipse(cx - r, cy - r, 2.0f * r, 2.0f * r, 1.2f);

    for (int k = 0; k < 12; ++k)
    {
        // Sine and cosine start at three o'clock, unlike the pie angles above, so a quarter turn
        // is taken off to put key 0 at the top. div lies 15 degrees further on, where the line
        // between two keys belongs.
        const float theta = (float) k * kPi / 6.0f - kPi / 2.0f;
        const bool selected = k == selectedKey;
        const auto& spoke = taz::kWheel[(size_t) k];
        const float div = theta + kPi / 12.0f;
        g.setColour(palette.line);
        g.drawLine(cx + 26.0f * std::cos(div), cy + 26.0f * std::sin(div), cx + 118.0f * std::cos(div),
                   cy + 118.0f * std::sin(div), 1.0f);

        const auto at = [&](float radius) {
            return Rectangle<float>(cx + radius * std::cos(theta) - 20.0f, cy + radius * std::sin(theta) - 10.0f, 40.0f,
                                    20.0f);
        };
        say(g, spoke.major, at(101.0f), taz::tw(15.0f, selected), selected ? palette.brew : palette.ink,
            Justification::centred);
        say(g, spoke.minor, at(68.0f), taz::tw(11.0f, selected), selected ? palette.brew.withAlpha(0.9f) : palette.sub,
            Justification::centred);
        say(g, juce::String(spoke.diminished) + juce::String::fromUTF8("\xc2\xb0"), at(39.0f), taz::tw(9.0f, selected),
            selected ? palette.brew.withAlpha(0.8f) : palette.sub.withAlpha(0.85f), Justification::centred);
    }

    const float hub = std::floor(cx) - 26.0f;
    // A negative selectedKey means that no key is chosen. It has to be tested before kWheel is
    // indexed with it.
    if (selectedKey < 0)
        say(g, "5ths", hub, cy - 7.0f, 52, 14, taz::tw(9.0f, true), palette.sub, Justification::centred);
    else
        say(g, taz::kWheel[(size_t) selectedKey].major, hub, cy - 11.0f, 52, 22, taz::tw(16.0f, true), palette.brew,
            Justification::centred);

    const auto panel = layout.panel;
    g.setColour(juce::Colours::black.withAlpha(0.1f));
    g.fillRoundedRectangle(panel.translated(0.0f, 2.0f), 5.0f);
    g.setColour(palette.cream);
    g.fillRoundedRectangle(panel, 5.0f);
    g.setColour(palette.line);
    g.drawRoundedRectangle(panel, 5.0f, 1.0f);
    g.setColour(palette.brew.withAlpha(0.5f));
    g.fillRect(32.0f, panel.getY() + 4.0f, 1.4f, panel.getHeight() - 10.0f);

    say(g, taz::kTheoryText, { 42.0f, layout.descTop, W - 84.0f, layout.descHeight }, taz::tw(10.5f, false),
        palette.sub, Justification::topLeft, layout.descLines);

    // The description above stays in view at all times; title, rows and hint need a chosen key.
    // Their places are reserved either way, so the panel does not change size when one is tapped.
    if (selectedKey >= 0)
    {
        say(g, taz::theoryTitle(selectedKey), 42, layout.titleTop, W - 84.0f, 18, taz::tw(13.0f, true), palette.brew,
            Justification::centredLeft);
        const auto lines = taz::theoryLines(selectedKey);
        float y = layout.rowsTop;
        for (const auto& line : lines)
        {
            say(g, line.caption, 42, y, 116, 15, taz::tw(10.0f, true), palette.sub, Justification::centredLeft);
            say(g, line.value, 160, y, W - 202.0f, 15, taz::tw(11.5f, false), palette.ink, Justification::centredLeft);
            y += layout.rowStep;
        }
        say(g, "Tap a key on the wheel to explore it.", 42, layout.hintTop, W - 84.0f, 14, taz::tw(9.5f, false),
            palette.ink.withAlpha(0.5f), Justification::centredLeft);
    }
}

//==============================================================================
void TazzoloEditor::drawTimer(Graphics& g, float cx, float cy, float r, int left, int length, int mode, float pulseAlpha)
{
    const Colour accent = mode == taz::kModeBreak ? palette.teal : palette.brew;
    // The ring's centre line lies 6 pixels inside r. Its stroke of 9 reaches 4.5 further out, so
    // with r 84 the ring ends at 82.5 and stays within the radius asked for.
    const float q = r - 6.0f;
    // Progress of the phase, held within the dial: a stored countdown may be anything.
    const float p = length > 0 ? juce::jlimit(0.0f, 1.0f, 1.0f - (float) left / (float) length) : 0.0f;

    g.setColour(palette.cream);
    g.fillEllipse(cx - q, cy - q, 2.0f * q, 2.0f * q);

    juce::Path track;
    track.addEllipse(cx - q, cy - q, 2.0f * q, 2.0f * q);
    g.setColour(palette.line);
    g.strokePath(track, rounded(9.0f));

    // The arc starts at the top and runs clockwise: 375 seconds left of 1500 give p 0.75, a sweep
    // of 270 degrees. Below the threshold it is skipped, since the round caps would show a dot
    // before any progress has been made.
    if (p > 0.001f)
    {
        juce::Path arc;
        arc.addCentredArc(cx, cy, q, q, 0.0f, 0.0f, p * juce::MathConstants<float>::twoPi, true);
        g.setColour(accent.withAlpha(pulseAlpha));
        g.strokePath(arc, rounded(9.0f));
    }

    const float ls = taz::timerLabelSize(r), ds = taz::timerDigitSize(r);
    // A mode that is neither focus nor break reads READY, with the focus accent.
    const char* label = mode == taz::kModeFocus ? "FOCUS" : mode == taz::kModeBreak ? "BREAK" : "READY";
    say(g, label, std::floor(cx - 70.0f), std::floor(cy - 0.52f * r), 140, 14, taz::tw(ls, true), accent,
        Justification::centred);
    // Held between 0:00 and the highest shown minute with 59 seconds, so a negative or huge stored
    // value still fits the dial. 65 seconds show as 1:05.
    const int shown = juce::jlimit(0, taz::kMaxShownMinutes * 60 + 59, left);
    say(g, juce::String::formatted("%d:%02d", shown / 60, shown % 60), std::floor(cx - 90.0f),
        std::floor(cy - 0.55f * ds + 3.0f), 180, std::floor(1.2f * ds), taz::tw(ds, true), palette.ink,
        Justification::centred);
}

void TazzoloEditor::drawVU(Graphics& g, Rectangle<float> area, float needleDb)
{
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    g.setColour(juce::Colours::black.withAlpha(0.12f));
    g.fillRoundedRectangle(x, y + 1.5f, w, h, 6.0f);
    g.setColour(kVuFace);
    g.fillRoundedRectangle(area, 6.0f);
    g.setGradientFill(juce::ColourGradient(juce::Colours::black.withAlpha(0.1f), x + w / 2.0f, y,
                                           juce::Colours::transparentBlack, x + w / 2.0f, y + 22.0f, false));
    g.fillRoundedRectangle(area, 6.0f);
    g.setColour(kVuInk.withAlpha(0.55f));
    g.drawRoundedRectangle(area, 6.0f, 1.2f);

    // The needle's pivot lies below the face, so without this clip its lower part would be drawn
    // over whatever is under the meter. The saved state is restored when the method returns.
    juce::Graphics::ScopedSaveState clip(g);
    g.reduceClipRegion(area.getSmallestIntegerContainer());

    // A far pivot makes the scale a shallow arc. With h 104 the pivot is about 148 pixels below
    // the top of the face and the radius is 135, so the arc peaks some 12 pixels below the top.
    const float px = x + w / 2.0f, py = y + 1.42f * h, R = 1.3f * h;
    const auto point = [px, py](float radius, float theta) {
        // An angle of 0 points straight up and positive angles lean to the right, hence sine for x
        // and a subtracted cosine for y.
        return juce::Point<float>(px + radius * std::sin(theta), py - radius * std::cos(theta));
    };
    // Draws part of the scale as short straight pieces between points on the arc. points must be
    // at least 2 because of the division by points - 1. The dark line takes 47 points over 23
    // units, a step of 0.5, and the red one 13 over 3, a step of 0.25.
    const auto scale = [&](float from, float span, int points) {
        juce::Path p;
        for (int j = 0; j < points; ++j)
        {
            const auto pt = point(R, taz::vuAngle(from + span * (float) j / (float) (points - 1)));
            if (j == 0)
                p.startNewSubPath(pt);
            else
                p.lineTo(pt);
        }
        return p;
    };
    g.setColour(kVuInk);
    g.strokePath(scale(-20.0f, 23.0f, 47), mitred(1.4f));
    g.setColour(kVuRed);
    g.strokePath(scale(0.0f, 3.0f, 13), mitred(3.2f));

    for (const int v : { -20, -10, -7, -5, -3, 0, 3 })
    {
        const float theta = taz::vuAngle((float) v);
        // The marks turn red from 0 on, in line with the red arc; only values above 0 get a plus
        // sign.
        const Colour c = v < 0 ? kVuInk : kVuRed;
        g.setColour(c);
        g.drawLine(juce::Line<float>(point(R - 7.0f, theta), point(R, theta)), 1.4f);
        const auto at = point(R - 17.0f, theta);
        say(g, v > 0 ? "+" + juce::String(v) : juce::String(v), std::floor(at.x) - 12.0f, std::floor(at.y) - 7.0f, 24,
            13, taz::tw(8.5f, true), c, Justification::centred);
    }
    say(g, "VU", std::floor(px) - 16.0f, std::floor(y + h) - 17.0f, 32, 13, taz::tw(9.5f, true), kVuInk,
        Justification::centred);

    g.setColour(kVuNeedle);
    // Drawn last so that it passes over the numbers, and ending 3 pixels short of the scale so
    // that the line stays visible. needleDb goes through the same vuAngle as the marks, which is
    // what makes the needle agree with them.
    g.drawLine(juce::Line<float>({ px, py }, point(R - 3.0f, taz::vuAngle(needleDb))), 2.0f);
}

void TazzoloEditor::drawConfetti(Graphics& g)
{
    for (const auto& f : flakes)
    {
        // Each flake turns about its own centre, which is what x and y hold. Restoring the state
        // after every flake keeps the rotations from adding up.
        juce::Graphics::ScopedSaveState saved(g);
        g.addTransform(juce::AffineTransform::rotation(f.rot, f.x, f.y));
        g.setColour(Colour(f.colour));
        g.fillRect(f.x - f.w / 2.0f, f.y - f.h / 2.0f, f.w, f.h);
    }
}
