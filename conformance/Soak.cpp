/*
 * Plays a long run of random automation into one processor and checks that its output stays
 * finite, within the bound and free of clicks and swells. The whole run is drawn in advance as
 * blocks, moves and events. Then one automated instance and six static renders take the same
 * blocks side by side, and the largest step and magnitude go into small time bins. After the run,
 * each event that stands alone is judged: the automated output around it against what the static
 * renders did with settings fixed between its start and its end. A product is first turned into a
 * target, which supplies the instances, the bound, the ramp time and the controls that need
 * special care.
 */
#include "Soak.h"

#include "Chain.h"
#include "PluginInfo.h"
#include "StateIO.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace vantor::conformance
{
namespace
{
constexpr double kSettleMargin = 0.005; // after the ramps, before the new sound counts as settled
constexpr double kWiden = 0.05;         // the static renders are compared this far either side
constexpr double kShadowSettle = 0.05;  // extra time a static render takes its setting early
// A bin is 1 ms at 48 kHz and shorter at higher rates. Windows are read in whole bins, so their
// edges round outwards by up to 47 samples.
constexpr int kBin = 48;                // samples per bin of the record
// The static renders' settings on the way from before an event to after it: how far the
// continuous controls have gone, and whether the switches (and the session gain) have
// changed yet.
struct Point
{
    // 0 is the value before the event and 1 the value after it; used for the controls that are not
    // switches.
    double a;
    // Also picks which of the event's two session gains the render takes.
    bool switched;
};
// The order matters: the first point is the whole setting before the event and the last the whole
// setting after it, and soak() takes the difference of those two renders as the jump a switch may
// make. The second point covers switches that have changed while the continuous controls have yet
// to move.
constexpr std::array<Point, 6> kPoints { { { 0.0, false }, { 0.0, true }, { 0.25, true }, { 0.5, true },
                                           { 0.75, true }, { 1.0, true } } };

// Twenty seconds of input a session might hold: a loud phrase, silence (tails, and the
// denormal range), the phrase very quietly, and the phrase at full scale. Tonal only:
// a click must stand out from the product's own sound, not from noise in the input.
juce::AudioBuffer<float> inputCycle(double rate)
{
    const auto part = [&](double seconds, float peak) { return music(rate, seconds, 2, peak, false); };
    // The empty buffer stands for the silence; its zero channels are what the loops below test
    // for. The parts are 12 + 2 + 4 + 2 seconds long.
    const juce::AudioBuffer<float> parts[] = { part(12.0, 0.8f), {}, part(4.0, 0.03f), part(2.0, 1.0f) };
    const int silence = (int) std::llround(2.0 * rate);
    int length = 0;
    for (const auto& p : parts)
        length += p.getNumChannels() > 0 ? p.getNumSamples() : silence;
    juce::AudioBuffer<float> b(2, length);
    // The silent part is skipped rather than written, and a new buffer's samples are not
    // initialised.
    b.clear();
    int at = 0;
    for (const auto& p : parts)
    {
        if (p.getNumChannels() == 0)
        {
            at += silence;
            continue;
        }
        for (int c = 0; c < 2; ++c)
            b.copyFrom(c, at, p, c, 0, p.getNumSamples());
        at += p.getNumSamples();
    }
    return b;
}

// A kick on every beat at 120 bpm, for a side-chain input.
juce::AudioBuffer<float> kicks(int samples, double rate)
{
    juce::AudioBuffer<float> b(2, samples);
    // Half a second a beat, the tempo of the transport the voices play to.
    const int beat = (int) (rate * 0.5);
    for (int i = 0; i < samples; ++i)
    {
        const double t = (double) (i % beat) / rate;
        // The phase is zero at the start of a beat, so a kick begins without a step of its own.
        // The pitch falls from 110 Hz (50 + 2 * 30) towards 50 Hz, and by the end of the beat the
        // level is down to about 0.01 (0.9 * exp(-4.5)).
        const auto v = (float) (0.9 * std::exp(-t * 9.0)
                                * std::sin(6.283185307179586 * (50.0 * t + 2.0 * (1.0 - std::exp(-t * 30.0)))));
        b.setSample(0, i, v);
        b.setSample(1, i, v);
    }
    return b;
}

// Copies the cyclic input from `pos` into `in` (n samples).
void fillFromCycle(juce::AudioBuffer<float>& in, const juce::AudioBuffer<float>& cycle, juce::int64 pos, int n)
{
    const int len = cycle.getNumSamples();
    for (int c = 0; c < in.getNumChannels(); ++c)
    {
        // Where `in` has more channels than the cycle, the cycle's last channel is repeated.
        const int src = std::min(c, cycle.getNumChannels() - 1);
        for (int done = 0; done < n;)
        {
            // A block may run over the end of the cycle. With len 960000, position 959900 and n
            // 256, the first pass copies 100 samples from 959900 and the second 156 from 0.
            const int from = (int) ((pos + done) % len);
            const int k = std::min(n - done, len - from);
            in.copyFrom(c, done, cycle, src, from, k);
            done += k;
        }
    }
}

// The order of this list is what a move's index, the plan's settings and the own-sound entries
// refer to, so every instance has to yield the same list. The pointers belong to the processor and
// are good only while it lives.
std::vector<juce::AudioProcessorParameter*> automatable(juce::AudioProcessor& p)
{
    std::vector<juce::AudioProcessorParameter*> out;
    for (auto* param : p.getParameters())
        if (param != p.getBypassParameter() && param->isAutomatable())
            out.push_back(param);
    return out;
}

// Switches take their old or new value in the static renders, never one in between, and an event
// that moves one is allowed the jump between its two settings.
bool isSwitch(const juce::AudioProcessorParameter& p) { return p.isDiscrete() || p.isBoolean(); }

constexpr int kGain = -1; // a move of the session gain instead of a parameter

struct Move
{
    int param;
    float value; // normalised, or dB for the session gain
};

// The moves are applied in order before the block is rendered, so they take effect from sample
// `pos` on.
struct PlannedBlock
{
    juce::int64 pos = 0;
    int n = 0;
    std::vector<Move> moves;
};

// Blocks and events are both in time order; soak() walks through them once and relies on it.
struct Plan
{
    std::vector<PlannedBlock> blocks;
    std::vector<SoakEvent> events;
    juce::int64 moves = 0, extremes = 0;
    // Per parameter: how often it moved, and whether it reached 0 and 1.
    std::vector<int> movesOf;
    std::vector<bool> reachedLow, reachedHigh;
};

// Mostly large blocks, some middling ones, and now and then tiny ones.
int blockSize(juce::Random& rng, int maxBlock)
{
    // One block in ten has 1..32 samples, three in ten 33..512 and the rest 513..maxBlock. With a
    // small maximum the larger classes collapse onto it: for 256, the last line draws 513 and
    // returns 256.
    const int r = rng.nextInt(10);
    if (r == 0)
        return 1 + rng.nextInt(std::min(32, maxBlock));
    if (r <= 3)
        return std::min(maxBlock, 33 + rng.nextInt(480));
    return std::min(maxBlock, 513 + rng.nextInt(std::max(1, maxBlock - 512)));
}

// Draws the whole run in advance, so that the static renders can take an event's
// settings before it lands.
Plan makePlan(const std::vector<juce::AudioProcessorParameter*>& params, bool sessionGain, const SoakTarget& target,
              const SoakOptions& options, juce::int64 total, juce::int64 lead)
{
    Plan plan;
    // The same seed, target and options draw the same run again, so a click found once can be
    // repeated.
    juce::Random rng((juce::int64) options.seed * 7919 + 17);
    // The settings as planned so far. They start from the instance's real values, so that an
    // event's `before` matches what the processor holds.
    std::vector<float> current;
    for (auto* p : params)
        current.push_back(p->getValue());
    plan.movesOf.assign(params.size(), 0);
    plan.reachedLow.assign(params.size(), false);
    plan.reachedHigh.assign(params.size(), false);
    double gainDb = 0.0;

    // Exponentially distributed waits with the given mean. The lower limit on u keeps the
    // logarithm finite, which caps a wait at about 13.8 means, and the added sample keeps it above
    // zero.
    const auto gap = [&] {
        const double u = std::max(1.0e-6, (double) rng.nextFloat());
        return (juce::int64) (-std::log(u) * options.meanGapSeconds * options.rate) + 1;
    };
    // Three draws in ten land exactly on an end of the range, which a uniform draw would hardly
    // ever do. The count is of draws, so a ramp towards an end adds one however many steps it
    // takes.
    const auto randomValue = [&] {
        if (rng.nextInt(10) < 3)
        {
            ++plan.extremes;
            return rng.nextBool() ? 1.0f : 0.0f;
        }
        return rng.nextFloat();
    };
    // A control that turns on the product's own random sound goes to its off value in at least
    // half of its draws. Events with that sound on are not judged, so without this few would be
    // left.
    const auto valueFor = [&](int index) {
        for (const auto& [i, off] : target.ownSound)
            if (i == index && rng.nextBool())
                return off;
        return randomValue();
    };

    // A ramp is automation drawn as a line: one control moved step by step, block after
    // block, from where it was to a random target.
    struct Ramp
    {
        int param = kGain;
        double from = 0, to = 0;
        // A ramp is under way while done < steps; 0 and 0 mean there is none.
        int steps = 0, done = 0;
    } ramp;

    // The lead in front of the first event leaves room for the static renders to take its settings
    // after the run has begun.
    juce::int64 pos = 0, nextEvent = lead + gap();
    while (pos < total)
    {
        const bool ramping = ramp.done < ramp.steps;
        PlannedBlock block;
        block.pos = pos;
        // During a ramp each block carries one step, 64 to 512 samples after the last one.
        block.n = ramping ? 64 + rng.nextInt(449) : blockSize(rng, options.maxBlock);
        if (! ramping && pos < nextEvent)
        {
            // Blocks break where the static renders take their settings, and where the
            // event lands.
            const auto cut = pos < nextEvent - lead ? nextEvent - lead : nextEvent;
            // With pos 1000, an event due at 1800 and a lead of 500, a long block first stops at
            // 1300, where the hold begins, and a later one at 1800.
            if (pos + block.n > cut)
                block.n = (int) (cut - pos);
        }
        block.n = (int) std::min<juce::int64>(block.n, total - pos);

        if (ramping || pos >= nextEvent)
        {
            if (! ramping)
            {
                // Only the first step of a ramp opens an event; the later steps extend it through
                // `last` and `after`.
                plan.events.push_back({});
                plan.events.back().first = pos;
                // Has to be taken before the first move below changes `current`.
                plan.events.back().before = current;
                plan.events.back().gainBefore = gainDb;
            }
            auto& e = plan.events.back();
            e.last = pos;
            // All moves go through here, so that the block's list, the counts and the planned
            // settings stay in step.
            const auto move = [&](int index, float v) {
                block.moves.push_back({ index, v });
                ++plan.moves;
                if (index == kGain)
                {
                    gainDb = v;
                    e.switches = true; // the trim takes effect at once, by design
                }
                else
                {
                    const auto i = (size_t) index;
                    current[i] = v;
                    e.switches = e.switches || isSwitch(*params[i]);
                    ++plan.movesOf[i];
                    plan.reachedLow[i] = plan.reachedLow[i] || v <= 0.0f;
                    plan.reachedHigh[i] = plan.reachedHigh[i] || v >= 1.0f;
                }
            };
            const auto rampStep = [&] {
                ++ramp.done;
                // Worked out from the start value each time, so rounding does not add up and the
                // last step lands on the target: from 0.2 to 0.8 in 3 steps gives 0.4, 0.6 and
                // 0.8.
                move(ramp.param, (float) (ramp.from + (ramp.to - ramp.from) * ramp.done / ramp.steps));
            };

            if (ramping)
                rampStep();
            else
            {
                // For parameters, 12 events in 100 are ramps, 10 move everything, 23 make two to
                // five moves and 55 move one control. For the session gain, 15 in 100 are ramps
                // and the others single changes.
                const int kind = rng.nextInt(100);
                juce::String what;
                if (sessionGain)
                {
                    // Mostly within the slider's range; now and then far below it (a mute).
                    const float r = randomValue();
                    const double db = rng.nextInt(20) == 0 ? -120.0
                                                           : target.gainMinDb + r * (target.gainMaxDb - target.gainMinDb);
                    if (kind < 15)
                    {
                        ramp = { kGain, gainDb, db, 2 + rng.nextInt(12), 0 };
                        what << "ramp of the session gain from " << juce::String(gainDb, 1) << " to "
                             << juce::String(db, 1) << " dB";
                        rampStep();
                    }
                    else
                    {
                        what << "session gain " << juce::String(gainDb, 1) << " to " << juce::String(db, 1) << " dB";
                        move(kGain, (float) db);
                    }
                }
                else if (kind < 12)
                {
                    // A ramp goes to a continuous control if there is one; a product with nothing
                    // but switches has one of those stepped instead.
                    std::vector<int> continuous;
                    for (size_t i = 0; i < params.size(); ++i)
                        if (! isSwitch(*params[i]))
                            continuous.push_back((int) i);
                    const int index = continuous.empty() ? rng.nextInt((int) params.size())
                                                         : continuous[(size_t) rng.nextInt((int) continuous.size())];
                    auto* p = params[(size_t) index];
                    ramp = { index, current[(size_t) index], valueFor(index), 2 + rng.nextInt(24), 0 };
                    what << "ramp of " << p->getName(32) << " from " << p->getText((float) ramp.from, 32) << " to "
                         << p->getText((float) ramp.to, 32);
                    rampStep();
                }
                else if (kind < 22)
                {
                    // With several controls moved at once the peak has no limit and only the step
                    // is judged.
                    e.oneControl = false;
                    juce::StringArray switched;
                    for (size_t i = 0; i < params.size(); ++i)
                    {
                        auto* p = params[i];
                        const auto old = p->getText(current[i], 32);
                        move((int) i, valueFor((int) i));
                        if (isSwitch(*p) && p->getText(current[i], 32) != old)
                            switched.add(p->getName(32) + " " + old + " to " + p->getText(current[i], 32));
                    }
                    what << "every parameter (switches: " << (switched.isEmpty() ? "none" : switched.joinIntoString(", "))
                         << ")";
                }
                else
                {
                    const int count = kind < 45 ? 2 + rng.nextInt(4) : 1;
                    e.oneControl = count == 1;
                    for (int k = 0; k < count; ++k)
                    {
                        // The same control may be drawn twice in one event; the later move wins,
                        // as they are applied in order.
                        const int index = rng.nextInt((int) params.size());
                        auto* p = params[(size_t) index];
                        const auto old = p->getText(current[(size_t) index], 32);
                        const float v = valueFor(index);
                        move(index, v);
                        what << (k > 0 ? ", " : "") << p->getName(32) << " " << old << " to " << p->getText(v, 32);
                    }
                }
                e.what = what.toStdString();
            }
            // Renewed at each step of a ramp, so in the end it holds the setting the ramp arrived
            // at.
            e.after = current;
            e.gainAfter = gainDb;
            // The next hold window opens one gap after this block. If that gap is shorter than
            // settle + widen less the block's length, the two windows overlap and neither event is
            // judged.
            if (ramp.done >= ramp.steps)
                nextEvent = pos + block.n + lead + gap();
        }
        pos += block.n;
        plan.blocks.push_back(std::move(block));
    }
    return plan;
}

// A processor in step with the others, with its own record of the last sample.
struct Voice
{
    std::unique_ptr<juce::AudioProcessor> processor;
    std::vector<juce::AudioProcessorParameter*> params;
    std::vector<float> values;
    // Zero like the plan's own starting gain, so an instance is taken to begin at 0 dB.
    double gainDb = 0.0;
    // Built on the processor and declared after it, so it is destroyed first.
    std::unique_ptr<Runner> runner;
    juce::AudioBuffer<float> out;
    std::vector<float> last;

    // Sends only what differs from the last values set. An unchanged control gets no notification,
    // and the session gain, which may mean restoring a whole state, is left alone unless it moves.
    void set(const std::vector<float>& target, double db, const SoakTarget& t)
    {
        for (size_t i = 0; i < params.size(); ++i)
            if (values[i] != target[i])
            {
                params[i]->setValueNotifyingHost(target[i]);
                values[i] = target[i];
            }
        if (t.setSessionGain && db != gainDb)
        {
            t.setSessionGain(*processor, db);
            gainDb = db;
        }
    }

    // The largest step and magnitude of sample i over the channels (non-finite skipped).
    std::pair<float, float> stepAndPeak(int i, bool& finite)
    {
        // To be called once per sample and in order, since it moves `last` on. A non-finite sample
        // leaves `last` as it was, so the next finite one is measured from the last finite one.
        // `finite` is only ever cleared here; the caller sets it.
        float step = 0.0f, mag = 0.0f;
        for (int c = 0; c < out.getNumChannels(); ++c)
        {
            const float v = out.getSample(c, i);
            if (! std::isfinite(v))
            {
                finite = false;
                continue;
            }
            step = std::max(step, std::abs(v - last[(size_t) c]));
            mag = std::max(mag, std::abs(v));
            last[(size_t) c] = v;
        }
        return { step, mag };
    }
};
} // namespace

// The reference step is how steep the product's own sound gets under fixed settings. In silence it
// is zero and the floor alone, plus the jump if a switch moved, is what is allowed.
float JudgedEvent::stepAllowed() const { return kStepFactor * refStep + (event.switches ? jump : 0.0f) + kStepFloor; }
float JudgedEvent::peakAllowed() const
{
    // No magnitude exceeds infinity, so an event with several controls cannot count as a swell.
    return event.oneControl ? kPeakFactor * refPeak + kStepFloor : std::numeric_limits<float>::infinity();
}

juce::String SoakReport::summary() const
{
    juce::String s;
    s << product << ": " << juce::String(audioSeconds / 60.0, 2) << " min of audio at " << rate / 1000.0 << " kHz in "
      << juce::String(wallSeconds, 1) << " s, " << blocks << " blocks, " << parameters << " automatable parameters, "
      << moves << " moves (" << extremeMoves << " to an extreme) in " << events << " events (" << switchEvents
      << " with a switch, " << withOwnSound << " with its own random sound on), " << judged
      << " judged against static renders\n";
    if (parameters > 0)
        s << "  every parameter moved at least " << fewestMovesOfAParameter << " times; "
          << (missedExtremes.isEmpty() ? juce::String("each reached both ends of its range")
                                       : "not at both ends: " + missedExtremes.joinIntoString(", "))
          << "\n";
    s << "  output peak " << juce::String(outputPeak, 4) << " (bound " << juce::String(bound, 4) << "), "
      << (nonFiniteAt < 0 ? juce::String("all finite") : "NOT FINITE at sample " + juce::String(nonFiniteAt))
      << (outOfBoundAt < 0 ? juce::String() : ", OUT OF BOUND at sample " + juce::String(outOfBoundAt)) << "\n";
    // Serves passed and failed events alike.
    const auto line = [&](const char* label, const JudgedEvent& j) {
        s << "  " << label << ": at " << juce::String((double) j.event.first / rate, 3) << " s, step "
          << juce::String(j.step, 5) << " (allowed " << juce::String(j.stepAllowed(), 5) << "), peak "
          << juce::String(j.peak, 4)
          << (j.event.oneControl ? " (allowed " + juce::String(j.peakAllowed(), 4) + ")" : juce::String(" (not judged)"))
          << ": " << j.event.what << "\n";
    };
    // How close the events that passed came to the limits.
    if (worstStep.judged)
        line("closest step", worstStep);
    if (worstPeak.judged)
        line("closest peak", worstPeak);
    s << "  clicks: " << clicks << "\n";
    for (size_t i = 0; i < clickEvents.size(); ++i)
        line(clickEvents[i].swell ? "SWELL" : "CLICK", clickEvents[i]);
    return s;
}

// `progress` may be empty; otherwise it gets the seconds of audio done, about every ten. With
// nothing to move, the report comes back with no events and no audio rendered.
SoakReport soak(const SoakTarget& target, const SoakOptions& options, const std::function<void(double)>& progress)
{
    SoakReport report;
    report.product = target.name;
    report.rate = options.rate;
    report.bound = target.bound;
    const double started = juce::Time::getMillisecondCounterHiRes();

    // voices[0] is under automation; the others are the static renders, kPoints in order.
    std::vector<Voice> voices(1 + kPoints.size());
    for (auto& v : voices)
    {
        // The instances have to be alike: settings are passed between them by index, and any
        // difference in their sound is read as an effect of the automation.
        v.processor = target.create();
        v.params = automatable(*v.processor);
        for (auto* p : v.params)
            v.values.push_back(p->getValue());
    }
    const auto& params = voices[0].params;
    report.parameters = (int) params.size();
    // The session gain is moved only where there are no automatable parameters, so a plan holds
    // moves of one sort or the other.
    const bool sessionGain = params.empty() && target.setSessionGain;
    if (params.empty() && ! sessionGain)
        return report;

    const auto total = (juce::int64) std::llround(options.seconds * options.rate);
    const auto settle = (juce::int64) std::ceil((target.rampSeconds + kSettleMargin) * options.rate);
    const auto widen = (juce::int64) (kWiden * options.rate);
    // The static renders change settings this early so that their own ramps are over, with time to
    // spare, when the comparison window opens at `widen` before the event. With a 20 ms ramp at 48
    // kHz that is about 2400 + 1200 + 2400 = 6000 samples.
    const auto lead = widen + settle + (juce::int64) (kShadowSettle * options.rate);
    const auto plan = makePlan(params, sessionGain, target, options, total, lead);
    report.moves = plan.moves;
    if (! params.empty())
    {
        report.fewestMovesOfAParameter = *std::min_element(plan.movesOf.begin(), plan.movesOf.end());
        for (size_t i = 0; i < params.size(); ++i)
            if (! plan.reachedLow[i] || ! plan.reachedHigh[i])
                report.missedExtremes.add(params[i]->getName(32));
    }
    report.extremeMoves = plan.extremes;
    report.events = (int) plan.events.size();

    // The events that stand alone: no other event reaches into their hold window.
    const auto holdFrom = [&](const SoakEvent& e) { return e.first - lead; };
    // The same sample at which the judged reference window ends, so the static renders keep their
    // settings for as long as they are measured.
    const auto holdTo = [&](const SoakEvent& e) { return e.last + settle + widen; };
    std::vector<size_t> alone;
    for (size_t i = 0; i < plan.events.size(); ++i)
    {
        const auto& e = plan.events[i];
        report.switchEvents += e.switches ? 1 : 0;
        // Own random sound differs from instance to instance, so an event that has it on before or
        // after cannot be compared with the static renders.
        const bool ownSound = std::any_of(target.ownSound.begin(), target.ownSound.end(), [&](const auto& o) {
            return e.before[(size_t) o.first] != o.second || e.after[(size_t) o.first] != o.second;
        });
        report.withOwnSound += ownSound ? 1 : 0;
        // The window must lie within the run and clear of both neighbours. Its end is exclusive,
        // so windows that just touch are allowed.
        if (! ownSound && holdFrom(e) >= 0 && holdTo(e) <= total && (i == 0 || holdTo(plan.events[i - 1]) <= holdFrom(e))
            && (i + 1 == plan.events.size() || holdTo(e) <= holdFrom(plan.events[i + 1])))
            alone.push_back(i);
    }
    // A continuous control going from 0.2 to 0.6 stands at 0.3 for a = 0.25; a switch has its old
    // or its new value.
    const auto settingAt = [&](const SoakEvent& e, Point at) {
        std::vector<float> v(e.before.size());
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = isSwitch(*params[i]) ? (at.switched ? e.after[i] : e.before[i])
                                        : (float) (e.before[i] + (e.after[i] - e.before[i]) * at.a);
        return v;
    };

    // A playing transport, as in a session: anything that follows the host's beat grid is
    // locked to it in every instance alike.
    host::SteadyTransport transport(120.0);
    transport.setSampleRate(options.rate);
    for (auto& v : voices)
    {
        v.processor->setPlayHead(&transport);
        prepare(*v.processor, options.rate, options.maxBlock);
        v.runner = std::make_unique<Runner>(*v.processor, options.maxBlock);
        v.out.setSize(v.processor->getTotalNumOutputChannels(), options.maxBlock);
        v.last.assign((size_t) v.out.getNumChannels(), 0.0f);
    }
    const auto cycleMain = inputCycle(options.rate);
    const auto cycleSide = kicks(cycleMain.getNumSamples(), options.rate);
    const auto cycle = busInput(*voices[0].processor, cycleMain, &cycleSide);
    juce::AudioBuffer<float> in(std::max(1, cycle.getNumChannels()), options.maxBlock);

    // One bin for the last, partly filled stretch and one to spare.
    const size_t bins = (size_t) (total / kBin + 2);
    std::vector<float> step(bins, 0.0f), peak(bins, 0.0f), refStep(bins, 0.0f), refPeak(bins, 0.0f), jump(bins, 0.0f);
    std::vector<float> mainValues = voices[0].values;
    double mainGain = 0.0;
    // Only moves forward: the windows in `alone` are in time order and do not overlap.
    size_t holdIndex = 0;
    double nextProgress = 10.0;
    for (const auto& block : plan.blocks)
    {
        for (const auto& m : block.moves)
        {
            if (m.param == kGain)
            {
                target.setSessionGain(*voices[0].processor, m.value);
                mainGain = m.value;
            }
            else
            {
                params[(size_t) m.param]->setValueNotifyingHost(m.value);
                mainValues[(size_t) m.param] = m.value;
            }
        }
        // The automated voice is changed directly and not through set(), so its record is brought
        // up to date here.
        voices[0].values = mainValues;
        voices[0].gainDb = mainGain;

        // The static renders follow the automated settings, except while they hold one.
        while (holdIndex < alone.size() && holdTo(plan.events[alone[holdIndex]]) <= block.pos)
            ++holdIndex;
        const SoakEvent* held = nullptr;
        if (holdIndex < alone.size() && holdFrom(plan.events[alone[holdIndex]]) <= block.pos)
            held = &plan.events[alone[holdIndex]];
        // Between holds the static renders follow the automation, so their tails and inner state
        // have the same past as the automated voice when the next hold begins.
        for (size_t k = 0; k < kPoints.size(); ++k)
        {
            if (held != nullptr)
                voices[k + 1].set(settingAt(*held, kPoints[k]), kPoints[k].switched ? held->gainAfter : held->gainBefore,
                                  target);
            else
                voices[k + 1].set(mainValues, mainGain, target);
        }

        fillFromCycle(in, cycle, block.pos, block.n);
        transport.setTime(block.pos);
        for (auto& v : voices)
            v.runner->block(in, v.out, 0, block.n);
        ++report.blocks;

        for (int i = 0; i < block.n; ++i)
        {
            const auto at = block.pos + i;
            const auto b = (size_t) (at / kBin);
            bool finite = true;
            const auto [s, m] = voices[0].stepAndPeak(i, finite);
            if (! finite && report.nonFiniteAt < 0)
                report.nonFiniteAt = at;
            // m covers the finite samples only; the others are reported through nonFiniteAt.
            if (m > report.bound && report.outOfBoundAt < 0)
                report.outOfBoundAt = at;
            report.outputPeak = std::max(report.outputPeak, m);
            step[b] = std::max(step[b], s);
            peak[b] = std::max(peak[b], m);
            // Outside a hold the static renders are just copies of the automated voice, and their
            // bins stay at zero.
            if (held == nullptr)
                continue;
            for (size_t k = 1; k < voices.size(); ++k)
            {
                bool ignored = true;
                const auto [rs, rm] = voices[k].stepAndPeak(i, ignored);
                refStep[b] = std::max(refStep[b], rs);
                refPeak[b] = std::max(refPeak[b], rm);
            }
            // How far apart the outputs before and after the event are at the same instant, which
            // is the step an immediate switch would make there.
            for (int c = 0; c < voices[1].out.getNumChannels(); ++c)
                jump[b] = std::max(jump[b], std::abs(voices.back().out.getSample(c, i) - voices[1].out.getSample(c, i)));
        }
        // stepAndPeak() was not called for these voices in this block. Without the block's last
        // sample in `last`, the first held sample would be measured from a stale one, and the
        // false step would raise what is allowed.
        if (held == nullptr)
            for (size_t k = 1; k < voices.size(); ++k)
                for (int c = 0; c < voices[k].out.getNumChannels(); ++c)
                    voices[k].last[(size_t) c] = voices[k].out.getSample(c, block.n - 1);

        // The host's message thread runs between callbacks: timers tick, async updates land.
        if (report.blocks % 64 == 0)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
        if (progress && (double) (block.pos + block.n) / options.rate >= nextProgress)
        {
            progress((double) (block.pos + block.n) / options.rate);
            nextProgress += 10.0;
        }
    }
    for (auto& v : voices)
    {
        v.processor->releaseResources();
        // The transport is declared after the voices and so is destroyed before them; no processor
        // may be left pointing at it.
        v.processor->setPlayHead(nullptr);
    }
    report.audioSeconds = (double) total / options.rate;

    // `to` is exclusive, and whole bins are read: 100 to 200 takes bins 2 to 4, samples 96 to 239.
    // A window that starts before the run is cut at 0.
    const auto binMax = [&](const std::vector<float>& v, juce::int64 from, juce::int64 to) {
        float x = 0.0f;
        for (auto b = std::max<juce::int64>(0, from) / kBin; b <= (to - 1) / kBin && b < (juce::int64) v.size(); ++b)
            x = std::max(x, v[(size_t) b]);
        return x;
    };
    for (const auto i : alone)
    {
        const auto& e = plan.events[i];
        JudgedEvent j;
        j.event = e;
        j.judged = true;
        // Counted from the last move, so a ramp is watched from its first step until its last one
        // has settled.
        const auto end = e.last + settle;
        j.step = binMax(step, e.first, end);
        j.peak = binMax(peak, e.first, end);
        // Wider than the window judged, since the loudest or steepest moment of the product's own
        // sound may fall just outside it.
        j.refStep = binMax(refStep, e.first - widen, end + widen);
        j.refPeak = binMax(refPeak, e.first - widen, end + widen);
        j.jump = binMax(jump, e.first - widen, end + widen);
        // stepAllowed() and peakAllowed() read the reference values, so those must be filled in
        // first.
        j.stepClick = j.step > j.stepAllowed();
        j.swell = j.peak > j.peakAllowed();
        ++report.judged;
        // Failed events are listed in full and kept out of the closest ones, which show how near
        // the passing events came.
        if (j.stepClick || j.swell)
        {
            ++report.clicks;
            report.clickEvents.push_back(j);
            continue;
        }
        if (! report.worstStep.judged || j.stepRatio() > report.worstStep.stepRatio())
            report.worstStep = j;
        if (! report.worstPeak.judged || j.peakRatio() > report.worstPeak.peakRatio())
            report.worstPeak = j;
    }
    report.wallSeconds = (juce::Time::getMillisecondCounterHiRes() - started) * 0.001;
    return report;
}

SoakReport runSoak(const Product& product, const SoakOptions& options, const std::function<void(double)>& progress)
{
    SoakTarget target;
    target.name = product.name;
    // Called once for each of the seven voices. It refers to `product`, which has to outlive the
    // target.
    target.create = [&product]() -> std::unique_ptr<juce::AudioProcessor> {
        auto p = load(product);
        // A side-chain bus, where there is one, is enabled (and fed with kicks).
        if (p->getBusCount(true) > 1)
            if (auto layout = host::acceptedLayout(*p, { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo(),
                                                         juce::AudioChannelSet::stereo() }))
                p->setBusesLayout(*layout);
        // Applied before soak() reads the parameters, as those values are where the plan starts
        // from.
        apply(*p, product.soakStart);
        return p;
    };
    // Taken at an input magnitude of 1, the peak asked for in the loudest part of the input cycle.
    target.bound = product.bound(product.busy, 1.0f);
    target.rampSeconds = product.rampSeconds;
    if (! product.ownSoundOff.empty())
    {
        // An instance just for finding where the controls stand in the automatable list and what
        // their off texts are as normalised values. It is gone before the run begins.
        auto probe = load(product);
        const ParameterMap map(*probe);
        const auto order = automatable(*probe);
        for (const auto& [id, text] : product.ownSoundOff)
        {
            auto& param = map[id];
            const auto at = std::find(order.begin(), order.end(), &param);
            // A control that cannot be automated gets no entry: the plan does not move it and has
            // no index for it.
            if (at != order.end())
                target.ownSound.emplace_back((int) (at - order.begin()), host::normalisedFromText(param, text));
        }
    }
    if (product.gainInSession)
    {
        // This gain is no parameter but an attribute of the saved session, so a change saves the
        // state, edits it and restores it whole.
        target.setSessionGain = [id = product.gainId](juce::AudioProcessor& p, double db) {
            // Holds because create() above makes the instances with load().
            auto& instance = static_cast<juce::AudioPluginInstance&>(p);
            host::restoreState(instance, editSession(host::saveState(instance),
                                                     [&](juce::XmlElement& xml) { xml.setAttribute(id, db); }));
        };
        target.gainMinDb = product.sessionGainMinDb;
        target.gainMaxDb = product.sessionGainMaxDb;
    }
    return soak(target, options, progress);
}
} // namespace vantor::conformance
