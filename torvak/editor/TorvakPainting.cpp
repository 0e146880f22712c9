// Everything the board draws: cached textures, neon title, plate, rack, cables, lamps,
// screws, captions and the knob faces.
#include "TorvakEditor.h"

#include "BinaryData.h" // namespace TorvakData
#include "TorvakDrawing.h"
#include "TorvakPalette.h"
#include "TorvakPedalView.h"

#include <cmath>

using namespace juce;
using namespace torvak;

using draw::intRect;
using draw::roundStroke;
using draw::strokeLine;

namespace
{
void drawCentred(Graphics& g, const String& text, Rectangle<float> area) { draw::centredText(g, text, area); }
} // namespace

//==============================================================================
Font TorvakEditor::stencil(float size) { return Font(Font::getDefaultSansSerifFontName(), "Bold", size); }

// The image cache hands back the same decoded photo on repeated calls. If the data cannot be
// decoded the result is an invalid Image, which renderBackground tests for and then leaves the
// photo layer out.
Image TorvakEditor::floorImage()
{
    return ImageCache::getFromMemory(TorvakData::floor_jpg, TorvakData::floor_jpgSize);
}

// Builds the board's base picture from the bottom up: dark gradient, tinted photo, faint sheen,
// dark specks, vignette. The first gradient uses fully opaque colours, so the result has no
// see-through pixels, and paintBoard relies on that when it passes it to drawTexture as opaque.
// The fixed seed makes the same size give the same specks each time.
Image TorvakEditor::renderBackground(int W, int H, const Image& floor)
{
    if (W <= 0 || H <= 0)
        return {};

    Image img(Image::ARGB, W, H, true);
    Graphics g(img);
    Random rng(7767);
    const float w = (float) W, h = (float) H;

    g.setGradientFill(ColourGradient(Colour(0xff241d18), 0, 0, Colour(0xff0a0807), w, h, false));
    g.fillAll();

    if (floor.isValid())
    {
        // Cover the board, centred, then tint the photo red-brown.
        const float s = jmax(h / (float) floor.getHeight(), w / (float) floor.getWidth());
        // Taking the larger of the two ratios makes the photo cover both directions, and rounding
        // up avoids an uncovered edge. A 400 x 200 photo on an 800 x 600 board gets s = max(3, 2)
        // = 3, so it is drawn 1200 x 600 at x = -200, y = 0, and 200 pixels are cut off on each
        // side.
        const int dw = (int) std::ceil((float) floor.getWidth() * s);
        const int dh = (int) std::ceil((float) floor.getHeight() * s);
        g.setOpacity(0.3f);
        g.drawImage(floor, (W - dw) / 2, (H - dh) / 2, dw, dh, 0, 0, floor.getWidth(), floor.getHeight());
        g.setOpacity(1.0f);
        g.setColour(Colour(0xff2a0d10).withAlpha(0.28f));
        g.fillAll();
    }

    g.setGradientFill(ColourGradient(Colour(0x20ffffff), 0.28f * w, -20.0f, Colours::transparentBlack, 0.85f * w, h, false));
    g.fillAll();

    if (W * H > 39)
    {
        // The draw order of the random values is part of the texture.
        for (int i = 0, n = (W * H) / 40; i < n; ++i)
        {
            const float a = rng.nextFloat() * 0.09f;
            const float y = rng.nextFloat() * h;
            const float x = rng.nextFloat() * w;
            g.setColour(Colours::black.withAlpha(a));
            // The float rectangle keeps the fractional position, so a speck spreads softly over
            // neighbouring pixels instead of snapping to one.
            g.fillRect(Rectangle<float>(x, y, 1.0f, 1.0f));
        }
    }

    // The radial gradient is clear at the centre, 40% of the way down, and reaches full darkness
    // at the distance of the bottom left corner. On 800 x 600 that radius is about 538, while the
    // top corners lie about 466 away, so the top stays a little lighter than the bottom.
    g.setGradientFill(ColourGradient(Colours::transparentBlack, 0.5f * w, 0.4f * h, Colour(0xdd000000), 0, h, true));
    g.fillAll();
    return img;
}

// Fine grain on a transparent image, laid over the board and its child components by
// paintBoardOver. Its alpha must survive, so unlike the background it is handed to drawTexture as
// not opaque.
Image TorvakEditor::renderOverlay(int W, int H)
{
    if (W <= 0 || H <= 0)
        return {};

    Image img(Image::ARGB, W, H, true);
    Graphics g(img);
    Random rng(27166);
    const float w = (float) W, h = (float) H;

    if (W * H > 23)
    {
        for (int i = 0, n = (W * H) / 24; i < n; ++i)
        {
            // The coin toss comes from the same generator as the numbers after it, so moving or
            // dropping this call changes every later speck.
            const bool white = rng.nextBool();
            const float a = rng.nextFloat() * 0.05f;
            const float y = rng.nextFloat() * h;
            const float x = rng.nextFloat() * w;
            g.setColour((white ? Colours::white : Colours::black).withAlpha(a));
            g.fillRect(Rectangle<float>(x, y, 1.0f, 1.0f));
        }
    }
    return img;
}

// Makes both base textures at the board's unscaled size and throws away the copies derived from
// them. It has to run again whenever the board's size changes. With an empty board it returns
// early and leaves the present images as they are.
void TorvakEditor::buildTextures()
{
    const int W = board.getWidth(), H = board.getHeight();
    if (W <= 0 || H <= 0)
        return;
    background = renderBackground(W, H, floorImage());
    overlay = renderOverlay(W, H);
    // drawTexture compares size and format, not content, so a stale copy of the same size would go
    // on being shown. Clearing it here also forces the pedal panels painted into the background
    // copy to be drawn again.
    displayBackground = {};
    displayOverlay = {};
    glow = {};
}

// Resampling a whole texture through the board's scale on every frame would cost more
// than all the rest of the painting, so the pixels are made once per screen scale and then
// copied 1:1; they look exactly as the base texture drawn scaled. An opaque texture is
// kept without alpha, which the renderer copies instead of blending.
void TorvakEditor::drawTexture(Graphics& g, const Image& texture, Image& display, bool opaque,
                               const std::function<void(Graphics&)>& paintOnTop)
{
    // The scale from board units to real screen pixels, taken from the context being painted, so
    // moving to a screen with another scale makes new copies without any notification.
    const float k = g.getInternalContext().getPhysicalPixelScaleFactor();
    const bool unscaled = std::abs(k - 1.0f) < 0.001f;
    const int w = unscaled ? texture.getWidth() : roundToInt((float) texture.getWidth() * k);
    const int h = unscaled ? texture.getHeight() : roundToInt((float) texture.getHeight() * k);
    // A transparent texture at scale 1 needs no copy, as the base image already has the right
    // pixels. An opaque one still goes on to get its copy without alpha, and paintOnTop needs a
    // copy to draw into.
    if ((unscaled && ! opaque && paintOnTop == nullptr) || w < 1 || h < 1)
    {
        g.drawImageAt(texture, 0, 0);
        return;
    }

    const auto format = opaque ? Image::RGB : Image::ARGB;
    // The copy is remade when its size or format differs. Neither new texture pixels nor a
    // different paintOnTop is noticed here, so a caller that changes either must reset display
    // first.
    if (display.getWidth() != w || display.getHeight() != h || display.getFormat() != format)
    {
        display = Image(format, w, h, true);
        Graphics dg(display);
        // The ratio uses the rounded size rather than k, so the texture ends exactly on the copy's
        // last pixel. A width of 101 at scale 1.25 gives 126.25, rounded to 126, and the ratio
        // becomes 126 / 101, about 1.2475.
        const auto toDisplay = AffineTransform::scale((float) w / (float) texture.getWidth(),
                                                      (float) h / (float) texture.getHeight());
        dg.drawImageTransformed(texture, toDisplay);
        // What is painted on top is drawn at the screen's scale, so it stays sharp.
        if (paintOnTop != nullptr)
        {
            // With this transform paintOnTop can draw in the texture's own units, the same ones
            // the board is laid out in.
            dg.addTransform(toDisplay);
            paintOnTop(dg);
        }
    }

    Graphics::ScopedSaveState keep(g);
    g.setImageResamplingQuality(Graphics::lowResamplingQuality); // a 1:1 copy, snapped to whole pixels
    // The inverse of toDisplay cancels the scale already set on g, so one pixel of the copy lands
    // on one screen pixel.
    g.drawImageTransformed(display, AffineTransform::scale((float) texture.getWidth() / (float) w,
                                                           (float) texture.getHeight() / (float) h));
}

// The title glow: a radial gradient from the neon colour to nothing. Its shape is fixed
// for a layout and only its strength moves, so the gradient at full strength is kept as an
// image at the screen's scale and drawn at the frame's opacity.
void TorvakEditor::drawTitleGlow(Graphics& g, float u, float v, float strength)
{
    const float W = (float) baseWidth, d = knobAreaTop();
    const float k = g.getInternalContext().getPhysicalPixelScaleFactor();
    const int w = roundToInt(W * k), h = roundToInt(d * k);
    if (w < 1 || h < 1)
        return;

    // The key holds the image size and the two heights that shape the gradient. Strength is left
    // out on purpose: it changes with the frame and must not cause a rebuild.
    if (glow.getWidth() != w || glow.getHeight() != h || glowKey != Point<float>(u, v))
    {
        glow = Image(Image::ARGB, w, h, true);
        glowKey = { u, v };
        Graphics gg(glow);
        gg.addTransform(AffineTransform::scale((float) w / W, (float) h / d));
        // The centre is at height u and the edge point at (0, v), so the radius follows from half
        // the width and v - u. The image begins at the board's y = 44, hence the subtraction here
        // and the shift by 44 when drawing: u = 76 becomes 32 in the image and lands on 76 again.
        gg.setGradientFill(ColourGradient(kNeon, W / 2, u - 44, Colours::transparentBlack, 0, v - 44, true));
        gg.fillRect(Rectangle<float>(0, 0, W, d));
    }

    Graphics::ScopedSaveState keep(g);
    g.setImageResamplingQuality(Graphics::lowResamplingQuality);
    g.setOpacity(strength);
    g.drawImageTransformed(glow, AffineTransform::scale(W / (float) w, d / (float) h).translated(0.0f, 44.0f));
}

//==============================================================================
void TorvakEditor::Board::paint(Graphics& g) { editor.paintBoard(g); }
// JUCE calls this after the child components have painted, so the grain and the border lie over
// the knobs as well.
void TorvakEditor::Board::paintOverChildren(Graphics& g) { editor.paintBoardOver(g); }

// Paints one frame from back to front: background, top bar, neon strip, title glow, title, the
// parts of the current view, knob captions. Expensive shapes come from caches, while breath,
// flicker and lampPhase change only brightness, so a frame is mostly fills and copies.
void TorvakEditor::paintBoard(Graphics& g)
{
    const float W = (float) baseWidth;
    const float d = knobAreaTop();
    const float c = W / 2.0f;

    // In the pedal view the still part of the panels is painted into the cached copy of the
    // background, so it costs nothing extra per frame. The moving part follows further down in
    // paintAnimated.
    if (background.isValid() && view == kPedals)
        drawTexture(g, background, displayBackground, true, [this](Graphics& dg) { pedals->paintStatic(dg); });
    else if (background.isValid())
        drawTexture(g, background, displayBackground, true);
    else
        g.fillAll(Colour(0xff120c0c));
    // Without a background there is no copy to hold the panels, so they are painted directly over
    // the plain fill.
    if (! background.isValid() && view == kPedals)
        pedals->paintStatic(g);

    // Top bar and the neon strip under it.
    g.setColour(Colour(0xff0c0908));
    g.fillRect(Rectangle<float>(0, 0, W, 44));
    g.setColour(Colour(0xff2a2d31).withAlpha(0.6f));
    strokeLine(g, 0, 1, W, 1, 1.0f);

    // Only the breathing part of this line flickers, so its alpha does not fall below 0.55 while
    // breath and flicker are not negative. The wider strip below it scales wholly with flicker and
    // can go dark; it starts at 44.6, just where this line ends (43 + 1.6).
    g.setColour(kNeon.withAlpha(0.55f + 0.3f * breath * flicker));
    g.fillRect(Rectangle<float>(0, 43, W, 1.6f));
    g.setColour(kNeon.withAlpha(0.18f * flicker));
    g.fillRect(Rectangle<float>(0, 44.6f, W, 5));

    // Title glow.
    float u = 76, v = 96, t = 0.18f;
    if (! compact)
    {
        u = view == 0 ? 166.0f : 96.0f;
        v = view == 0 ? 276.0f : 136.0f;
        // In the full layout the glow breathes with the neon; the compact layout keeps its steady
        // 0.18 and only flickers.
        t = 0.3f + 0.18f * breath;
    }
    drawTitleGlow(g, u, v, t * flicker); // fills (0, 44, W, d)

    if (compact)
    {
        // drawNeon uses only the centre of the area it is given, so the height here merely sets
        // where the title sits: 43 + (d - 16) / 2.
        drawNeon(g, "TORVAK", { 0, 43, W, jmax(d - 16, 0.0f) }, 20, kNeon, flicker, true);
        g.setColour(kBone.withAlpha(0.5f));
        g.setFont(stencil(8));
        drawCentred(g, "V A N T O R   A U D I O", { 0, v - 15, W, 12 });
    }
    else
    {
        if (view == 0)
            drawNeon(g, "TORVAK", { 0, 26, W, d }, 52, kNeon, flicker, true);
        else
            drawNeon(g, "TORVAK", { 0, 36, W, d }, 30, kNeon, flicker, true);

        // Seven fangs, 91 pixels wide, centred under the title; sharp mitred tips.
        const float y = view == 0 ? 192.0f : 106.0f;
        for (int j = 0; j < 7; ++j)
        {
            // Neighbouring fangs share a base point. The first starts 45.5 left of the centre and
            // the last, at j = 6, starts 32.5 right of it and ends at 45.5.
            const float x = W / 2 - 45.5f + 13.0f * (float) j;
            Path fang;
            fang.startNewSubPath(x, y);
            fang.lineTo(x + 6.5f, y - 10);
            fang.lineTo(x + 13, y);
            g.setColour(kNeon.withAlpha(0.25f * flicker));
            g.strokePath(fang, PathStrokeType(5.0f));
            g.setColour(kNeon.withAlpha(0.95f * flicker));
            g.strokePath(fang, PathStrokeType(1.8f));
        }

        if (view == 0)
        {
            g.setColour(kBone.withAlpha(0.5f));
            g.setFont(stencil(10.5f));
            drawCentred(g, "V A N T O R   A U D I O", { 0, y + 12, W, 16 });
        }
    }

    if (view == 0)
        paintPlate(g, d);
    else if (view == 1)
        paintRack(g, c, d);
    else
        pedals->paintAnimated(g, breath, flicker, lampPhase);

    // Captions come after the plate and panels, which would otherwise cover them.
    paintKnobCaptions(g);
}

void TorvakEditor::paintPlate(Graphics& g, float d)
{
    const float W = (float) baseWidth;
    // The plate runs from p to p + 152. The inner neon line sits 2 inside it on every side (152 -
    // 4 = 148), and the screws sit 13 in from each edge: 16 + 13 = 29 across, 13 and 139 down.
    const float p = d + 42;

    g.setGradientFill(ColourGradient(Colour(0xff201a17), 0, p, kPlate, 0, p + 152, false));
    g.fillRoundedRectangle(16, p, W - 32, 152, 8.0f);
    g.setColour(Colours::black.withAlpha(0.6f));
    g.drawRoundedRectangle(16, p, W - 32, 152, 8.0f, 1.4f);
    g.setColour(kNeon.withAlpha(0.14f));
    g.drawRoundedRectangle(18, p + 2, jmax(W - 36, 0.0f), 148, 7.0f, 1.0f);

    drawScrew(g, 29, p + 13);
    drawScrew(g, W - 29, p + 13);
    drawScrew(g, 29, p + 139);
    drawScrew(g, W - 29, p + 139);
}

void TorvakEditor::paintRack(Graphics& g, float c, float d)
{
    const float W = (float) baseWidth;
    const float y0 = d + 44;

    // The cables and lamps below repeat these edges as literals, so moving a box means moving them
    // too. The input box ends at y0 + 20 + 78 = y0 + 98, the bass rig's inner edge is 22 + 112 =
    // 134 and its middle 78, and the centre box ends at y0 + 132 + 220 = y0 + 352.
    draw::rackPanel(g, c - 62, y0 + 20, 124, 78);   // input box
    draw::rackPanel(g, 22, y0 + 88, 112, 232);      // bass rig
    draw::rackPanel(g, W - 134, y0 + 88, 112, 232); // guitar rig
    draw::rackPanel(g, c - 52, y0 + 132, 104, 220); // centre: blend, mix, output

    // The cable strokes depend only on the layout: made once, filled every frame.
    if (cableKey != Point<float>(W, y0))
    {
        cableKey = { W, y0 };
        Path cables;
        cables.startNewSubPath(c - 40, y0 + 98);
        // The first control point lies below the input box and the second straight above the rig's
        // jack, so the cable sags outwards and then enters the rig vertically from above.
        cables.cubicTo(c - 80, y0 + 122, 78, y0 + 54, 78, y0 + 88);
        cables.startNewSubPath(c + 40, y0 + 98);
        cables.cubicTo(c + 80, y0 + 122, W - 78, y0 + 54, W - 78, y0 + 88);
        cables.startNewSubPath(134, y0 + 160);
        // All four points share one height, so this curve is a level line.
        cables.cubicTo(174, y0 + 160, c - 92, y0 + 160, c - 52, y0 + 160);
        cables.startNewSubPath(W - 134, y0 + 160);
        cables.cubicTo(W - 174, y0 + 160, c + 92, y0 + 160, c + 52, y0 + 160);
        cables.startNewSubPath(c - 52, y0 + 160);
        cables.lineTo(c - 26, y0 + 160);
        cables.startNewSubPath(c + 52, y0 + 160);
        cables.lineTo(c + 26, y0 + 160);
        cables.startNewSubPath(c, y0 + 352);
        cables.lineTo(c, y0 + 376);

        Path trunk;
        trunk.startNewSubPath(c, y0 + 160);
        trunk.lineTo(c, y0 + 352);

        // Glow then tube for the cables, then the same for the trunk over them.
        cableStrokes[0].build(cables);
        cableStrokes[1].build(trunk);
    }
    for (const auto& strokes : cableStrokes)
        strokes.fill(g, breath, flicker);

    Path arrow;
    // The arrow's top edge lies one unit above the end of the lead at y0 + 376, so no gap shows
    // between them.
    arrow.addTriangle(c - 7, y0 + 375, c + 7, y0 + 375, c, y0 + 388);
    g.setColour(kNeon);
    g.fillPath(arrow);

    g.setColour(kBone.withAlpha(0.8f));
    g.setFont(stencil(9));
    g.drawText("OUT", intRect(std::floor(c) + 12, std::floor(y0 + 382) - 12, 40, 11), Justification::centredLeft, false);

    // The offsets make the pulse run from the input jack down the cables to the output.
    const struct { float x, y, offset; } lamps[] {
        { c, y0 + 20, 0.0f },         { c - 40, y0 + 98, 0.1f },    { c + 40, y0 + 98, 0.1f },
        { 78, y0 + 88, 0.2f },        { W - 78, y0 + 88, 0.2f },    { 134, y0 + 160, 0.35f },
        { W - 134, y0 + 160, 0.35f }, { c - 52, y0 + 160, 0.45f },  { c + 52, y0 + 160, 0.45f },
        { c, y0 + 352, 0.6f },
    };
    // Mirrored jacks share an offset, so the left and right branches pulse together. The lamps are
    // drawn after the cables and cover their ends.
    for (const auto& lamp : lamps)
        draw::jackLamp(g, lamp.x, lamp.y, lampPhase + lamp.offset);

    g.setColour(kNeon.withAlpha(0.85f));
    g.setFont(stencil(12.5f));
    drawCentred(g, "INPUT", intRect(std::floor(c) - 60, y0 + 4, 120, 14));
    g.setColour(kBone.withAlpha(0.9f));
    g.setFont(stencil(11.5f));
    drawCentred(g, "BASS RIG", intRect(18, y0 + 66, 120, 14));
    drawCentred(g, "GUITAR RIG", intRect(std::floor(W - 78) - 60, y0 + 66, 120, 14));
    g.setColour(kNeon.withAlpha(0.9f));
    drawCentred(g, "OUTPUT", intRect(std::floor(c) - 60, y0 + 114, 120, 14));
}

// Draws the captions from the knobs' current bounds, so the knobs must be laid out first. Hidden
// knobs are skipped, which is how one list serves the different views.
void TorvakEditor::paintKnobCaptions(Graphics& g)
{
    g.setFont(stencil(view == 0 ? 11.0f : 9.5f));
    for (auto* k : { &dirt, &blend, &mix, &drive, &sub, &growl, &comp, &output, &fuzz, &octave, &bite })
    {
        if (! k->isVisible())
            continue;
        const auto b = k->getBounds().toFloat();
        g.setColour(Colours::black.withAlpha(0.6f));
        // The text is drawn twice, in black one pixel lower as a shadow and then in bone on top.
        // The box is 10 wider than the knob on each side, so a 48 wide knob gives a label 68 of
        // room.
        drawCentred(g, k->label, { b.getX() - 10, b.getBottom() - 1, b.getWidth() + 20, 14 });
        g.setColour(kBone.withAlpha(0.92f));
        drawCentred(g, k->label, { b.getX() - 10, b.getBottom() - 2, b.getWidth() + 20, 14 });
    }
}

void TorvakEditor::paintBoardOver(Graphics& g)
{
    if (overlay.isValid())
        drawTexture(g, overlay, displayOverlay, false);
    g.setColour(Colours::black.withAlpha(0.28f));
    g.drawRect(board.getLocalBounds(), 3);
}

//==============================================================================
void TorvakEditor::drawNeon(Graphics& g, const String& text, Rectangle<float> area, float fontHeight, Colour colour,
                            float intensity, bool bold)
{
    // Outlining the glyphs and stroking them five times is the same every frame: keep the
    // strokes and only fill them with this frame's brightness.
    auto& n = neonStrokes;
    // There is a single set of kept strokes, so this pays off while one title is drawn per frame;
    // a second call with other text would rebuild both every time. Colour and intensity are not
    // compared, as they are applied when filling.
    if (n.text != text || n.fontHeight != fontHeight || n.bold != bold || n.centre != area.getCentre())
    {
        n = {};
        n.text = text;
        n.fontHeight = fontHeight;
        n.bold = bold;
        n.centre = area.getCentre();

        GlyphArrangement glyphs;
        glyphs.addLineOfText(Font(Font::getDefaultSansSerifFontName(), bold ? "Bold" : "Regular", fontHeight), text, 0, 0);
        Path outline;
        glyphs.createPath(outline);
        const auto bounds = outline.getBounds();
        // Empty or blank text has no outline. The key is stored all the same, so later frames
        // return early instead of laying out the glyphs again.
        n.visible = bounds.getWidth() > 0 && bounds.getHeight() > 0;
        if (n.visible)
        {
            // Centres the drawn outline itself rather than the font's line box, so the space the
            // font leaves above and below the letters does not shift the title.
            outline.applyTransform(AffineTransform::translation(n.centre - bounds.getCentre()));
            // Glow passes for n = 3, 2, 1 (widths 17.3, 8.8, 3.7), the tube, the core.
            const float widths[] { 9 * 1.7f + 2, 4 * 1.7f + 2, 1 * 1.7f + 2, 3.0f, 1.1f };
            for (int i = 0; i < 5; ++i)
                roundStroke(widths[i]).createStrokedPath(n.layers[(size_t) i], outline);
        }
    }
    if (! n.visible)
        return;

    // Only the outlines glow; the letters are never filled.
    for (int pass = 3; pass >= 1; --pass)
    {
        // The widest stroke, layer 0, is filled first with alpha 0.11, then 0.073 and 0.037 at
        // intensity 1. Close to the letters all three overlap and add up to about 0.21, so the
        // glow fades outwards.
        g.setColour(colour.withAlpha((float) pass * 0.11f * intensity / 3.0f));
        g.fillPath(n.layers[(size_t) (3 - pass)]);
    }
    g.setColour(colour.withAlpha(0.92f * intensity));
    g.fillPath(n.layers[3]);
    g.setColour(kNeonHot.withAlpha(0.95f * intensity));
    g.fillPath(n.layers[4]);
}

void TorvakEditor::drawScrew(Graphics& g, float x, float y) { draw::screw(g, x, y); }

//==============================================================================
void TorvakEditor::KnobLAF::drawRotarySlider(Graphics& g, int x, int y, int width, int height, float sliderPos,
                                             float startAngle, float endAngle, Slider&)
{
    // The arcs run at radius r + 3 and their glow is 8 wide, so it reaches r + 7: the inset of 7
    // keeps it inside the component. A 48 x 48 knob gives r = 17, arcs at 20 and glow out to 24,
    // exactly half of 48.
    const Rectangle<float> bounds((float) x + 7, (float) y + 7, (float) jmax(width - 14, 0), (float) jmax(height - 14, 0));
    const float cx = bounds.getCentreX(), cy = bounds.getCentreY();
    const float r = jmin(bounds.getWidth(), bounds.getHeight()) / 2.0f;
    // JUCE measures rotary angles clockwise from twelve o'clock; sliderPos runs from 0 to 1
    // between the two ends.
    const float a = startAngle + sliderPos * (endAngle - startAngle);

    g.setColour(Colours::black.withAlpha(0.55f));
    g.fillEllipse(bounds.translated(0, 3));

    Path track;
    track.addCentredArc(cx, cy, r + 3, r + 3, 0, startAngle, endAngle, true);
    g.setColour(accent.withAlpha(0.14f));
    g.strokePath(track, roundStroke(2.4f));

    Path value;
    value.addCentredArc(cx, cy, r + 3, r + 3, 0, startAngle, a, true);
    g.setColour(accent.withAlpha(0.3f));
    g.strokePath(value, roundStroke(8.0f));
    g.setColour(accent);
    g.strokePath(value, roundStroke(2.4f));

    const auto body = bounds.reduced(4.0f);
    // The bright centre of this radial gradient sits up and to the left, so the metal looks lit
    // from there.
    ColourGradient bodyFill(kSteelHi, body.getX() + 0.3f * body.getWidth(), body.getY() + 0.22f * body.getHeight(),
                            Colour(0xff1c1f23), body.getRight(), body.getBottom(), true);
    bodyFill.addColour(0.55, Colour(0xff676d74));
    g.setGradientFill(bodyFill);
    g.fillEllipse(body);

    // Grip ticks; radii are clamped at zero so a small knob draws none rather than
    // ticks flipped through its centre.
    const float gripIn = jmax(r - 6.0f, 0.0f), gripOut = jmax(r - 2.5f, 0.0f);
    // With r at 2.5 or less both radii clamp to zero and the ticks are left out; r = 17 gives
    // ticks from 11 to 14.5.
    if (gripOut > gripIn)
    {
        Path grip;
        for (int i = 0; i < 44; ++i)
        {
            const float t = MathConstants<float>::twoPi * (float) i / 44.0f;
            grip.startNewSubPath(cx + gripIn * std::cos(t), cy + gripIn * std::sin(t));
            grip.lineTo(cx + gripOut * std::cos(t), cy + gripOut * std::sin(t));
        }
        g.setColour(Colour(0xff0f1113).withAlpha(0.5f));
        g.strokePath(grip, roundStroke(1.0f));
    }

    g.setColour(Colour(0xff090a0b));
    g.drawEllipse(body, 1.5f);
    g.setColour(kSteelHi.withAlpha(0.45f));
    g.drawEllipse(body.reduced(1.6f), 1.0f);

    const auto cap = body.reduced(0.26f * body.getWidth());
    g.setGradientFill(ColourGradient(Colour(0xff2b2f34), cap.getX(), cap.getY(), Colour(0xff0c0e10), cap.getRight(),
                                     cap.getBottom(), false));
    g.fillEllipse(cap);

    // A pointer shorter than zero would point the wrong way: collapse it to the centre.
    const float reach = jmax(r - 9.0f, 0.0f);
    // Cosine and sine measure from three o'clock, so a quarter turn is taken off. With a at a full
    // turn the tip lands at (cx, cy - reach), straight up.
    const float tipX = cx + reach * std::cos(a - MathConstants<float>::halfPi);
    const float tipY = cy + reach * std::sin(a - MathConstants<float>::halfPi);
    g.setColour(accent.withAlpha(0.5f));
    strokeLine(g, cx, cy, tipX, tipY, 5.0f);
    g.setColour(kNeonHot);
    strokeLine(g, cx, cy, tipX, tipY, 1.8f);
    g.setColour(accent);
    g.fillEllipse(tipX - 3, tipY - 3, 6, 6);
}
