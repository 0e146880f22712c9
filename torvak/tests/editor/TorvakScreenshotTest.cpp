// Pictures of every view and mode in a real window, kept as test artefacts for people to
// compare with the intended drawing. Each also has to show the lit neon title.
#include "EditorTestSupport.h"

#include "vantor_test/Artefacts.h"

#include <gtest/gtest.h>

using namespace torvaktest;
using A = TorvakEditorAccess;

namespace
{
// Pixels of the neon red (and its hot core) in a horizontal band of the picture.
int neonPixels(const juce::Image& img, int top, int bottom)
{
    int n = 0;
    for (int y = juce::jmax(0, top); y < juce::jmin(bottom, img.getHeight()); ++y)
        for (int x = 0; x < img.getWidth(); ++x)
        {
            const auto c = img.getPixelAt(x, y);
            n += c.getRed() > 200 && c.getGreen() < 110 && c.getBlue() < 120;
        }
    return n;
}
} // namespace

TEST(TorvakScreenshots, EveryViewAndModeInARealWindow)
{
    const struct
    {
        const char* name;
        int view;
        bool compact;
        float scale;
        int titleTop, titleBottom; // base pixels
    } shots[] {
        { "torvak-front", 0, false, 1.0f, 90, 200 },
        { "torvak-console", 1, false, 1.0f, 60, 110 },
        { "torvak-front-compact", 0, true, 1.0f, 45, 80 },
        { "torvak-console-compact", 1, true, 1.0f, 45, 80 },
        { "torvak-front-scale1.5", 0, false, 1.5f, 90, 200 },
        { "torvak-console-scale1.5", 1, false, 1.5f, 60, 110 },
        { "torvak-pedals", 2, false, 1.0f, 60, 110 },
        { "torvak-pedals-compact", 2, true, 1.0f, 45, 80 },
        { "torvak-pedals-scale2", 2, false, 2.0f, 60, 110 },
    };
    for (const auto& shot : shots)
    {
        SCOPED_TRACE(shot.name);
        OpenEditor o;
        auto& e = *o.editor;
        e.setSize(juce::roundToInt(420 * shot.scale), juce::roundToInt(426 * shot.scale));
        if (shot.view == 1)
            o.click(A::viewButton(e));
        if (shot.view == 2)
            o.click(A::pedalsButton(e));
        if (shot.compact)
            o.click(A::compactButton(e));
        // A fixed moment of the animation: the lamp pulse halfway down the cables.
        e.stopTimer();
        A::breath(e) = 0.6f;
        A::flicker(e) = 1.0f;
        A::lampPhase(e) = 0.4f;
        e.repaint();
        pumpMessages(50);

        const auto img = vantor::test::snapshot(e);
        EXPECT_EQ(img.getWidth(), e.getWidth());
        EXPECT_FLOAT_EQ(A::scale(e), shot.scale);
        EXPECT_TRUE(vantor::test::savePng(img, shot.name));
        EXPECT_GT(neonPixels(img, (int) (shot.titleTop * shot.scale), (int) (shot.titleBottom * shot.scale)), 150)
            << "no lit neon title";
    }
}
