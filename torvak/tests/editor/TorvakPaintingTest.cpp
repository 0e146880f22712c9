// The board's cached textures, the knob face and the neon animation, checked on pixels.
#include "EditorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace torvaktest;
using A = TorvakEditorAccess;
using juce::Image;

namespace
{
// Bounds and format are compared first, so that both pictures have the same row length and pixel
// layout before their raw bytes are matched. Any single differing byte, alpha included, makes the
// pictures unequal.
bool samePixels(const Image& a, const Image& b)
{
    if (a.getBounds() != b.getBounds() || a.getFormat() != b.getFormat())
        return false;
    // Rows are compared one at a time over width times pixel stride, because a bitmap row may end
    // in padding bytes that are no part of the picture.
    const Image::BitmapData da(a, Image::BitmapData::readOnly), db(b, Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        if (std::memcmp(da.getLinePointer(y), db.getLinePointer(y), (size_t) (a.getWidth() * da.pixelStride)) != 0)
            return false;
    return true;
}

// Plain unweighted mean of the three channels, from 0 to 255. Alpha is ignored, so a transparent
// black pixel counts as dark.
float brightness(juce::Colour c) { return (c.getRed() + c.getGreen() + c.getBlue()) / 3.0f; }

// Mean brightness of a square of 2 * half + 1 pixels a side, 13 by 13 by default. The square has
// to lie inside the image: getPixelAt gives transparent black outside it, which would pull the
// mean down.
float patchBrightness(const Image& img, int cx, int cy, int half = 6)
{
    float sum = 0;
    int n = 0;
    for (int y = cy - half; y <= cy + half; ++y)
        for (int x = cx - half; x <= cx + half; ++x, ++n)
            sum += brightness(img.getPixelAt(x, y));
    return sum / (float) n;
}

// Mean brightness step between horizontal neighbours: how much structure a picture has.
float meanNeighbourStep(const Image& img)
{
    double sum = 0;
    for (int y = 0; y < img.getHeight(); ++y)
        for (int x = 1; x < img.getWidth(); ++x)
            sum += std::abs(brightness(img.getPixelAt(x, y)) - brightness(img.getPixelAt(x - 1, y)));
    // A row of w pixels has only w - 1 neighbour pairs, so the image must be at least two pixels
    // wide.
    return (float) (sum / ((img.getWidth() - 1) * img.getHeight()));
}

// The difference keeps its sign, so greenish pixels cancel reddish ones and a neutral grey picture
// gives 0.
float meanRedOverGreen(const Image& img)
{
    double sum = 0;
    for (int y = 0; y < img.getHeight(); ++y)
        for (int x = 0; x < img.getWidth(); ++x)
        {
            const auto c = img.getPixelAt(x, y);
            sum += c.getRed() - c.getGreen();
        }
    return (float) (sum / (img.getWidth() * img.getHeight()));
}
} // namespace

TEST(TorvakTextures, TheSameSizeAlwaysGivesTheSamePixels)
{
    const auto floor = TorvakEditor::floorImage();
    // The first size is the one the editor uses in view 0, as the end of this test checks. The
    // last two are tiny, where rounded sizes and radii could collapse to nothing.
    const std::pair<int, int> sizes[] { { 420, 426 }, { 600, 532 }, { 420, 246 }, { 600, 492 }, { 8, 5 }, { 1, 1 } };
    for (const auto& [w, h] : sizes)
    {
        SCOPED_TRACE(juce::String(w) + " x " + juce::String(h));
        const auto bg = TorvakEditor::renderBackground(w, h, floor);
        const auto ov = TorvakEditor::renderOverlay(w, h);
        ASSERT_EQ(bg.getBounds(), juce::Rectangle<int>(w, h));
        ASSERT_EQ(ov.getBounds(), juce::Rectangle<int>(w, h));
        // Rendering again from the same arguments shows up any grain that depends on a running
        // random state instead of on the size alone.
        EXPECT_TRUE(samePixels(bg, TorvakEditor::renderBackground(w, h, floor)));
        EXPECT_TRUE(samePixels(ov, TorvakEditor::renderOverlay(w, h)));
    }

    // Two editors, and a layout change back and forth, build exactly these textures.
    OpenEditor first(false), second(false);
    first.editor->setView(1);
    first.editor->setView(0);
    EXPECT_TRUE(samePixels(A::background(*first.editor), A::background(*second.editor)));
    EXPECT_TRUE(samePixels(A::overlay(*first.editor), A::overlay(*second.editor)));
    EXPECT_TRUE(samePixels(A::background(*first.editor), TorvakEditor::renderBackground(420, 426, floor)));
    // The equalities above would also hold if each overlay were blank, so the overlay must differ
    // from an empty picture.
    EXPECT_FALSE(samePixels(A::overlay(*first.editor), Image(Image::ARGB, 420, 426, true)));
}

TEST(TorvakTextures, WithoutADecodableFloorTheBackgroundKeepsGradientSheenGrainAndVignette)
{
    const int W = 420, H = 426;
    const char garbage[] = "not a jpeg at all, just bytes";
    // No image decoder recognises these bytes, so the cache hands back a null image, the same as a
    // missing file would give.
    const auto undecodable = juce::ImageCache::getFromMemory(garbage, (int) sizeof(garbage));
    ASSERT_FALSE(undecodable.isValid());

    const auto floor = TorvakEditor::floorImage();
    ASSERT_TRUE(floor.isValid());
    EXPECT_EQ(floor.getBounds(), juce::Rectangle<int>(1400, 933));

    const auto plain = TorvakEditor::renderBackground(W, H, undecodable);
    const auto photo = TorvakEditor::renderBackground(W, H, floor);
    ASSERT_EQ(plain.getBounds(), juce::Rectangle<int>(W, H));
    // A failed decode and a default-constructed Image must lead to the same fallback picture.
    EXPECT_TRUE(samePixels(plain, TorvakEditor::renderBackground(W, H, Image())));

    // A dip is a pixel strictly darker than its four direct neighbours. Smooth shading yields
    // hardly any, while dark specks yield many, so their number shows whether grain was drawn.
    int transparent = 0, dips = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
        {
            const auto p = plain.getPixelAt(x, y);
            transparent += p.getAlpha() != 255;
            // The outermost pixels lack a neighbour on some side and are left out of the dip
            // count.
            if (x > 0 && y > 0 && x < W - 1 && y < H - 1)
            {
                const float b = brightness(p);
                dips += b < brightness(plain.getPixelAt(x - 1, y)) && b < brightness(plain.getPixelAt(x + 1, y))
                        && b < brightness(plain.getPixelAt(x, y - 1)) && b < brightness(plain.getPixelAt(x, y + 1));
            }
        }
    EXPECT_EQ(transparent, 0);
    // For 420 by 426 the integer division gives 178, so at least 179 dips are needed, about one
    // pixel in a thousand.
    EXPECT_GT(dips, W * H / 1000) << "the dark grain is missing";

    // This patch is centred on (210, 170). The two points compared below, (126, 106) and (294,
    // 234), lie opposite each other at equal distance from it.
    const float centre = patchBrightness(plain, W / 2, (int) (0.4f * H));
    EXPECT_GT(centre, 20.0f) << "the gradient is missing";
    // The patch around (6, H - 7) covers columns 0 to 12 and the last 13 rows, so it fills the
    // bottom left corner exactly without leaving the image.
    EXPECT_LT(patchBrightness(plain, 6, H - 7), 0.35f * centre) << "the vignette is missing";
    // Two points the vignette darkens alike: gradient and sheen both light the upper left.
    EXPECT_GT(patchBrightness(plain, (int) (0.3f * W), (int) (0.25f * H)),
              patchBrightness(plain, (int) (0.7f * W), (int) (0.55f * H)) + 3.0f);

    // The photo brings the planks' structure and the red-brown tint; without it neither shows.
    const float plainStep = meanNeighbourStep(plain), photoStep = meanNeighbourStep(photo);
    EXPECT_LT(plainStep, 0.5f) << "structure without a photo";
    // The limit is relative to the plain picture, so the grain present in both cannot pass for
    // planks.
    EXPECT_GT(photoStep, 4.0f * plainStep) << plainStep << " vs " << photoStep;
    EXPECT_GT(meanRedOverGreen(photo), meanRedOverGreen(plain) + 2.0f);
}

TEST(TorvakKnobFace, KnobsOfFourteenPixelsOrLessStayInsideTheirBox)
{
    TorvakEditor::KnobLAF look;
    juce::Slider slider;
    // Angles run clockwise from twelve o'clock. 1.2 pi is 216 degrees and 2.8 pi is 504, which is
    // 144 after a full turn, so the sweep is 288 degrees.
    const float start = 1.2f * juce::MathConstants<float>::pi, end = 2.8f * juce::MathConstants<float>::pi;
    for (int size : { 14, 13, 10, 3, 0 })
        for (float pos : { 0.0f, 0.5f, 1.0f })
        {
            SCOPED_TRACE("size " + juce::String(size) + " pos " + juce::String(pos));
            Image img(Image::ARGB, 64, 64, true);
            {
                // The Graphics object goes out of scope before the pixels are read, so that all
                // drawing has reached the image.
                juce::Graphics g(img);
                look.drawRotarySlider(g, 20, 20, size, size, pos, start, end, slider);
            }
            int painted = 0, outside = 0;
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x)
                    if (img.getPixelAt(x, y).getAlpha() > 8)
                    {
                        ++painted;
                        // The 14-pixel box covers 20 to 33, and one pixel of soft edge is allowed
                        // on each side. The smaller sizes are measured against this same area.
                        outside += x < 19 || y < 19 || x > 34 || y > 34;
                    }
            // Without this an empty drawing would pass the check for stray pixels. It holds for
            // size 0 as well.
            EXPECT_GT(painted, 0);
            EXPECT_EQ(outside, 0);
        }
}

TEST(TorvakKnobFace, PointerAndValueArcFollowTheValueClockwise)
{
    const float pi = juce::MathConstants<float>::pi;
    const float start = 1.2f * pi, end = 2.8f * pi;
    // An 82-pixel knob: centre (41, 41), radius 34, pointer 25 long, arcs at radius 37.
    auto at = [](float angle, float radius) {
        // Screen y grows downwards, hence the minus before the cosine: angle 0 points straight up
        // and growing angles turn clockwise.
        return juce::Point<float>(41 + radius * std::sin(angle), 41 - radius * std::cos(angle));
    };
    // Three of the tips are written out as numbers instead of coming from at(), so a wrong angle
    // convention in the helper cannot hide the same mistake in the knob.
    const struct
    {
        float pos;
        juce::Point<float> tip;
    } cases[] {
        { 0.0f, { 41 - 25 * 0.5878f, 41 + 25 * 0.8090f } }, // seven o'clock
        { 0.3f, at(start + 0.3f * (end - start), 25) },
        { 0.5f, { 41, 16 } }, // twelve o'clock
        { 1.0f, { 41 + 25 * 0.5878f, 41 + 25 * 0.8090f } }, // five o'clock
    };
    TorvakEditor::KnobLAF look;
    juce::Slider slider;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pos);
        Image img(Image::ARGB, 82, 82, true);
        {
            juce::Graphics g(img);
            look.drawRotarySlider(g, 0, 0, 82, 82, c.pos, start, end, slider);
        }
        auto pixel = [&](juce::Point<float> p) { return img.getPixelAt((int) std::floor(p.x), (int) std::floor(p.y)); };
        const auto tip = pixel(c.tip);
        EXPECT_GT(tip.getRed(), 200);
        EXPECT_LT(tip.getGreen(), 70);
        // Where the pointer would be if it ran the wrong way round: no tip there.
        const auto mirror = pixel({ 82 - c.tip.x, c.tip.y });
        // At the middle position the tip lies on the vertical axis, so its mirror image is the tip
        // itself and has to be red.
        if (c.pos != 0.5f)
        {
            EXPECT_FALSE(mirror.getRed() > 200 && mirror.getGreen() < 70);
        }

        const float a = start + c.pos * (end - start);
        // At position 0 the lit arc has no length. Otherwise its midpoint is sampled: for 0.5 the
        // value angle is 2 pi and the sample sits at 1.6 pi.
        if (c.pos > 0)
        {
            EXPECT_GT(pixel(at(start + 0.5f * (a - start), 37)).getAlpha(), 180) << "value arc unlit";
        }
        if (c.pos < 1)
        {
            // Alpha below 100 leaves room for a faint track under the unlit part. At position 1
            // nothing is left to sample, so that case is skipped.
            EXPECT_LT(pixel(at(a + 0.5f * (end - a), 37)).getAlpha(), 100) << "value arc past the value";
        }
    }
}

TEST(TorvakBoard, FlickerDimsTheNeonButNotThePlate)
{
    for (int viewIndex : { 0, 1 })
    {
        SCOPED_TRACE(viewIndex);
        OpenEditor o(false);
        auto& e = *o.editor;
        e.setView(viewIndex);
        // Breath is held at one value for both pictures, so the flicker is all that the test
        // changes between them.
        A::breath(e) = 0.5f;
        A::flicker(e) = 1.0f;
        const auto bright = paintBoardOnly(e);
        A::flicker(e) = 0.87f;
        const auto dim = paintBoardOnly(e);

        int titleChanged = 0, restChanged = 0;
        // The title band starts at row 50 and ends at a row that depends on the view. Rows from
        // 200 to 279 of view 0 count for neither total, and in view 1 only the title band is
        // counted.
        const int titleBottom = viewIndex == 0 ? 200 : 110;
        for (int y = 0; y < bright.getHeight(); ++y)
            for (int x = 0; x < bright.getWidth(); ++x)
            {
                const bool changed = bright.getPixelAt(x, y) != dim.getPixelAt(x, y);
                if (y >= 50 && y < titleBottom)
                    titleChanged += changed;
                else if (viewIndex == 0 && y >= 280)
                    restChanged += changed;
            }
        EXPECT_GT(titleChanged, 1000);
        EXPECT_EQ(restChanged, 0); // plate, screws and captions keep their light
    }
}
