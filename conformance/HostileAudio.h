#pragma once
// Hostile audio: bursts of non-finite samples, denormals, DC and square waves at full
// scale; what a product's render of them must be, and a compact table of the renders
// that are not.
#include "ConformanceSupport.h"

#include <map>
#include <string>
#include <vector>

namespace vantor::conformance::hostile
{
enum class Kind
{
    nan,
    posInf,
    negInf,
    denormals,
    dc,
    square
};

struct Signal
{
    Kind kind;
    const char* name;
    bool burst() const { return kind == Kind::nan || kind == Kind::posInf || kind == Kind::negInf; }
};
const std::vector<Signal>& signals();

// Where the hostile signal goes in; the other bus (if any) carries the music.
enum class Route
{
    main,
    side
};

inline constexpr double kSeconds = 0.25;       // every render
inline constexpr double kBurstAt = 0.05;       // a burst starts after this much music
inline constexpr double kBurstSeconds = 0.001; // and lasts this long (8 samples at least)
inline constexpr double kSoundWindow = 0.05;   // the end of a render, where the sound must be back
inline constexpr float kNearClean = 0.01f;     // "back": within -40 dB of the clean render's peak
inline constexpr float kNearCleanFloor = 1.0e-4f;

struct Stimulus
{
    juce::AudioBuffer<float> main, side; // side is empty on the main route
    int burstStart = -1, burstEnd = -1;  // the non-finite samples, [start, end)
    float peak = 0.0f;                   // the input magnitude the product's bound is taken at
};

// `music` is the carrier at this rate, kSeconds long.
Stimulus makeStimulus(const Signal& signal, Route route, const juce::AudioBuffer<float>& music, double rate);
// The same input with the burst silenced: what a render recovers towards.
Stimulus withoutBurst(const Stimulus& s);

struct Rules
{
    float bound = 0.0f;
    double recoverWithin = 0.0; // seconds; 0 asks only for the sound to come back
};

// What one render did wrong. Letters: N not finite, B beyond the bound, R not back near the
// clean render in time, S silent at the end after a burst.
struct Verdict
{
    juce::String codes;
    juce::StringArray details;
    double recoveryMs = -1.0; // after a burst, until the output stays near the clean render's (inf: never)
    float peakOfBound = 0.0f; // the largest finite output magnitude over the bound
    bool failed() const { return codes.isNotEmpty(); }
};

// `clean` is the render of withoutBurst(in), for a burst signal.
Verdict judge(const juce::AudioBuffer<float>& out, const Stimulus& in, const juce::AudioBuffer<float>* clean,
              const Rules& rules, double rate);

// Verdicts by row and column, printed as a grid of letters ('.' passed) and one line per
// failed cell.
class Table
{
public:
    explicit Table(juce::String name) : title(std::move(name)) {}
    void add(const juce::String& row, const juce::String& column, const Verdict& v);

    int cells() const { return (int) verdicts.size(); }
    const juce::StringArray& rowNames() const { return rows; }
    const juce::StringArray& columnNames() const { return columns; }
    int failures() const;
    juce::String grid(bool failingRowsOnly) const;
    // One line per failing row, at most `maxLines`: how its first failed cell failed, and
    // where else it fails.
    juce::String failureLines(int maxLines) const;
    // Rows that failed (or passed) in the same cells; a hidden row is left out of both listings.
    bool sameMarks(const juce::String& a, const juce::String& b) const;
    void hide(const juce::String& row) { hidden.addIfNotAlreadyThere(row); }
    int hiddenRows() const { return hidden.size(); }
    // The codes of one cell ("?" when there is none).
    juce::String codes(const juce::String& row, const juce::String& column) const;
    // The slowest recovery and how many bursts never recovered.
    juce::String recoverySummary() const;
    // How close the output came to the bound, and where.
    juce::String headroomSummary() const;

private:
    juce::String title;
    juce::StringArray rows, columns, hidden;
    std::map<std::pair<int, int>, Verdict> verdicts;
};
} // namespace vantor::conformance::hostile
