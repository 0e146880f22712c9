// The tuner: pitch detection over steady and plucked tones, sines and harmonic-rich spectra
// with weak or missing fundamentals, noise that must give no reading, its texts and schedule.
#include <gtest/gtest.h>

#include "engine/PitchDetector.h"
#include "plugin/TazzoloProcessor.h"

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace
{
constexpr double kTwoPi = 6.283185307179586476925286766559;

double noteHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// How a test tone's partials are made.
struct Voice
{
    const char* name;
    int partials;          // 1 for a sine
    double fundamentalDb;  // the fundamental's level against the second partial; -inf: none
    bool plucked;          // decaying partials (the higher, the faster) and a slightly stiff string
};

// A tone at `cents` from the note: partial h at level 1/h (a bright, bridge-pickup-like
// spectrum), its fundamental set against the second partial; random starting phases.
std::vector<float> tone(const Voice& v, int note, double cents, double rate, int n, std::mt19937& rng)
{
    const double f0 = noteHz(note) * std::pow(2.0, cents / 1200.0);
    std::uniform_real_distribution<double> phase(0.0, kTwoPi);
    std::vector<double> x((size_t) n, 0.0);
    // A plucked string: the note was struck 0.1 s before the window and rings down.
    const double start = v.plucked ? 0.1 * rate : 0.0, stiffness = v.plucked ? 4e-5 : 0.0;
    for (int h = 1; h <= v.partials; ++h)
    {
        const double fh = h * f0 * std::sqrt(1.0 + stiffness * h * h);
        if (fh >= 0.45 * rate)
            break;
        double level = 1.0 / h;
        if (h == 1)
            level = v.partials == 1 ? 1.0 : std::isinf(v.fundamentalDb) ? 0.0 : 0.5 * std::pow(10.0, v.fundamentalDb / 20.0);
        // A rotating phasor, shrinking by the decay every sample.
        const double decay = v.plucked ? std::exp(-h / (1.2 * rate)) : 1.0; // 1/e in 1.2 s / h
        const double w = kTwoPi * fh / rate, p = phase(rng) + w * start;
        double re = level * std::cos(p) * std::pow(decay, start), im = level * std::sin(p) * std::pow(decay, start);
        const double cw = std::cos(w) * decay, sw = std::sin(w) * decay;
        for (int i = 0; i < n; ++i)
        {
            x[(size_t) i] += im;
            const double next = re * cw - im * sw;
            im = re * sw + im * cw;
            re = next;
        }
    }
    double peak = 0.0;
    for (const double s : x)
        peak = std::max(peak, std::abs(s));
    std::vector<float> out((size_t) n);
    for (int i = 0; i < n; ++i)
        out[(size_t) i] = (float) (0.3 * x[(size_t) i] / peak);
    return out;
}

taz::PitchReading analyse(const std::vector<float>& x, double rate, taz::PitchReading start = {})
{
    static taz::PitchDetector detector;
    detector.analyse(x.data(), (int) x.size(), rate, start);
    return start;
}

// The cents a reading is off the tone that was played, as a tuner user would judge it.
double errorCents(const taz::PitchReading& r, int note, double cents)
{
    return (r.note - note) * 100.0 + r.cents - cents;
}
} // namespace

TEST(TazzoloTuner, NamesThePlayedNoteWithinThreeCentsFromLowEToC7)
{
    const double inf = std::numeric_limits<double>::infinity();
    const Voice voices[] = {
        { "sine", 1, 0.0, false },
        { "bright, steady", 24, 0.0, false },
        { "fundamental -10 dB", 24, -10.0, false },
        { "fundamental -20 dB", 24, -20.0, false },
        { "fundamental -30 dB", 24, -30.0, false },
        { "no fundamental", 24, -inf, false },
        { "plucked", 24, -6.0, true },
        { "plucked, fundamental -30 dB", 24, -30.0, true },
    };
    // Open strings of a bass and a guitar, the guitar's top frets, and the tuner's top note.
    const int bass[] = { 28, 33, 38, 43 };             // E1 A1 D2 G2
    const int guitar[] = { 40, 45, 50, 55, 59, 64, 76, 88 }; // E2 .. E4, E5, E6
    const int top[] = { 91, 96 };                      // G6, C7
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> detune(-40.0, 40.0);

    std::printf("%-30s %8s %6s %9s %9s\n", "voice", "rate", "tones", "worst ¢", "octave?");
    for (const double rate : { 44100.0, 48000.0 })
        for (const auto& v : voices)
        {
            SCOPED_TRACE(v.name);
            std::vector<int> notes(std::begin(bass), std::end(bass));
            notes.insert(notes.end(), std::begin(guitar), std::end(guitar));
            // Weak and missing fundamentals are what basses and guitars do; the top notes are
            // read as steady tones.
            if (v.fundamentalDb == 0.0 && ! v.plucked)
                notes.insert(notes.end(), std::begin(top), std::end(top));
            double worst = 0.0;
            int octaveErrors = 0, tones = 0;
            for (const int note : notes)
                for (const double cents : { 0.0, detune(rng) })
                {
                    const auto x = tone(v, note, cents, rate, taz::tunerWindowFor(rate), rng);
                    const auto r = analyse(x, rate);
                    ++tones;
                    ASSERT_TRUE(r.valid) << "note " << note << " at " << rate;
                    const double e = errorCents(r, note, cents);
                    if (std::abs(e) > 600.0)
                        ++octaveErrors;
                    // Within 3 cents, as a tuner must be; a steady tone within a quarter of one,
                    // as this tuner is (a plucked stiff string's partials run sharp of its pitch).
                    EXPECT_NEAR(e, 0.0, v.plucked ? 3.0 : 0.25) << "note " << note << " " << cents << " cents at " << rate;
                    worst = std::max(worst, std::abs(e));
                }
            std::printf("%-30s %8.0f %6d %9.3f %9d\n", v.name, rate, tones, worst, octaveErrors);
        }
}

TEST(TazzoloTuner, NoiseGivesNoReading)
{
    std::mt19937 rng(3);
    std::normal_distribution<double> gauss(0.0, 1.0);
    const double rate = 48000.0;
    const int n = taz::tunerWindowFor(rate);
    struct Case
    {
        const char* name;
        int colour; // 0 white, 1 pink-ish (one pole at 1 kHz), 2 brown-ish (one pole at 100 Hz)
        float level;
    };
    const Case cases[] = {
        { "white", 0, 0.3f }, { "white, quiet", 0, 0.01f }, { "pink-ish", 1, 0.3f }, { "brown-ish", 2, 0.3f },
    };
    for (const auto& c : cases)
        for (int rep = 0; rep < 20; ++rep)
        {
            SCOPED_TRACE(c.name);
            std::vector<float> x((size_t) n);
            const double a = c.colour == 1 ? std::exp(-kTwoPi * 1000.0 / rate) : std::exp(-kTwoPi * 100.0 / rate);
            double s = 0.0, peak = 1e-9;
            std::vector<double> raw((size_t) n);
            for (int i = 0; i < n; ++i)
            {
                const double w = gauss(rng);
                s = c.colour == 0 ? w : a * s + (1.0 - a) * w;
                raw[(size_t) i] = s;
                peak = std::max(peak, std::abs(s));
            }
            for (int i = 0; i < n; ++i)
                x[(size_t) i] = (float) (c.level * raw[(size_t) i] / peak);
            const auto r = analyse(x, rate, { 123.0f, 7.0f, 47, true });
            EXPECT_FALSE(r.valid) << "read " << r.note << " (" << r.freq << " Hz) in " << c.name << " noise";
        }
}

TEST(TazzoloTuner, InvalidReadingsAndReadingsLeftAlone)
{
    std::mt19937 rng(1);
    const Voice sine { "sine", 1, 0.0, false };
    const auto a4 = [&](float level, int n) {
        auto x = tone(sine, 69, 0.0, 48000.0, n, rng);
        for (auto& s : x)
            s *= level / 0.3f;
        return x;
    };
    const taz::PitchReading previous { 123.0f, 7.0f, 47, true };
    auto withOffset = a4(0.2f, 8192);
    for (auto& s : withOffset)
        s += 0.6f;
    auto notFinite = a4(0.2f, 8192);
    notFinite[100] = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        std::vector<float> x;
        bool analysed, valid;
    };
    const Case cases[] = {
        { "silence", std::vector<float>(8192, 0.0f), true, false },
        { "constant offset only", std::vector<float>(8192, 0.3f), true, false },
        { "below the level gate", a4(0.0055f, 8192), true, false },
        { "just above the level gate", a4(0.0060f, 8192), true, true },
        { "offset is removed first", withOffset, true, true },
        { "not finite", notFinite, true, false },
        { "too low for the tuner", tone(sine, 16, 0.0, 48000.0, 8192, rng), true, false }, // 20.6 Hz
        { "1023 samples", a4(0.2f, 1023), false, true },
        { "1024 samples", a4(0.2f, 1024), true, true },
        { "nothing", {}, false, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        taz::PitchDetector detector;
        auto r = previous;
        EXPECT_EQ(detector.analyse(c.x.data(), (int) c.x.size(), 48000.0, r), c.analysed);
        EXPECT_EQ(r.valid, c.valid);
        if (! c.analysed)
            EXPECT_EQ(r.note, previous.note);
        else if (c.valid)
            EXPECT_EQ(r.note, 69);
    }
}

TEST(TazzoloTuner, WindowFollowsTheRateAndTheHistoryKeepsTheNewest)
{
    EXPECT_EQ(taz::tunerWindowFor(44100.0), 8192);
    EXPECT_EQ(taz::tunerWindowFor(48000.0), 8192);
    EXPECT_EQ(taz::tunerWindowFor(96000.0), 16384);
    EXPECT_EQ(taz::tunerWindowFor(192000.0), taz::kTunerMaxWindow);
    EXPECT_EQ(taz::tunerWindowFor(0.0), 8192); // 48 kHz assumed

    taz::TunerHistory h;
    std::vector<float> ramp(20000);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = (float) i;
    h.push(ramp.data(), 100);
    h.push(ramp.data() + 100, 50);
    ASSERT_EQ(h.size(), 150);
    EXPECT_EQ(h.newest(3)[0], 147.0f);
    h.push(ramp.data() + 150, 19850); // more than it holds: only the newest stay
    ASSERT_EQ(h.size(), taz::kTunerMaxWindow);
    EXPECT_EQ(h.newest(1)[0], 19999.0f);
    EXPECT_EQ(h.newest(taz::kTunerMaxWindow)[0], (float) (20000 - taz::kTunerMaxWindow));
    h.clear();
    EXPECT_EQ(h.size(), 0);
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
    std::vector<float> read(taz::kTunerMaxWindow);
    const int window = taz::tunerWindowFor(44100.0);
    taz::PitchDetector detector;
    taz::PitchReading reading;

    const std::pair<double, int> played[] = { { noteHz(40), 40 }, { noteHz(57), 57 }, { 0.0, -1 } };
    int sample = 0;
    for (const auto& [hz, note] : played)
    {
        // Two seconds of the note through the audio path, far more than the ring holds; the
        // tuner reads what the ring kept, as the window does.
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
        const int n = p.readTuner(read.data(), (int) read.size());
        ASSERT_GE(n, window);
        ASSERT_TRUE(detector.analyse(read.data() + n - window, window, p.getSampleRate(), reading));
        EXPECT_EQ(reading.valid, note >= 0);
        if (note >= 0)
        {
            EXPECT_EQ(reading.note, note);
            EXPECT_NEAR(reading.cents, 0.0f, 0.5f);
        }
    }
}
