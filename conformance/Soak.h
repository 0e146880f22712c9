#pragma once
// Random automation soak: a product's built bundle runs for minutes of audio while every
// automatable parameter jumps to random values (its extremes too) on random blocks, or
// moves along drawn ramps.
//
// How a click is judged: against renders without automation. Six more instances of the
// product hear the same input in step with the one under automation and follow its
// settings, except around each automation event that stands alone (no other event within
// its hold window): there each holds one static setting, taken up early enough that its
// own ramps are over when the comparison starts. The six settings lie on the way from the
// settings before the event to those after it: the settings before; the switches changed
// but the continuous controls as they were (as the automated instance has them the
// moment the event lands, its ramps not yet begun); and the continuous controls a
// quarter, half, three quarters and all of the way, the switches changed. Over the
// event's window (from its first move until its ramps are over, plus 5 ms) widened by
// 50 ms on either side, they give the largest sample-to-sample step and the largest
// magnitude the product's own signal reaches at those settings, with the same input and
// the same history (events while the product's own random sound, such as a noise bed, is
// on are not judged: no two renders of it are alike). In the event's window the
// automated output must not
//  - step further than kStepFactor times that largest step plus kStepFloor; an event with
//    a switch may also jump by the largest difference between the renders with the
//    settings before and after it (a switch changes the sound at once, by design);
//  - swing beyond kPeakFactor times that largest magnitude plus kStepFloor, when the
//    event moved one control (jumping or along a ramp): its path between the settings is
//    then the one the static renders lie on. Several controls moved at once ramp and
//    jump side by side through settings off that path, some louder than any on it, so
//    for those only the step is judged.
// Everything else (output finite, within the product's bound) holds for every sample.
#include "ConformanceSupport.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vantor::conformance
{
inline constexpr float kStepFactor = 2.0f;
inline constexpr float kPeakFactor = 1.5f;
inline constexpr float kStepFloor = 1.0e-3f; // -60 dBFS

struct SoakOptions
{
    double seconds = 600.0;
    double rate = 48000.0;
    int maxBlock = 4096;
    std::uint32_t seed = 1;
    double meanGapSeconds = 0.5; // mean time between automation events
};

// What a soak drives: a factory of unprepared processors of one kind, all with the same
// layout and starting settings, and what is known about the product.
struct SoakTarget
{
    juce::String name;
    std::function<std::unique_ptr<juce::AudioProcessor>()> create;
    float bound = 0.0f;       // largest output magnitude for inputs within +-1
    double rampSeconds = 0.0; // its longest parameter ramp
    // For a processor without automatable parameters: sets its session gain (the trim).
    std::function<void(juce::AudioProcessor&, double db)> setSessionGain;
    double gainMinDb = 0.0, gainMaxDb = 0.0;
    // Controls that turn on a random sound of the product's own (a noise bed), by index
    // among the automatable parameters, with the normalised value that turns it off.
    // Two instances' random sounds differ, so an event is judged only while they are off
    // before and after it; moves of these controls turn them off half the time.
    std::vector<std::pair<int, float>> ownSound;
};

struct SoakEvent
{
    juce::int64 first = 0, last = 0; // the samples where its first and last moves landed
    bool switches = false;           // it moved a switch or a list (or the session gain)
    bool oneControl = true;          // it moved one control only
    std::vector<float> before, after; // every parameter, normalised
    double gainBefore = 0.0, gainAfter = 0.0;
    std::string what;
};

struct JudgedEvent
{
    SoakEvent event;
    float step = 0, peak = 0;                 // the automated output in the event's window
    float refStep = 0, refPeak = 0, jump = 0; // the static renders over the widened window
    bool judged = false, stepClick = false, swell = false;
    float stepAllowed() const;
    float peakAllowed() const; // no limit for an event that moved several controls
    double stepRatio() const { return step / stepAllowed(); }
    double peakRatio() const { return peak / peakAllowed(); }
};

struct SoakReport
{
    juce::String product;
    double rate = 48000.0, audioSeconds = 0.0, wallSeconds = 0.0;
    juce::int64 blocks = 0, moves = 0, extremeMoves = 0;
    int events = 0, judged = 0, switchEvents = 0, clicks = 0, withOwnSound = 0;
    int parameters = 0, fewestMovesOfAParameter = 0;
    juce::StringArray missedExtremes; // parameters that never reached 0 or never 1
    float outputPeak = 0.0f, bound = 0.0f;
    juce::int64 nonFiniteAt = -1, outOfBoundAt = -1;
    JudgedEvent worstStep, worstPeak; // the passing events that came closest to a click
    std::vector<JudgedEvent> clickEvents;

    bool passed() const { return nonFiniteAt < 0 && outOfBoundAt < 0 && clicks == 0; }
    juce::String summary() const;
};

SoakReport soak(const SoakTarget& target, const SoakOptions& options,
                const std::function<void(double audioSecondsDone)>& progress = {});

// The product's built bundle, its side-chain (if any) enabled and fed with kicks.
SoakReport runSoak(const Product& product, const SoakOptions& options,
                   const std::function<void(double audioSecondsDone)>& progress = {});
} // namespace vantor::conformance
