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

void text(Graphics& g, const juce::String& s, Rectangle<float> r, const juce::Font& f, Colour c, Justification j)
{
    g.setColour(c);
    g.setFont(f);
    g.drawText(s, r, j, true);
}

void text(Graphics& g, const juce::String& s, float x, float y, float w, float h, const juce::Font& f, Colour c,
          Justification j)
{
    text(g, s, { x, y, w, h }, f, c, j);
}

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
void iconBackground(Graphics& g, juce::Button& b, bool highlighted, bool down)
{
    const float alpha = down ? 0.14f : highlighted ? 0.07f : 0.0f;
    if (alpha <= 0.0f)
        return;
    const auto r = b.getLocalBounds().toFloat();
    g.setColour(taz::kInk.withAlpha(alpha));
    g.fillRoundedRectangle(r.getX() + 1.0f, r.getY() + 1.0f, juce::jmax(r.getWidth() - 2.0f, 0.0f),
                           juce::jmax(r.getHeight() - 2.0f, 0.0f), 6.0f);
}
} // namespace

void drawCup(Graphics& g, float x, float y, float s, bool filled, Colour colour)
{
    juce::Path body;
    body.startNewSubPath(x, y);
    body.lineTo(x + 0.14f * s, y + s);
    body.lineTo(x + 0.86f * s, y + s);
    body.lineTo(x + s, y);
    body.closeSubPath();

    g.setColour(filled ? colour : colour.withAlpha(0.22f));
    if (filled)
        g.fillPath(body);
    g.strokePath(body, kMitred);
    g.drawEllipse(x + 0.9f * s, y + 0.12f * s, 0.34f * s, 0.4f * s, 1.4f);
}

//==============================================================================
void TazzoloEditor::installIcons()
{
    minBtn.drawIcon = [this](Graphics& g, bool highlighted, bool down) {
        iconBackground(g, minBtn, highlighted, down);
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
        g.setColour(taz::kInk.withAlpha(0.85f));
        g.strokePath(p, rounded(1.8f));
    };

    themeBtn.drawIcon = [this](Graphics& g, bool highlighted, bool down) {
        iconBackground(g, themeBtn, highlighted, down);
        const auto c = themeBtn.getLocalBounds().toFloat().getCentre();
        const Colour swatches[2][2] { { taz::kBrew, taz::kTeal }, { taz::kSage, taz::kStamp } }; // [row][column]
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i)
            {
                g.setColour(swatches[j][i]);
                g.fillRoundedRectangle(c.x - 7.8f + 8.6f * (float) i, c.y - 7.8f + 8.6f * (float) j, 7.0f, 7.0f, 1.6f);
            }
    };

    modulesBtn.drawIcon = [this](Graphics& g, bool highlighted, bool down) {
        iconBackground(g, modulesBtn, highlighted, down);
        const auto c = modulesBtn.getLocalBounds().toFloat().getCentre();
        const float knobs[3] { c.x + 2.0f, c.x + 3.0f, c.x - 5.0f };
        for (int k = 0; k < 3; ++k)
        {
            const float y = c.y - 5.0f + 5.0f * (float) k;
            g.setColour(taz::kInk.withAlpha(0.75f));
            g.fillRect(c.x - 6.0f, y - 0.7f, 12.0f, 1.4f);
            g.setColour(taz::kBrew);
            g.fillEllipse(knobs[k], y - 2.0f, 4.0f, 4.0f);
        }
    };
}

//==============================================================================
void TazzoloEditor::buildTexture()
{
    const int W = getWidth(), H = getHeight();
    if (W <= 0 || H <= 0)
        return;

    juce::Image img(juce::Image::RGB, W, H, false);
    juce::Random rng(831486);
    const auto next = [&rng] { return rng.nextFloat(); };
    Graphics g(img);
    const float w = (float) W, h = (float) H;

    g.setGradientFill(juce::ColourGradient(taz::kKraft.brighter(0.03f), 0.0f, 0.0f, taz::kKraft2, 0.0f, h, false));
    g.fillAll();

    const juce::int64 area = (juce::int64) W * H;
    if (area >= 90)
    {
        const Colour white = juce::Colours::white;
        for (juce::int64 i = 0, n = area / 90; i < n; ++i)
        {
            const float x = next() * w, y = next() * h;
            const float length = 5.0f + next() * 22.0f;
            const float o = next(), p = next();
            const float a = 0.014f + next() * 0.02f;
            g.setColour((p < 0.4f ? white : taz::kInk).withAlpha(a));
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
            g.setColour(taz::kInk.withAlpha(a));
            g.fillRect(x, y, 1.0f, 1.0f);
        }
    }

    g.setGradientFill(juce::ColourGradient(juce::Colours::transparentBlack, 0.5f * w, 0.42f * h,
                                           taz::kInk.withAlpha(0.14f), 0.0f, h, true));
    g.fillAll();

    texture = img;
}

//==============================================================================
float TazzoloEditor::pulse() const
{
    return flashTime > 0.0f ? 0.5f + 0.5f * std::sin(12.0f * flashTime) : 1.0f;
}

int TazzoloEditor::phaseLength() const
{
    return (int) proc.state[taz::pMode] == taz::kModeBreak ? (int) proc.state[taz::pBreakLen]
                                                            : (int) proc.state[taz::pWorkLen];
}

void TazzoloEditor::paint(Graphics& g)
{
    if (texture.isValid())
        g.drawImageAt(texture, 0, 0);
    else
        g.fillAll(taz::kKraft);

    if (minimized)
        paintCompact(g);
    else
        paintFull(g);
}

void TazzoloEditor::paintCompact(Graphics& g)
{
    const float W = (float) getWidth();
    drawCup(g, 12.0f, 10.0f, 16.0f, true, taz::kBrew);
    text(g, "Tazzolo", 36, 7, 160, 18, taz::tw(15.0f, true), taz::kInk, Justification::centredLeft);
    text(g, "VANTOR AUDIO", 37, 25, 160, 10, taz::tw(8.0f, true), taz::kBrew, Justification::centredLeft);

    text(g, "ON THIS TRACK", 0, 46, W, 12, taz::tw(8.5f, true), taz::kSub, Justification::centred);
    text(g, taz::workedText((double) proc.state[taz::pWorked]), 0, 57, W, 24, taz::tw(20.0f, true), taz::kInk,
         Justification::centred);

    drawTimer(g, W / 2.0f, 154.0f, 46.0f, proc.state[taz::pLeft], phaseLength(), proc.state[taz::pMode], pulse());

    float a = 256.0f, m = 270.0f;
    if ((bool) proc.state[taz::pEnTrim])
    {
        text(g, "TRIM", 18, 256, 44, 22, taz::tw(9.0f, true), taz::kSub, Justification::centredLeft);
        a = 296.0f;
        m = 310.0f;
    }
    if ((bool) proc.state[taz::pEnVU])
    {
        text(g, "OUTPUT", 18, a, 120, 12, taz::tw(8.5f, true), taz::kSub, Justification::centredLeft);
        text(g, meter.peakText(), W - 150.0f, a, 132, 12, taz::tw(8.5f, true), taz::kSub, Justification::centredRight);
        drawVU(g, { 16.0f, m, W - 32.0f, 104.0f }, meter.needlePos);
    }
    drawConfetti(g);
}

void TazzoloEditor::paintFull(Graphics& g)
{
    const float W = (float) getWidth();

    g.setColour(taz::kKraft2);
    g.fillRect(0.0f, 0.0f, W, 46.0f);
    g.setColour(taz::kLine);
    g.fillRect(0.0f, 46.0f, W, 1.0f);

    drawCup(g, 16.0f, 11.0f, 18.0f, true, taz::kBrew);
    text(g, "Tazzolo", 44, 7, 220, 22, taz::tw(19.0f, true), taz::kInk, Justification::centredLeft);
    text(g, "VANTOR AUDIO", 45, 28, 90, 11, taz::tw(9.0f, true), taz::kBrew, Justification::centredLeft);
    text(g, juce::String::fromUTF8("\xc2\xb7  STUDIO COMPANION"), 118, 28, 200, 11, taz::tw(9.0f, true), taz::kSub,
         Justification::centredLeft);

    // Tab bar with the pill behind the current tab.
    g.setColour(taz::kInk.withAlpha(0.07f));
    g.fillRoundedRectangle(10.0f, 54.0f, W - 20.0f, 30.0f, 8.0f);
    const auto tabs = visTabs();
    const float slot = (W - 20.0f) / (float) tabs.size();
    int position = 0;
    for (size_t i = 0; i < tabs.size(); ++i)
        if (tabs[i].first == currentTab)
            position = (int) i;
    const float px = 13.0f + (float) position * slot, pw = juce::jmax(slot - 6.0f, 0.0f);
    g.setColour(juce::Colours::black.withAlpha(0.1f));
    g.fillRoundedRectangle(px, 58.0f, pw, 24.0f, 6.0f);
    g.setColour(taz::kCream);
    g.fillRoundedRectangle(px, 57.0f, pw, 24.0f, 6.0f);

    switch (currentTab)
    {
        case taz::kTabFocus: paintFocus(g); break;
        case taz::kTabBoard: paintBoard(g); break;
        case taz::kTabTheory: paintTheory(g); break;
        case taz::kTabNotes:
        case taz::kTabTodo:
        case taz::kTabInspo:
        {
            static const char* const captions[] { "SESSION NOTES", "TO-DO", "INSPO  \xc2\xb7  LINKS, REFS, TUTORIALS" };
            text(g, juce::String::fromUTF8(captions[currentTab - taz::kTabNotes]), 16, 96, W - 32.0f, 14,
                 taz::tw(10.0f, true), taz::kSub, Justification::centredLeft);
            break;
        }
        default: break;
    }

    paintQuote(g);
    drawConfetti(g);
}

void TazzoloEditor::paintQuote(Graphics& g)
{
    const float W = (float) getWidth(), H = (float) getHeight();
    g.setColour(taz::kLine);
    g.fillRect(0.0f, H - 30.0f, W, 1.0f);
    text(g, "\"" + taz::quoteText(quoteIndex) + "\"", 16, H - 28.0f, W - 130.0f, 22, taz::twItalic(11.5f),
         taz::kInk.withAlpha(0.72f), Justification::centredLeft);
    text(g, taz::quoteAuthor(quoteIndex), W - 200.0f, H - 28.0f, 184, 22, taz::tw(10.0f, true), taz::kBrew,
         Justification::centredRight);
}

void TazzoloEditor::paintFocus(Graphics& g)
{
    const int Wi = getWidth();
    const float W = (float) Wi;
    text(g, "TIME ON THIS TRACK", 0, 100, W, 13, taz::tw(10.5f, true), taz::kSub, Justification::centred);
    text(g, taz::workedText((double) proc.state[taz::pWorked]), 0, 114, W, 42, taz::tw(38.0f, true), taz::kInk,
         Justification::centred);

    drawTimer(g, W / 2.0f, 256.0f, 84.0f, proc.state[taz::pLeft], phaseLength(), proc.state[taz::pMode], pulse());

    g.setColour(taz::kStamp.withAlpha(0.85f));
    for (int j = 0, n = juce::jmin((int) proc.state[taz::pPomos], 8); j < n; ++j)
        g.fillEllipse(W / 2.0f - 38.0f + 10.0f * (float) j, 348.0f, 6.0f, 6.0f);

    const float C = (float) (Wi / 2);
    text(g, "FOCUS", C - 182.0f, 358, 48, 22, taz::tw(9.5f, true), taz::kSub, Justification::centredLeft);
    text(g, "BREAK", C + 18.0f, 358, 48, 22, taz::tw(9.5f, true), taz::kSub, Justification::centredLeft);
    text(g, juce::String((int) proc.state[taz::pWorkLen] / 60), C - 110.0f, 358, 30, 22, taz::tw(14.0f, true),
         taz::kInk, Justification::centred);
    text(g, juce::String((int) proc.state[taz::pBreakLen] / 60), C + 90.0f, 358, 30, 22, taz::tw(14.0f, true),
         taz::kInk, Justification::centred);

    if ((bool) proc.state[taz::pEnCoffee])
    {
        const float cw = (W - 60.0f) / 2.0f - 6.0f;
        const struct
        {
            float x0;
            const char* name;
            int count;
            Colour colour;
        } cards[] { { 24.0f, "Coffee", proc.state[taz::pCoffee], taz::kBrew },
                    { (W - 60.0f) / 2.0f + 36.0f, "Tea", proc.state[taz::pTea], taz::kSage } };
        for (const auto& c : cards)
        {
            g.setColour(taz::kCream);
            g.fillRoundedRectangle(c.x0, 450.0f, cw, 34.0f, 8.0f);
            g.setColour(taz::kLine);
            g.drawRoundedRectangle(c.x0, 450.0f, cw, 34.0f, 8.0f, 1.0f);
            drawCup(g, c.x0 + 12.0f, 460.0f, 15.0f, c.count > 0, c.colour);
            text(g, juce::String(c.name) + "  " + juce::String(c.count), std::floor(c.x0) + 36.0f, 450.0f,
                 std::floor(cw) - 78.0f, 34.0f, taz::tw(12.0f, true), taz::kInk, Justification::centredLeft);
        }
    }

    if (flashTime > 0.0f)
    {
        const Rectangle<float> banner(24.0f, 340.0f, W - 48.0f, 34.0f);
        g.setColour((flashKind == taz::kFocusEnded ? taz::kTeal : taz::kSage).withAlpha(0.92f));
        g.fillRoundedRectangle(banner, 6.0f);
        text(g, flashKind == taz::kFocusEnded ? "Break time  -  step away, refill" : "Back to it  -  focus round", banner,
             taz::tw(12.5f, true), juce::Colours::white, Justification::centred);
    }
}

void TazzoloEditor::paintBoard(Graphics& g)
{
    const int W = getWidth(), H = getHeight();
    std::vector<int> counts;
    for (const auto& col : proc.getOrMake(taz::tKanban))
        if (col.hasType(taz::tCol))
        {
            int cards = 0;
            for (const auto& card : col)
                cards += card.hasType(taz::tCard) ? 1 : 0;
            counts.push_back(cards);
        }
    const int n = juce::jmax(1, (int) counts.size());
    const int cw = (W - 16) / n;
    for (int k = 0; k < n; ++k)
    {
        const float x = (float) (11 + k * cw);
        g.setColour(taz::kKraft2.brighter(0.03f));
        g.fillRoundedRectangle(x, 128.0f, (float) cw - 6.0f, (float) H - 162.0f, 6.0f);
        g.setColour(taz::kColPalette[(size_t) (k % 6)]);
        g.fillRoundedRectangle(x, 128.0f, (float) cw - 6.0f, 24.0f, 6.0f);
        const int count = k < (int) counts.size() ? counts[(size_t) k] : 0;
        text(g, juce::String(count), std::floor(x) + 6.0f, 128, 22, 24, taz::tw(9.0f, true),
             juce::Colours::white.withAlpha(0.8f), Justification::centredLeft);
    }
}

void TazzoloEditor::paintTheory(Graphics& g)
{
    const float W = (float) getWidth();
    const float cx = W / 2.0f, cy = taz::kWheelCentreY;

    if ((bool) proc.state[taz::pEnTuner])
    {
        const Rectangle<float> strip(24.0f, 90.0f, W - 48.0f, 34.0f);
        g.setColour(taz::kCream);
        g.fillRoundedRectangle(strip, 8.0f);
        g.setColour(taz::kLine);
        g.drawRoundedRectangle(strip, 8.0f, 1.0f);

        if (tunerValid && tunerNote >= 0)
        {
            const auto shade = taz::shadeFor(tunerCents);
            const Colour noteColour = shade == taz::TunerShade::inTune ? taz::kSage : taz::kInk;
            const Colour markColour = shade == taz::TunerShade::inTune ? taz::kSage
                                      : shade == taz::TunerShade::flat ? taz::kTeal
                                                                       : taz::kStamp;
            text(g, taz::noteName(tunerNote), 36, 90, 52, 34, taz::tw(18.0f, true), noteColour,
                 Justification::centredLeft);
            const float sx = cx, hw = 0.28f * (W - 48.0f);
            g.setColour(taz::kLine);
            g.fillRect(sx - hw, 106.4f, 2.0f * hw, 1.2f);
            g.setColour(taz::kSub);
            for (int k = -2; k <= 2; ++k)
                g.fillRect(sx + (float) k * hw / 2.0f - 0.5f, 103.0f, 1.0f, 8.0f);
            const float d = hw * taz::indicatorFraction(tunerCents);
            g.setColour(markColour);
            g.fillRoundedRectangle(sx + d - 2.0f, 98.0f, 4.0f, 18.0f, 2.0f);
            text(g, taz::centsText(tunerCents), W - 102.0f, 90, 66, 34, taz::tw(10.0f, true), taz::kSub,
                 Justification::centredRight);
        }
        else
        {
            text(g, taz::tunerPrompt(), strip, taz::tw(11.0f, true), taz::kSub, Justification::centred);
        }
    }

    g.setColour(taz::kCream);
    g.fillEllipse(cx - 126.0f, cy - 126.0f, 252.0f, 252.0f);

    if (selectedKey >= 0)
    {
        const float mid = (float) selectedKey * kPi / 6.0f;
        juce::Path wedge;
        wedge.addPieSegment(cx - 118.0f, 132.0f, 236.0f, 236.0f, mid - kPi / 12.0f, mid + kPi / 12.0f, 26.0f / 118.0f);
        g.setColour(taz::kBrew.withAlpha(0.16f));
        g.fillPath(wedge);
    }

    g.setColour(taz::kLine);
    g.drawEllipse(cx - 118.0f, cy - 118.0f, 236.0f, 236.0f, 1.4f);
    for (const float r : { 84.0f, 52.0f, 26.0f })
        g.drawEllipse(cx - r, cy - r, 2.0f * r, 2.0f * r, 1.2f);

    for (int k = 0; k < 12; ++k)
    {
        const float theta = (float) k * kPi / 6.0f - kPi / 2.0f;
        const bool selected = k == selectedKey;
        const auto& spoke = taz::kWheel[(size_t) k];
        const float div = theta + kPi / 12.0f;
        g.setColour(taz::kLine);
        g.drawLine(cx + 26.0f * std::cos(div), cy + 26.0f * std::sin(div), cx + 118.0f * std::cos(div),
                   cy + 118.0f * std::sin(div), 1.0f);

        const auto at = [&](float radius) {
            return Rectangle<float>(cx + radius * std::cos(theta) - 20.0f, cy + radius * std::sin(theta) - 10.0f, 40.0f,
                                    20.0f);
        };
        text(g, spoke.major, at(101.0f), taz::tw(15.0f, selected), selected ? taz::kBrew : taz::kInk,
             Justification::centred);
        text(g, spoke.minor, at(68.0f), taz::tw(11.0f, selected), selected ? taz::kBrew.withAlpha(0.9f) : taz::kSub,
             Justification::centred);
        text(g, juce::String(spoke.diminished) + juce::String::fromUTF8("\xc2\xb0"), at(39.0f), taz::tw(9.0f, selected),
             selected ? taz::kBrew.withAlpha(0.8f) : taz::kSub.withAlpha(0.85f), Justification::centred);
    }

    const float hub = std::floor(cx) - 26.0f;
    if (selectedKey < 0)
        text(g, "5ths", hub, 243, 52, 14, taz::tw(9.0f, true), taz::kSub, Justification::centred);
    else
        text(g, taz::kWheel[(size_t) selectedKey].major, hub, 239, 52, 22, taz::tw(16.0f, true), taz::kBrew,
             Justification::centred);

    g.setColour(juce::Colours::black.withAlpha(0.1f));
    g.fillRoundedRectangle(24.0f, 398.0f, W - 48.0f, 180.0f, 5.0f);
    g.setColour(taz::kCream);
    g.fillRoundedRectangle(24.0f, 396.0f, W - 48.0f, 180.0f, 5.0f);
    g.setColour(taz::kLine);
    g.drawRoundedRectangle(24.0f, 396.0f, W - 48.0f, 180.0f, 5.0f, 1.0f);
    g.setColour(taz::kBrew.withAlpha(0.5f));
    g.fillRect(32.0f, 400.0f, 1.4f, 170.0f);

    g.setColour(taz::kSub);
    g.setFont(taz::tw(10.5f, false));
    g.drawFittedText(taz::kTheoryText, Rectangle<float>(42.0f, 406.0f, W - 84.0f, 40.0f).toNearestInt(),
                     Justification::topLeft, 3, 1.0f);

    if (selectedKey >= 0)
    {
        text(g, taz::theoryTitle(selectedKey), 42, 450, W - 84.0f, 18, taz::tw(13.0f, true), taz::kBrew,
             Justification::centredLeft);
        const auto lines = taz::theoryLines(selectedKey);
        float y = 474.0f;
        for (const auto& line : lines)
        {
            text(g, line.caption, 42, y, 120, 15, taz::tw(10.0f, true), taz::kSub, Justification::centredLeft);
            text(g, line.value, 160, y, W - 202.0f, 15, taz::tw(11.5f, false), taz::kInk, Justification::centredLeft);
            y += 18.0f;
        }
        text(g, "Tap a key on the wheel to explore it.", 42, 554, W - 84.0f, 14, taz::tw(9.5f, false),
             taz::kInk.withAlpha(0.5f), Justification::centredLeft);
    }
}

//==============================================================================
void TazzoloEditor::drawTimer(Graphics& g, float cx, float cy, float r, int left, int length, int mode, float pulseAlpha)
{
    const Colour accent = mode == taz::kModeBreak ? taz::kTeal : taz::kBrew;
    const float q = r - 6.0f;
    const float p = length > 0 ? 1.0f - (float) left / (float) length : 0.0f;

    g.setColour(taz::kCream);
    g.fillEllipse(cx - q, cy - q, 2.0f * q, 2.0f * q);

    juce::Path track;
    track.addEllipse(cx - q, cy - q, 2.0f * q, 2.0f * q);
    g.setColour(taz::kLine);
    g.strokePath(track, rounded(9.0f));

    if (p > 0.001f)
    {
        juce::Path arc;
        arc.addCentredArc(cx, cy, q, q, 0.0f, 0.0f, p * juce::MathConstants<float>::twoPi, true);
        g.setColour(accent.withAlpha(pulseAlpha));
        g.strokePath(arc, rounded(9.0f));
    }

    const float ls = taz::timerLabelSize(r), ds = taz::timerDigitSize(r);
    const char* label = mode == taz::kModeFocus ? "FOCUS" : mode == taz::kModeBreak ? "BREAK" : "READY";
    text(g, label, std::floor(cx - 70.0f), std::floor(cy - 0.52f * r), 140, 14, taz::tw(ls, true), accent,
         Justification::centred);
    const int shown = juce::jmax(0, left);
    text(g, juce::String::formatted("%d:%02d", shown / 60, shown % 60), std::floor(cx - 90.0f),
         std::floor(cy - 0.55f * ds + 3.0f), 180, std::floor(1.2f * ds), taz::tw(ds, true), taz::kInk,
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

    juce::Graphics::ScopedSaveState clip(g);
    g.reduceClipRegion(area.getSmallestIntegerContainer());

    const float px = x + w / 2.0f, py = y + 1.42f * h, R = 1.3f * h;
    const auto point = [px, py](float radius, float theta) {
        return juce::Point<float>(px + radius * std::sin(theta), py - radius * std::cos(theta));
    };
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
        const Colour c = v < 0 ? kVuInk : kVuRed;
        g.setColour(c);
        g.drawLine(juce::Line<float>(point(R - 7.0f, theta), point(R, theta)), 1.4f);
        const auto at = point(R - 17.0f, theta);
        text(g, v > 0 ? "+" + juce::String(v) : juce::String(v), std::floor(at.x) - 12.0f, std::floor(at.y) - 7.0f, 24,
             13, taz::tw(8.5f, true), c, Justification::centred);
    }
    text(g, "VU", std::floor(px) - 16.0f, std::floor(y + h) - 17.0f, 32, 13, taz::tw(9.5f, true), kVuInk,
         Justification::centred);

    g.setColour(kVuNeedle);
    g.drawLine(juce::Line<float>({ px, py }, point(R - 3.0f, taz::vuAngle(needleDb))), 2.0f);
}

void TazzoloEditor::drawConfetti(Graphics& g)
{
    for (const auto& f : flakes)
    {
        juce::Graphics::ScopedSaveState saved(g);
        g.addTransform(juce::AffineTransform::rotation(f.rot, f.x, f.y));
        g.setColour(Colour(f.colour));
        g.fillRect(f.x - f.w / 2.0f, f.y - f.h / 2.0f, f.w, f.h);
    }
}
