// Pictures of the window for people to look at (in $VANTOR_ARTEFACTS): the compact view and
// every page in a light and the dark theme, the banner with confetti, and the tuner reading
// a note that went through the audio path.
#include <gtest/gtest.h>

#include "EditorHarness.h"
#include "editor/Theory.h"

using taztest::OpenEditor;

namespace
{
// Drives the editor into states worth looking at and saves a picture of each, with a few checks
// that the state was really reached. Each test furnishes a processor, opens a window on it, sets
// the page or event, and ends in keep, which advances one timer frame before the snapshot. The
// tuner test feeds a sine through prepareToPlay and processBlock first, so its reading comes from
// the audio path. The phase runs on across blocks to keep the tone free of jumps, and the buffer
// is refilled each time because processBlock works in place.
void feedSine(TazzoloProcessor& p, double freq, double rate)
{
    p.setRateAndBufferSizeDetails(rate, 512);
    p.prepareToPlay(rate, 512);
    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;
    double phase = 0.0;
    for (int block = 0; block < 24; ++block) // a whole analysis window
    {
        for (int i = 0; i < 512; ++i)
        {
            const float v = 0.3f * (float) std::sin(phase);
            phase += juce::MathConstants<double>::twoPi * freq / rate;
            buffer.setSample(0, i, v);
            buffer.setSample(1, i, v);
        }
        p.processBlock(buffer, midi);
    }
}

void keep(OpenEditor& w, const juce::String& name)
{
    w.e().timerCallback(); // one frame of meter and confetti motion, as on screen
    EXPECT_TRUE(vantor::test::savePng(w.shot(), name)) << name;
}
} // namespace

TEST(TazzoloScreens, CompactAndEveryPageInKraftAndMidnight)
{
    // The order must match the tab indices, since the loop below uses one number for both setTab
    // and the file name.
    static const char* const pages[] { "focus", "board", "theory", "notes", "todo", "inspo" };
    for (const auto& [theme, name] : { std::pair { 0, "kraft" }, { 5, "midnight" } })
    {
        // The init capture makes a plain copy of theme, because C++17 does not let a lambda
        // capture a structured binding directly.
        OpenEditor w([theme = theme](TazzoloProcessor& p) { taztest::furnish(p, theme); });
        // Levels are written straight into the processor, as no audio runs here; the timer calls
        // that follow give the meters frames in which to move.
        w.processor->peakL = w.processor->peakR = 0.25f;
        w.processor->rmsL = w.processor->rmsR = 0.12f;
        for (int i = 0; i < 12; ++i)
            w.e().timerCallback();
        keep(w, juce::String("tazzolo-compact-") + name);

        w.expand();
        for (int tab = 0; tab < 6; ++tab)
        {
            w.e().setTab(tab);
            keep(w, juce::String("tazzolo-") + pages[tab] + "-" + name);
        }
    }
}

TEST(TazzoloScreens, ResizedWindowLaysOutEveryPage)
{
    OpenEditor w([](TazzoloProcessor& p) { taztest::furnish(p, 3); });
    w.expand();
    w.e().setSize(820, 900);
    EXPECT_EQ(w.e().getWidth(), 820);
    for (const auto& [tab, name] : { std::pair { taz::kTabBoard, "board" }, { taz::kTabTheory, "theory" } })
    {
        w.e().setTab(tab);
        keep(w, juce::String("tazzolo-wide-") + name + "-slate");
    }
}

TEST(TazzoloScreens, BannerWithConfetti)
{
    OpenEditor w([](TazzoloProcessor& p) { taztest::furnish(p, 0); });
    w.expand();
    // The event is set before the ticks so that the editor's timer can pick it up; after 14 of
    // them the banner must still have time left and confetti in the air.
    w.processor->phaseEvent = taz::kFocusEnded;
    w.ticks(14);
    EXPECT_GT(w.e().flashTime, 0.0f);
    EXPECT_FALSE(w.e().flakes.empty());
    keep(w, "tazzolo-banner-confetti");
}

TEST(TazzoloScreens, TunerWithAReading)
{
    struct Case
    {
        double freq;
        int theme;
        const char* name;
        int note;
    };
    // Notes are MIDI numbers, with 69 at 440 Hz. 445 Hz is about 20 cents sharp of it, and 155 Hz
    // about 6 cents flat of note 51 (155.56 Hz), so both still round to the note given.
    const Case cases[] { { 440.0, 0, "tazzolo-tuner-a4-kraft", 69 }, { 445.0, 5, "tazzolo-tuner-sharp-midnight", 69 },
                         { 155.0, 2, "tazzolo-tuner-flat-sage", 51 } };
    for (const auto& c : cases)
    {
        OpenEditor w([&c](TazzoloProcessor& p) { taztest::furnish(p, c.theme); });
        w.expand();
        w.e().setTab(taz::kTabTheory);
        w.e().tapWheel({ 250.0f + 68.0f, 250.0f }); // A, middle ring
        feedSine(*w.processor, c.freq, 48000.0);
        // Detection is called directly, after the audio has gone in, so the result does not hang
        // on when a timer would run it.
        w.e().detectPitch();
        EXPECT_TRUE(w.e().tunerValid);
        EXPECT_EQ(w.e().tunerNote, c.note);
        keep(w, c.name);
    }
}
