// The tuner: pitch detection, its texts and its schedule.
#include <gtest/gtest.h>

#include "engine/PitchDetector.h"
#include "plugin/TazzoloProcessor.h"

#include <cmath>
#include <random>
#include <vector>

namespace
{
constexpr double kTwoPi = 6.283185307179586476925286766559;

double noteHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }
double centsBetween(double f, double ref) { return 1200.0 * std::log2(f / ref); }

// harmonics: 1 for a sine; more for a sawtooth-like tone whose h-th partial has level 1/h.
std::vector<float> tone(double hz, double rate, float amp, int harmonics = 1, double phase = 0.3, int n = 2048,
                        float offset = 0.0f)
{
    std::vector<float> x((size_t) n);
    for (int i = 0; i < n; ++i)
    {
        double v = 0.0;
        for (int h = 1; h <= harmonics && h * hz < rate / 2; ++h)
            v += std::sin(kTwoPi * h * hz * i / rate + phase * h) / h;
        x[(size_t) i] = offset + amp * (float) v;
    }
    return x;
}

taz::PitchReading analyse(std::vector<float> x, double rate, taz::PitchReading start = {})
{
    taz::detectPitch(x.data(), (int) x.size(), rate, start);
    return start;
}
} // namespace

TEST(TazzoloTuner, ReadsA4AndA4PlusNineteenCents)
{
    struct Case
    {
        double hz, rate;
        float amp;
        double cents, tolerance;
        const char* text;
        taz::TunerShade shade;
    };
    const Case cases[] = {
        { 440.0, 48000.0, 0.5f, 0.0, 1.0, nullptr, taz::TunerShade::inTune },
        { 440.0, 44100.0, 0.05f, 0.0, 1.0, nullptr, taz::TunerShade::inTune },
        { 445.0, 48000.0, 0.5f, 19.56, 0.3, "+19 \xc2\xa2", taz::TunerShade::sharp },
        { 436.0, 48000.0, 0.5f, -15.81, 0.3, "-15 \xc2\xa2", taz::TunerShade::flat },
        { 440.0, 0.0, 0.5f, 0.0, 1.0, nullptr, taz::TunerShade::inTune }, // unknown rate: 48 kHz assumed
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.hz);
        SCOPED_TRACE(c.rate);
        const auto r = analyse(tone(c.hz, c.rate > 0 ? c.rate : 48000.0, c.amp), c.rate);
        ASSERT_TRUE(r.valid);
        EXPECT_EQ(r.note, 69);
        EXPECT_EQ(taz::noteName(r.note), "A4");
        EXPECT_NEAR(r.cents, c.cents, c.tolerance);
        EXPECT_NEAR(r.freq, c.hz, c.hz * 0.001);
        EXPECT_EQ(taz::shadeFor(r.cents), c.shade);
        if (c.text != nullptr)
        {
            EXPECT_EQ(taz::centsText(r.cents), juce::String(juce::CharPointer_UTF8(c.text)));
        }
    }
}

TEST(TazzoloTuner, NotesFromLowEOfABassToC6AreReadAccurately)
{
    // Sines and sawtooth-like tones, at several starting phases, at both common rates.
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> phase(0.0, kTwoPi);
    for (const double rate : { 44100.0, 48000.0 })
        for (const int harmonics : { 1, 12 })
        {
            double worst = 0.0;
            for (int note = 28; note <= 84; ++note) // E1 .. C6
                for (int rep = 0; rep < 3; ++rep)
                {
                    const auto r = analyse(tone(noteHz(note), rate, 0.3f, harmonics, phase(rng)), rate);
                    ASSERT_TRUE(r.valid) << note << " at " << rate;
                    ASSERT_EQ(r.note, note) << "at " << rate << " Hz with " << harmonics << " harmonics";
                    worst = std::max(worst, std::abs((double) r.cents));
                    EXPECT_NEAR(centsBetween(r.freq, noteHz(note)), r.cents, 1e-3);
                }
            SCOPED_TRACE(std::to_string(rate) + " Hz, harmonics " + std::to_string(harmonics));
            EXPECT_LT(worst, harmonics == 1 ? 0.1 : 1.0);
        }
}

TEST(TazzoloTuner, InvalidReadingsAndReadingsLeftAlone)
{
    const taz::PitchReading previous { 123.0f, 7.0f, 47, true };
    struct Case
    {
        const char* name;
        std::vector<float> x;
        double rate;
        bool analysed, valid;
    };
    const Case cases[] = {
        { "silence", std::vector<float>(2048, 0.0f), 48000.0, true, false },
        { "constant offset only", std::vector<float>(2048, 0.3f), 48000.0, true, false },
        { "below the level gate", tone(440.0, 48000.0, 0.0055f), 48000.0, true, false },
        { "just above the level gate", tone(440.0, 48000.0, 0.0060f), 48000.0, true, true },
        { "offset is removed first", tone(220.0, 48000.0, 0.2f, 1, 0.3, 2048, 0.6f), 48000.0, true, true },
        { "too low to correlate", tone(30.0, 48000.0, 0.5f), 48000.0, true, false },
        { "no lags at this rate", tone(5.0, 50.0, 0.5f), 50.0, true, false },
        { "1023 samples", tone(440.0, 48000.0, 0.5f, 1, 0.3, 1023), 48000.0, false, true },
        { "1024 samples", tone(440.0, 48000.0, 0.5f, 1, 0.3, 1024), 48000.0, true, true },
        { "nothing", {}, 48000.0, false, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto x = c.x;
        auto r = previous;
        EXPECT_EQ(taz::detectPitch(x.data(), (int) x.size(), c.rate, r), c.analysed);
        EXPECT_EQ(r.valid, c.valid);
        if (! c.analysed)
        {
            EXPECT_EQ(r.note, previous.note);
            EXPECT_EQ(r.freq, previous.freq);
            EXPECT_EQ(r.cents, previous.cents);
        }
        else if (c.valid)
        {
            EXPECT_NE(r.note, previous.note);
        }
        else
        {
            EXPECT_FALSE(r.valid);
        }
    }
}

TEST(TazzoloTuner, StripTexts)
{
    const std::pair<float, const char*> cents[] = {
        { 19.6f, "+19" }, { -19.6f, "-19" }, { 0.4f, "+0" }, { -0.4f, "0" }, { 0.0f, "+0" }, { 49.99f, "+49" },
        { -50.0f, "-50" },
    };
    for (const auto& [c, text] : cents)
        EXPECT_EQ(taz::centsText(c), juce::String(text) + juce::String(juce::CharPointer_UTF8(" \xc2\xa2"))) << c;

    const std::pair<int, const char*> notes[] = {
        { 69, "A4" }, { 60, "C4" }, { 61, "C#4" }, { 28, "E1" }, { 84, "C6" }, { 0, "C-1" }, { 11, "B-1" }, { 127, "G9" },
    };
    for (const auto& [note, name] : notes)
        EXPECT_EQ(taz::noteName(note), name) << note;

    EXPECT_EQ(taz::tunerPrompt(), "TUNER  -  play a note on this track");

    const std::tuple<float, taz::TunerShade, float> marks[] = {
        { 4.99f, taz::TunerShade::inTune, 0.0998f }, { -4.99f, taz::TunerShade::inTune, -0.0998f },
        { 5.0f, taz::TunerShade::sharp, 0.1f },      { -5.0f, taz::TunerShade::flat, -0.1f },
        { 25.0f, taz::TunerShade::sharp, 0.5f },     { -80.0f, taz::TunerShade::flat, -1.0f },
        { 61.0f, taz::TunerShade::sharp, 1.0f },
    };
    for (const auto& [c, shade, pos] : marks)
    {
        EXPECT_EQ(taz::shadeFor(c), shade) << c;
        EXPECT_NEAR(taz::indicatorFraction(c), pos, 1e-6) << c;
    }
}

TEST(TazzoloTuner, RunsOnEverySecondEligibleTick)
{
    const bool eligible[] = { true, true, true, false, false, true, true, false, true, true };
    const bool runs[] = { true, false, true, false, false, false, true, false, false, true };
    int ticks = 0;
    for (size_t i = 0; i < std::size(eligible); ++i)
        EXPECT_EQ(taz::tunerTickDue(ticks, eligible[i]), runs[i]) << i;
    EXPECT_EQ(ticks, 7); // never reset by ineligible ticks
}

TEST(TazzoloTuner, ReadsTheTrackThroughTheProcessorsCaptureRing)
{
    TazzoloProcessor p;
    p.stopTimer();
    p.setRateAndBufferSizeDetails(44100.0, 256);
    p.prepareToPlay(44100.0, 256);
    p.setTrim(-20.0); // the tuner hears the trimmed track
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> b(2, 256);
    std::vector<float> window(taz::kTunerWindow);
    taz::PitchReading reading;

    const std::pair<double, int> played[] = { { noteHz(40), 40 }, { noteHz(57), 57 }, { 0.0, -1 } };
    int sample = 0;
    for (const auto& [hz, note] : played)
    {
        // Two seconds of the note through the audio path, far more than the ring holds.
        for (int block = 0; block < 344; ++block, sample += 256)
        {
            for (int i = 0; i < 256; ++i)
            {
                const float v = hz > 0 ? (float) (0.5 * std::sin(kTwoPi * hz * (sample + i) / 44100.0)) : 0.0f;
                b.setSample(0, i, v);
                b.setSample(1, i, v);
            }
            p.processBlock(b, midi);
        }
        const int n = p.readTuner(window.data(), taz::kTunerWindow);
        ASSERT_EQ(n, taz::kTunerWindow);
        ASSERT_TRUE(taz::detectPitch(window.data(), n, p.getSampleRate(), reading));
        EXPECT_EQ(reading.valid, note >= 0);
        if (note >= 0)
        {
            EXPECT_EQ(reading.note, note);
            EXPECT_NEAR(reading.cents, 0.0f, 0.5f);
        }
    }
}
