#pragma once
#include <juce_core/juce_core.h>

namespace taz
{
// One tuner reading.
struct PitchReading
{
    float freq = 0.0f;  // Hz
    float cents = 0.0f; // from the nearest equal-tempered note
    int note = -1;      // MIDI note, 69 = A4 = 440 Hz
    bool valid = false;
};

// Fewest samples worth analysing; with fewer the previous reading stands.
inline constexpr int kTunerMinSamples = 1024;
// Window the tuner reads from the capture ring for each analysis.
inline constexpr int kTunerWindow = 2048;

// Time-domain autocorrelation pitch estimate over x[0..n) (at most the first kTunerWindow
// samples). Removes the mean from x in place. With fewer than kTunerMinSamples samples it
// returns false and leaves the reading alone; otherwise it returns true and the reading is
// either a note or marked invalid (too quiet, no positive correlation, or a pitch outside
// 40..2000 Hz). A sample rate of 0 or less is taken as 48 kHz.
bool detectPitch(float* x, int n, double sampleRate, PitchReading& reading) noexcept;

// "A4", "C#3": sharps only, octave from MIDI note / 12 - 1.
juce::String noteName(int note);
// "+19 ¢", "-3 ¢", "+0 ¢": a plus sign from 0 up, cents truncated toward zero.
juce::String centsText(float cents);
// What the strip says without a reading.
juce::String tunerPrompt();

// How the reading is coloured: in tune within 5 cents, otherwise flat or sharp.
enum class TunerShade
{
    inTune,
    flat,
    sharp
};
TunerShade shadeFor(float cents) noexcept;
// Indicator position on the scale, -1 .. 1 for -50 .. +50 cents, held at the ends.
float indicatorFraction(float cents) noexcept;

// The editor's 12 Hz timer calls this every tick: ticks on which the tuner is shown count,
// and every second one of them (the odd counts) runs an analysis, six a second.
inline bool tunerTickDue(int& tunerTicks, bool eligible) noexcept
{
    if (! eligible)
        return false;
    ++tunerTicks;
    return (tunerTicks & 1) != 0;
}
} // namespace taz
