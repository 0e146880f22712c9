/*
 * Builds input signals with bad or extreme samples, judges the rendered output against a set of
 * rules and gathers the verdicts in a table that prints as text. makeStimulus puts the signal on
 * the main or side bus, withoutBurst derives the same input with the burst silenced for a
 * reference render, and judge runs the checks on the output. A burstStart of 0 or more means there
 * is a burst, and only then is recovery judged. A failed check adds a letter to codes (N not
 * finite, B beyond the bound, R slow to recover, S silent) and a text to details; the Table
 * methods group and compare cells by those letters.
 */
#include "HostileAudio.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace vantor::conformance::hostile
{
namespace
{
constexpr double kSquareHz = 110.0;

// A float with exponent bits 0 and a mantissa other than 0 is subnormal: magnitudes
// from 1.4e-45 to 1.2e-38, either sign.
float subnormal(std::uint32_t& state)
{
    // Unsigned arithmetic wraps modulo 2^32, so a fixed seed gives the same sequence on each run
    // and a failure can be reproduced.
    state = state * 1664525u + 1013904223u;
    std::uint32_t bits = (state >> 9) | 1u; // 23 mantissa bits, never 0
    bits >>= (state >> 5) % 20;             // small ones as well as large ones
    // The shift can push out the low 1, so 0 is raised to 1 again: 5 shifted right by 3 would
    // otherwise end as plain zero. The sign is the top bit of state, and the exponent bits stay 0.
    bits = std::max(bits, 1u) | (state & 0x80000000u);
    float v;
    // Copying the bytes keeps the bit pattern; reading the integer through a float pointer would
    // break the aliasing rules.
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// Meant for the three burst kinds only: whatever is neither nan nor posInf comes out as minus
// infinity.
float nonFiniteValue(Kind k)
{
    if (k == Kind::nan)
        return std::numeric_limits<float>::quiet_NaN();
    return k == Kind::posInf ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
}

// The hostile signal on its own bus, over the music that bus would carry otherwise.
juce::AudioBuffer<float> hostileBus(const Signal& signal, const juce::AudioBuffer<float>& music, double rate,
                                    int& burstStart, int& burstEnd)
{
    // Samples the signal does not overwrite stay music, so a burst has music before and after it.
    juce::AudioBuffer<float> b(music);
    const int n = b.getNumSamples();
    const int at = (int) std::llround(kBurstAt * rate);
    switch (signal.kind)
    {
        case Kind::nan:
        case Kind::posInf:
        case Kind::negInf:
            // Only the non-finite kinds set the burst range; the others leave the caller's values
            // alone.
            burstStart = at;
            // The end is exclusive. The burst lasts at least 8 samples even at a low rate, but
            // stops at the end of the buffer: with n = 1000, at = 995 and the minimum length it
            // covers 995 to 999.
            burstEnd = std::min(n, at + std::max(8, (int) std::llround(kBurstSeconds * rate)));
            for (int c = 0; c < b.getNumChannels(); ++c)
                for (int i = burstStart; i < burstEnd; ++i)
                    b.setSample(c, i, nonFiniteValue(signal.kind));
            break;
        case Kind::denormals:
        {
            // Music first, so that every state has something to decay from.
            std::uint32_t state = 12345u;
            // The state runs on from one channel to the next, so the channels do not carry the
            // same sequence.
            for (int c = 0; c < b.getNumChannels(); ++c)
                for (int i = at; i < n; ++i)
                    b.setSample(c, i, subnormal(state));
            break;
        }
        case Kind::dc:
            for (int c = 0; c < b.getNumChannels(); ++c)
                juce::FloatVectorOperations::fill(b.getWritePointer(c), 1.0f, n);
            break;
        case Kind::square:
            for (int i = 0; i < n; ++i)
            {
                // The phase is computed from i each time, so no rounding error builds up over a
                // long buffer. At 48000 Hz samples 0 to 218 are +1 and the change to -1 comes at
                // 219, where the phase passes 0.5.
                const float v = std::fmod(kSquareHz * i / rate, 1.0) < 0.5 ? 1.0f : -1.0f;
                for (int c = 0; c < b.getNumChannels(); ++c)
                    b.setSample(c, i, v);
            }
            break;
    }
    return b;
}

// Skips NaN and infinity, so one bad sample cannot hide the level of the rest. Gives 0 for an
// empty buffer or one with no finite sample.
float finitePeak(const juce::AudioBuffer<float>& b)
{
    float p = 0.0f;
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (const float v = std::abs(b.getSample(c, i)); std::isfinite(v))
                p = std::max(p, v);
    return p;
}

// Takes a sample index and a rate in Hz: sample 480 at 48000 reads as 10.00 ms.
juce::String at(int sample, int channel, double rate)
{
    return "sample " + juce::String(sample) + " (" + juce::String(1000.0 * sample / rate, 2) + " ms) ch " +
           juce::String(channel);
}

juce::String valueText(float v)
{
    if (std::isnan(v))
        return "nan";
    if (std::isinf(v))
        return v > 0 ? "+inf" : "-inf";
    return juce::String(v, 5);
}

// Reports all non-finite samples as one finding. The count runs over all channels, so a NaN at the
// same index in two channels counts twice.
void checkFinite(const juce::AudioBuffer<float>& out, const Stimulus& in, double rate, Verdict& v)
{
    int first = std::numeric_limits<int>::max(), firstChannel = 0, last = -1, count = 0;
    float firstValue = 0.0f;
    for (int c = 0; c < out.getNumChannels(); ++c)
        for (int i = 0; i < out.getNumSamples(); ++i)
            if (const float x = out.getSample(c, i); ! std::isfinite(x))
            {
                ++count;
                last = std::max(last, i);
                // Channels are the outer loop, so a later channel can still hold an earlier
                // sample. On a tie the lower channel stays.
                if (i < first)
                {
                    first = i;
                    firstChannel = c;
                    firstValue = x;
                }
            }
    if (count == 0)
        return;
    v.codes << "N";
    juce::String d = "not finite from " + at(first, firstChannel, rate) + " = " + valueText(firstValue) + ", " +
                     juce::String(count) + " samples";
    d << (last == out.getNumSamples() - 1 ? ", to the end" : ", the last at " + juce::String(last));
    // burstEnd is exclusive, so 1 is taken off to print the last sample of the burst.
    if (in.burstStart >= 0)
        d << " (input burst " << in.burstStart << ".." << in.burstEnd - 1 << ")";
    v.details.add(d);
}

// Non-finite samples are left to checkFinite, so an infinity does not also earn a B. The first
// sample beyond the bound and the highest peak are tracked apart and may lie in different
// channels.
void checkBound(const juce::AudioBuffer<float>& out, float bound, double rate, Verdict& v)
{
    int first = -1, firstChannel = 0, peakAt = 0;
    float firstValue = 0.0f, peak = 0.0f;
    for (int c = 0; c < out.getNumChannels(); ++c)
        for (int i = 0; i < out.getNumSamples(); ++i)
            if (const float x = out.getSample(c, i); std::isfinite(x) && std::abs(x) > bound)
            {
                if (first < 0 || i < first)
                {
                    first = i;
                    firstChannel = c;
                    firstValue = x;
                }
                if (std::abs(x) > peak)
                {
                    peak = std::abs(x);
                    peakAt = i;
                }
            }
    if (first < 0)
        return;
    v.codes << "B";
    v.details.add("beyond the bound " + juce::String(bound, 4) + " from " + at(first, firstChannel, rate) + " = " +
                  valueText(firstValue) + ", peak " + valueText(peak) + " at sample " + juce::String(peakAt));
}

// Largest difference over the channels both buffers have. It never returns NaN: a NaN in either
// buffer, or infinity minus infinity, becomes infinity, and std::max then keeps it through the
// remaining channels.
float sampleDifference(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int i)
{
    float d = 0.0f;
    for (int c = 0; c < std::min(a.getNumChannels(), b.getNumChannels()); ++c)
    {
        const float x = std::abs(a.getSample(c, i) - b.getSample(c, i));
        d = std::isfinite(x) ? std::max(d, x) : std::numeric_limits<float>::infinity();
    }
    return d;
}

double rmsOver(const juce::AudioBuffer<float>& b, int start)
{
    double s = 0.0;
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = start; i < b.getNumSamples(); ++i)
            s += (double) b.getSample(c, i) * b.getSample(c, i);
    // The divisor is at least 1, so an empty range gives 0 and not a division by zero. A
    // non-finite sample makes the result non-finite, which checkRecovery tests for.
    return std::sqrt(s / std::max(1, b.getNumChannels() * (b.getNumSamples() - start)));
}

// How long after the burst the output differs from the clean render by more than the
// threshold (infinity when it still does at the end), and by how much it differs then.
void checkRecovery(const juce::AudioBuffer<float>& out, const Stimulus& in, const juce::AudioBuffer<float>& clean,
                   const Rules& rules, double rate, Verdict& v)
{
    // The length comes from out, so clean must be at least as long.
    const int n = out.getNumSamples();
    float cleanPeak = 0.0f;
    for (int c = 0; c < clean.getNumChannels(); ++c)
        cleanPeak = std::max(cleanPeak, clean.getMagnitude(c, in.burstStart, n - in.burstStart));
    // The tolerance follows the level of the clean render from the burst on; the floor keeps it
    // from shrinking to nothing when that render is silent.
    const float threshold = std::max(kNearCleanFloor, kNearClean * cleanPeak);
    // Starting just before burstEnd makes the recovery time 0 when no sample is off. With burstEnd
    // = 1000 and the last sample off at 1047, 48 samples give 1 ms at 48000 Hz. A burst that
    // reaches the end of the buffer leaves no room to recover and counts as infinity.
    int lastOff = in.burstEnd - 1;
    for (int i = in.burstEnd; i < n; ++i)
        if (! (sampleDifference(out, clean, i) <= threshold))
            lastOff = i;
    v.recoveryMs =
        lastOff == n - 1 ? std::numeric_limits<double>::infinity() : 1000.0 * (lastOff + 1 - in.burstEnd) / rate;
    // A recoverWithin of 0 or less means no time limit. The recovery time is stored all the same,
    // and the check for silence below takes the place of R.
    const bool judged = rules.recoverWithin > 0.0;
    if (judged && v.recoveryMs > 1000.0 * rules.recoverWithin)
    {
        // The largest difference once the allowed time is over.
        const int from = std::min(n, in.burstEnd + (int) std::ceil(rules.recoverWithin * rate));
        int worstAt = from;
        float worst = 0.0f;
        for (int i = from; i < n; ++i)
            if (const float d = sampleDifference(out, clean, i); ! (d <= worst))
            {
                worst = d;
                worstAt = i;
                // Nothing can exceed infinity, so the search ends at the first such sample.
                if (std::isinf(d))
                    break;
            }
        v.codes << "R";
        v.details.add("off the clean render by up to " + valueText(worst) + " (at sample " + juce::String(worstAt) +
                      ", " + juce::String(1000.0 * (worstAt - in.burstEnd) / rate, 1) +
                      " ms after the burst; allowed " + juce::String(threshold, 5) + " from " +
                      juce::String(1000.0 * rules.recoverWithin, 0) + " ms on), " +
                      (std::isinf(v.recoveryMs) ? juce::String("still at the end")
                                                : "back after " + juce::String(v.recoveryMs, 2) + " ms"));
    }
    if (! judged)
    {
        // A long tail may differ for seconds; the sound must come back all the same.
        const int from = n - (int) std::llround(kSoundWindow * rate);
        const double level = rmsOver(out, from), expected = rmsOver(clean, from);
        // Silence counts only where the clean render itself is above the floor over the same
        // window. A non-finite level is left out here because checkFinite has already marked it.
        if (std::isfinite(level) && expected > kNearCleanFloor && level < kNearClean * expected)
        {
            v.codes << "S";
            v.details.add("silent after the burst: " + juce::String(juce::Decibels::gainToDecibels(level), 1) +
                          " dB RMS over the last " + juce::String(1000.0 * kSoundWindow, 0) + " ms against " +
                          juce::String(juce::Decibels::gainToDecibels(expected), 1) + " dB clean");
        }
    }
}
} // namespace

// Built on the first call and kept until the program ends, so the reference stays valid for
// callers.
const std::vector<Signal>& signals()
{
    static const std::vector<Signal> all = {
        { Kind::nan, "NaN burst" },       { Kind::posInf, "+Inf burst" }, { Kind::negInf, "-Inf burst" },
        { Kind::denormals, "denormals" }, { Kind::dc, "DC at +1" },       { Kind::square, "square at +-1" },
    };
    return all;
}

// On the main route side stays as Stimulus creates it; on the other route main carries the plain
// music. peak describes the main bus alone, so a burst on the side bus does not raise it.
Stimulus makeStimulus(const Signal& signal, Route route, const juce::AudioBuffer<float>& music, double rate)
{
    Stimulus s;
    auto hostile = hostileBus(signal, music, rate, s.burstStart, s.burstEnd);
    if (route == Route::main)
        s.main = std::move(hostile);
    else
    {
        s.main = music;
        s.side = std::move(hostile);
    }
    // A non-finite sample in may come out as anything up to full scale.
    s.peak = std::max(finitePeak(s.main), s.burstStart >= 0 && route == Route::main ? 1.0f : 0.0f);
    return s;
}

// Only non-finite samples within the burst range become 0, on both buses, so a bus that carried
// music there keeps it. Without a burst the range is empty and the copy is unchanged.
Stimulus withoutBurst(const Stimulus& s)
{
    Stimulus clean = s;
    for (auto* b : { &clean.main, &clean.side })
        for (int c = 0; c < b->getNumChannels(); ++c)
            for (int i = std::max(0, s.burstStart); i < s.burstEnd; ++i)
                b->setSample(c, i, std::isfinite(b->getSample(c, i)) ? b->getSample(c, i) : 0.0f);
    // With the range cleared, judge does no recovery check on a verdict for this stimulus.
    clean.burstStart = clean.burstEnd = -1;
    return clean;
}

// rules.bound must not be 0, as the peak is divided by it: a peak of 0.5 against a bound of 2
// gives 0.25. clean may be null, which skips the recovery check. The order of the calls sets the
// order of the letters in codes.
Verdict judge(const juce::AudioBuffer<float>& out, const Stimulus& in, const juce::AudioBuffer<float>* clean,
              const Rules& rules, double rate)
{
    Verdict v;
    v.peakOfBound = finitePeak(out) / rules.bound;
    checkFinite(out, in, rate, v);
    checkBound(out, rules.bound, rate, v);
    if (in.burstStart >= 0 && clean != nullptr)
        checkRecovery(out, in, *clean, rules, rate, v);
    return v;
}

void Table::add(const juce::String& row, const juce::String& column, const Verdict& v)
{
    // Names go in first, as indexOf would give -1 for a new one. Rows and columns keep the order
    // in which they first appear, and a second verdict for the same cell replaces the first.
    rows.addIfNotAlreadyThere(row);
    columns.addIfNotAlreadyThere(column);
    verdicts[{ rows.indexOf(row), columns.indexOf(column) }] = v;
}

// Counts cells in hidden rows too, so the total can exceed what grid prints.
int Table::failures() const
{
    return (int) std::count_if(verdicts.begin(), verdicts.end(), [](const auto& kv) { return kv.second.failed(); });
}

juce::String Table::grid(bool failingRowsOnly) const
{
    // A cell needs room for three letters at most, as R and S exclude each other. Column names get
    // one more character as a gap.
    int rowWidth = 0, cellWidth = 3;
    for (const auto& r : rows)
        rowWidth = std::max(rowWidth, r.length());
    for (const auto& c : columns)
        cellWidth = std::max(cellWidth, c.length() + 1);
    juce::String s = title + ": " + juce::String(failures()) + " of " + juce::String(cells()) + " cells failed\n";
    juce::String body;
    for (int r = 0; r < rows.size(); ++r)
    {
        juce::String line = "  " + rows[r].paddedRight(' ', rowWidth);
        bool anyFailed = false;
        for (int c = 0; c < columns.size(); ++c)
        {
            const auto it = verdicts.find({ r, c });
            // A blank cell has no verdict; a dot is a cell that passed.
            const juce::String mark = it == verdicts.end() ? "" : it->second.failed() ? it->second.codes : ".";
            anyFailed = anyFailed || (it != verdicts.end() && it->second.failed());
            line << mark.paddedLeft(' ', cellWidth);
        }
        if ((anyFailed || ! failingRowsOnly) && ! hidden.contains(rows[r]))
            body << line << "\n";
    }
    // With no row to show, the headline stands alone without column names.
    if (body.isEmpty())
        return s;
    s << juce::String().paddedRight(' ', rowWidth + 2);
    for (const auto& c : columns)
        s << c.paddedLeft(' ', cellWidth);
    return s + "\n" + body;
}

juce::String Table::failureLines(int maxLines) const
{
    juce::String s;
    int shown = 0, left = 0;
    for (int r = 0; r < rows.size(); ++r)
    {
        if (hidden.contains(rows[r]))
            continue;
        // One line per way the row fails: the first cell that failed so, and the others.
        std::vector<std::pair<const Verdict*, juce::StringArray>> ways;
        for (int c = 0; c < columns.size(); ++c)
        {
            const auto it = verdicts.find({ r, c });
            if (it == verdicts.end() || ! it->second.failed())
                continue;
            // Cells are alike when their letters match, even if their details differ. Marks N, NB
            // and N in columns a, b and c give two lines: one with the details of a and "the same
            // at c", one for b.
            auto way = std::find_if(ways.begin(), ways.end(),
                                    [&](const auto& w) { return w.first->codes == it->second.codes; });
            if (way == ways.end())
                way = ways.insert(ways.end(), { &it->second, {} });
            way->second.add(columns[c]);
        }
        for (auto& [first, where] : ways)
        {
            // Past the limit the loop goes on only to count the lines left out.
            if (shown == maxLines)
            {
                ++left;
                continue;
            }
            ++shown;
            s << "  " << rows[r] << " | " << where[0] << ": " << first->details.joinIntoString("; ");
            where.remove(0);
            if (! where.isEmpty())
                s << " [the same at " << where.joinIntoString(" ") << "]";
            s << "\n";
        }
    }
    if (left > 0)
        s << "  ... and " << left << " more lines\n";
    return s;
}

// Compares the letters alone, not details or recovery times. A cell missing from one row must be
// missing from the other, and an unknown name acts as a row without cells.
bool Table::sameMarks(const juce::String& a, const juce::String& b) const
{
    const int ra = rows.indexOf(a), rb = rows.indexOf(b);
    for (int c = 0; c < columns.size(); ++c)
    {
        const auto va = verdicts.find({ ra, c }), vb = verdicts.find({ rb, c });
        if ((va == verdicts.end()) != (vb == verdicts.end()))
            return false;
        if (va != verdicts.end() && va->second.codes != vb->second.codes)
            return false;
    }
    return true;
}

juce::String Table::codes(const juce::String& row, const juce::String& column) const
{
    const auto it = verdicts.find({ rows.indexOf(row), columns.indexOf(column) });
    // judge never writes a question mark, so a cell without a verdict cannot be taken for one of
    // its marks.
    return it == verdicts.end() ? juce::String("?") : it->second.codes;
}

// Failed cells are left out, since one beyond the bound would hide how close the passing ones
// come. Hidden rows count here as well.
juce::String Table::headroomSummary() const
{
    float most = 0.0f;
    juce::String where;
    for (const auto& [key, v] : verdicts)
        if (! v.failed() && v.peakOfBound > most)
        {
            most = v.peakOfBound;
            where = rows[key.first] + " | " + columns[key.second];
        }
    return title + ": in the cells that passed, the output peaks at " + juce::String(most, 3) + " of the bound (" +
           where + ")\n";
}

juce::String Table::recoverySummary() const
{
    double worst = -1.0;
    juce::String worstCell;
    int bursts = 0, never = 0;
    for (const auto& [key, v] : verdicts)
    {
        // A negative time stands for a cell in which no recovery was measured.
        if (v.recoveryMs < 0.0)
            continue;
        ++bursts;
        // Infinite times are counted apart, or they would always be the slowest. With 5 bursts and
        // 2 of them infinite, the text says 3 back and 2 not back.
        if (std::isinf(v.recoveryMs))
            ++never;
        else if (v.recoveryMs > worst)
        {
            worst = v.recoveryMs;
            worstCell = rows[key.first] + " | " + columns[key.second];
        }
    }
    juce::String s = title + ": recovery after " + juce::String(bursts) + " bursts: ";
    // worst starts at -1, so a slowest time of 0 ms still counts as a recovery.
    if (worst >= 0.0)
        s << (bursts - never) << " back, the slowest after " << juce::String(worst, 2) << " ms (" << worstCell << ")";
    if (never > 0)
        s << (worst >= 0.0 ? "; " : "") << never << " not back by the end of the render";
    return s + "\n";
}
} // namespace vantor::conformance::hostile
