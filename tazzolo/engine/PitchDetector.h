#pragma once
// The tuner's pitch detection. Engine code: no GUI, no allocation once built.
//
// A normalised autocorrelation (the McLeod pitch method's NSDF) over about 170 ms of the
// track. The period is the first of the function's peaks that comes close to the highest
// one, so a tone whose second harmonic is far stronger than its fundamental (a bass or a
// guitar through a bridge pickup) still reads at its fundamental, while its octave below
// never wins. The choice is made on a low-passed copy, where every peak is sharp enough to
// be seen between two samples; the period is then refined over as many periods as the
// window holds, to a small fraction of a cent. A function whose best peak is low (noise,
// chords, silence between notes) gives no reading.
#include <juce_core/juce_core.h>
#include <juce_dsp/juce_dsp.h>

#include <vector>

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

// Fewest new samples worth a new analysis; with fewer the previous reading stands.
inline constexpr int kTunerMinSamples = 1024;
// The longest analysis window, and the window for a sample rate: about 170 ms as a power
// of two, so at least four periods of a low E at every rate up to 96 kHz.
inline constexpr int kTunerMaxWindow = 16384;
int tunerWindowFor(double sampleRate) noexcept;

// Pitches read: D1 (a drop-D bass) up to past C7, with a margin for notes out of tune.
inline constexpr double kTunerLowestHz = 36.0, kTunerHighestHz = 2200.0;

class PitchDetector
{
public:
    PitchDetector();

    // Analyses x[0..n) (at most kTunerMaxWindow samples are used). With fewer than
    // kTunerMinSamples it returns false and leaves the reading alone; otherwise it returns
    // true and the reading is a note or marked invalid (too quiet, not finite, no clear
    // period, or a pitch outside the tuner's range). A rate of 0 or less is taken as 48 kHz.
    bool analyse(const float* x, int n, double sampleRate, PitchReading& reading) noexcept;

private:
    double nsdfAt(int lag) const noexcept; // exact, on the low-passed window
    double refine(int lag, double& height) const noexcept;

    std::vector<double> y, energy;       // low-passed window, and its running energy
    std::vector<float> fftData;          // autocorrelation through the FFT
    std::vector<juce::dsp::FFT> ffts;    // by order
    int n = 0;
};

// The newest samples the tuner has heard, in time order.
class TunerHistory
{
public:
    TunerHistory() : samples((size_t) kTunerMaxWindow, 0.0f) {}

    void clear() noexcept { count = 0; }
    int size() const noexcept { return count; }
    void push(const float* x, int m) noexcept;
    // The newest `m` samples (m <= size()).
    const float* newest(int m) const noexcept { return samples.data() + count - m; }

private:
    std::vector<float> samples;
    int count = 0;
};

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
