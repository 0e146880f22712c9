/*
 * Holds the expected parameter list as a table and derives from it the step counts and test values
 * that checks on a host can use. A row's position is the parameter's index, so the order of rows
 * is itself part of the expectation. The index also feeds the choice of test value, which means
 * that moving a row changes the values of the rows it shifts. Values are plain, not normalised to
 * 0..1.
 */
#pragma once
// What a host must see of Torvak: its identity and its 43 parameters in creation order.
#include <juce_core/juce_core.h>

#include <vector>

namespace vantor::host::test
{
// Selects how a row is read: the helpers below use the range for Float, the item list for Choice,
// and a fixed two steps for Bool.
enum class Kind
{
    Float,
    Bool,
    Choice
};

// The rows are filled by position, so a field added or moved here must be matched in each row of
// the table.
struct ExpectedParam
{
    const char* id;
    const char* name;
    Kind kind;
    // An interval of 0 means no grid, as in the trim rows.
    float min, max, interval, skew; // Float only; skew 1 is linear
    float defaultValue;             // plain: percent, Hz, factor, 0/1, item index
    const char* textAtMin;          // the plug-in's text for the value at 0 and 1
    const char* textAtMax;
    std::vector<const char*> choices; // Choice only
};

// A skew is ln(0.5) / ln((mid - min) / (max - min)), from JUCE's mapping of a value to its
// proportion raised to the skew. Here (1 - 0.25) / 3.75 = 0.2, and 0.2 to the power 0.43067655 is
// 0.5.
constexpr float kTrimSkew = 0.43067655f;   // 1.0 at the middle of 0.25..4
// By the same formula, (600 - 30) / 7970 is about 0.0715, which this power brings to 0.5. A
// changed range needs a new skew.
constexpr float kCutoffSkew = 0.26277438f; // 600 Hz at the middle of 30..8000

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference.
inline const std::vector<ExpectedParam>& torvakParams()
{
    using K = Kind;
    // Look rows up by id, because names repeat: gtroct and octon are both "Octave". In a Choice
    // row max is the item count minus one, so a new item changes both.
    static const std::vector<ExpectedParam> params = {
        { "dirt", "Dirt", K::Float, 0, 100, 0.1f, 1, 70, "0.0%", "100.0%", {} },
        { "blend", "Blend", K::Float, 0, 100, 0.1f, 1, 35, "0.0%", "100.0%", {} },
        { "mix", "Mix", K::Float, 0, 100, 0.1f, 1, 100, "0.0%", "100.0%", {} },
        { "bassdrv", "Bass Drive", K::Float, 0, 100, 0.1f, 1, 75, "0.0%", "100.0%", {} },
        { "sub", "Sub", K::Float, 0, 100, 0.1f, 1, 60, "0.0%", "100.0%", {} },
        { "bassgrowl", "Bass Growl", K::Float, 0, 100, 0.1f, 1, 30, "0.0%", "100.0%", {} },
        { "bcomp", "Bass Comp", K::Float, 0, 100, 0.1f, 1, 50, "0.0%", "100.0%", {} },
        { "gtrfuzz", "Guitar Fuzz", K::Float, 0, 100, 0.1f, 1, 60, "0.0%", "100.0%", {} },
        { "gtroct", "Octave", K::Float, 0, 100, 0.1f, 1, 50, "0.0%", "100.0%", {} },
        { "bite", "Bite", K::Float, 0, 100, 0.1f, 1, 50, "0.0%", "100.0%", {} },
        { "pump", "Pump", K::Float, 0, 100, 0.1f, 1, 0, "0.0%", "100.0%", {} },
        { "drive", "Drive Trim", K::Float, 0.25f, 4.0f, 0, kTrimSkew, 1.0f, "0.25", "4.00", {} },
        { "comp", "Comp Trim", K::Float, 0.25f, 4.0f, 0, kTrimSkew, 1.0f, "0.25", "4.00", {} },
        { "cross", "Crossover Hz", K::Float, 60, 500, 1, 1, 420, "60 Hz", "500 Hz", {} },
        { "cab", "Cab Trim", K::Float, 0.25f, 4.0f, 0, kTrimSkew, 1.0f, "0.25", "4.00", {} },
        { "body", "Body dB", K::Float, -6, 6, 0.1f, 1, 0, "-6.0 dB", "+6.0 dB", {} },
        { "pres", "Presence dB", K::Float, -6, 6, 0.1f, 1, 0, "-6.0 dB", "+6.0 dB", {} },
        { "scatk", "SC Attack ms", K::Float, 0.5f, 50, 0.1f, 1, 8, "0.5 ms", "50.0 ms", {} },
        { "screl", "SC Release ms", K::Float, 20, 400, 1, 1, 180, "20 ms", "400 ms", {} },
        { "out", "Output dB", K::Float, -12, 12, 0.1f, 1, 0, "-12.0 dB", "+12.0 dB", {} },
        { "scext", "External Sidechain", K::Bool, 0, 1, 1, 1, 0, "Off", "On", {} },
        { "div", "Pump Rate", K::Choice, 0, 3, 1, 1, 2, "1/1", "1/8", { "1/1", "1/2", "1/4", "1/8" } },
        { "monolow", "Mono Low", K::Bool, 0, 1, 1, 1, 1, "Off", "On", {} },
        { "fcutoff", "Filter Cutoff", K::Float, 30, 8000, 1, kCutoffSkew, 1200, "30 Hz", "8000 Hz", {} },
        { "freso", "Filter Reso", K::Float, 0, 100, 0.1f, 1, 20, "0.0%", "100.0%", {} },
        { "fenv", "Filter Env", K::Float, -100, 100, 1, 1, 0, "-100%", "+100%", {} },
        { "fmode", "Filter Mode", K::Choice, 0, 2, 1, 1, 0, "LP", "HP", { "LP", "BP", "HP" } },
        { "filton", "Filter", K::Bool, 0, 1, 1, 1, 0, "Off", "On", {} },
        { "gritdrv", "Grit Drive", K::Float, 0, 100, 0.1f, 1, 0, "0.0%", "100.0%", {} },
        { "gritchar", "Grit Char", K::Float, 0, 100, 0.1f, 1, 50, "0.0%", "100.0%", {} },
        { "gritmix", "Grit Mix", K::Float, 0, 100, 0.1f, 1, 100, "0.0%", "100.0%", {} },
        { "griton", "Grit", K::Bool, 0, 1, 1, 1, 0, "Off", "On", {} },
        { "octsub", "Octave Sub", K::Float, 0, 100, 0.1f, 1, 0, "0.0%", "100.0%", {} },
        { "octup", "Octave Up", K::Float, 0, 100, 0.1f, 1, 0, "0.0%", "100.0%", {} },
        { "octon", "Octave", K::Bool, 0, 1, 1, 1, 0, "Off", "On", {} },
        { "chordep", "Chorus Depth", K::Float, 0, 100, 0.1f, 1, 50, "0.0%", "100.0%", {} },
        { "chorrate", "Chorus Rate", K::Float, 0, 100, 0.1f, 1, 30, "0.0%", "100.0%", {} },
        { "chormix", "Chorus Mix", K::Float, 0, 100, 0.1f, 1, 0, "0.0%", "100.0%", {} },
        { "choron", "Chorus", K::Bool, 0, 1, 1, 1, 0, "Off", "On", {} },
        { "phasrate", "Phaser Rate", K::Float, 0, 100, 0.1f, 1, 30, "0.0%", "100.0%", {} },
        { "phasdep", "Phaser Depth", K::Float, 0, 100, 0.1f, 1, 50, "0.0%", "100.0%", {} },
        { "phasmix", "Phaser Mix", K::Float, 0, 100, 0.1f, 1, 0, "0.0%", "100.0%", {} },
        { "phason", "Phaser", K::Bool, 0, 1, 1, 1, 0, "Off", "On", {} },
    };
    return params;
}

// Returns 0 for a Float even when it has an interval: fmode gives 3, scext 2 and dirt 0.
inline int stepCount(const ExpectedParam& p)
{
    return p.kind == Kind::Bool ? 2 : p.kind == Kind::Choice ? (int) p.choices.size() : 0;
}

// A plain value off the default for each parameter, on its grid, different from one
// parameter to the next: what a state round trip must carry.
inline float nonDefaultValue(const ExpectedParam& p, int index)
{
    if (p.kind != Kind::Float)
    {
        const int n = stepCount(p);
        // The offset added to the default runs from 1 to n - 1, so the wrap cannot land on the
        // default again. A Bool simply flips; div (index 21, default 2, n = 4) gives (2 + 1 + 0) %
        // 4 = 3. A Choice needs at least two items, since n - 1 is a divisor.
        return (float) (((int) p.defaultValue + 1 + index % (n - 1)) % n);
    }
    // As 7 and 11 share no factor, eleven rows in succession get different fractions, from 0.17 to
    // 0.78 and so clear of both ends. Index 0 gives 0.17, index 1 gives 0.597.
    const float frac = 0.17f + 0.61f * (float) ((index * 7) % 11) / 10.0f;
    float v = p.min + frac * (p.max - p.min);
    // The grid is counted from min, not from zero, and an interval of 0 must skip the division.
    // For cross (index 13) the fraction 0.353 gives 215.32, rounded to 215.
    if (p.interval > 0)
        v = p.min + p.interval * std::round((v - p.min) / p.interval);
    // The tolerance absorbs float rounding yet stays well below the finest interval, 0.1. A value
    // that meets the default moves halfway to min: 17 in a range from 0 would become 8.5.
    if (std::abs(v - p.defaultValue) < 1.0e-3f)
        v = p.min + 0.5f * (v - p.min);
    return v;
}
} // namespace vantor::host::test
