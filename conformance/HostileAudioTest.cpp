// Hostile audio through every product's built bundle: bursts of NaN and infinities,
// denormals, DC and square waves at full scale, at every rate a host may run and in
// every block pattern; and every parameter at its ends and its default at every rate.
// Each product's cells make one table, printed as a grid of what failed where.
#include "HostError.h"
#include "HostileAudio.h"
#include "PluginInfo.h"
#include "ProductParams.h"

#include "vantor_test/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cmath>
#include <iostream>
#include <limits>

namespace vantor::conformance
{
namespace
{
using namespace hostile;

constexpr double kRates[] = { 8000.0,  11025.0, 16000.0, 22050.0,  32000.0,  44100.0,
                              48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 384000.0 };
// Every block pattern at a low, a usual and a high rate; the other rates in changing blocks.
constexpr double kPatternRates[] = { 16000.0, 44100.0, 96000.0 };
const Blocks kChanging { 0, 4096, false, 7 };
const std::vector<std::pair<const char*, Blocks>> kPatterns = {
    { "1", { 1, 1 } },       { "3", { 3, 3 } },          { "37", { 37, 37 } },
    { "509", { 509, 509 } }, { "4096", { 4096, 4096 } }, { "1..4096+0", { 0, 4096, true, 11 } },
};
constexpr int kMaxFailureLines = 40;
constexpr const char* kAtRate = " @ "; // a block table row's rate

juce::String rateName(double rate) { return juce::String(rate / 1000.0) + "k"; }

// Fresh, set-up instances of one product, the hostile input on the bus it is meant for.
class Renderer
{
public:
    explicit Renderer(const Product& p) : product(p), source(p) {}

    juce::AudioBuffer<float> run(const Setting& setting, bool sideBus, const Stimulus& in, double rate,
                                 const Blocks& blocks,
                                 const std::function<void(juce::AudioPluginInstance&)>& tweak = {})
    {
        auto p = source.make(rate, blocks.maxBlock);
        if (sideBus)
        {
            const auto layout =
                host::acceptedLayout(*p, { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo(),
                                           juce::AudioChannelSet::stereo() });
            if (! layout || ! p->setBusesLayout(*layout))
                throw host::HostError(product.name + " refuses a stereo side-chain");
        }
        apply(*p, setting);
        if (tweak)
            tweak(*p);
        prepare(*p, rate, blocks.maxBlock);
        return render(*p, busInput(*p, in.main, sideBus ? &in.side : nullptr), blocks);
    }

    const Product& product;

private:
    InstanceSource source;
};

// Music alone, then every hostile signal, in one setting, rate and block pattern.
void runSignals(Renderer& r, const Setting& setting, Route route, double rate, const Blocks& blocks,
                const juce::AudioBuffer<float>& music, Table& table, const juce::String& rowSuffix,
                const juce::String& column)
{
    const bool side = route == Route::side;
    const auto rowName = [&](const juce::String& what) {
        return setting.name + (side ? ", side-chain" : "") + ": " + what + rowSuffix;
    };
    const auto clean = withoutBurst(makeStimulus(signals().front(), route, music, rate));
    const auto cleanOut = r.run(setting, side, clean, rate, blocks);
    table.add(rowName("music alone"), column,
              judge(cleanOut, clean, nullptr, { r.product.bound(setting, clean.peak), 0.0 }, rate));
    // A clean render that is not finite itself says nothing about recovering.
    const auto* reference = firstNonFinite(cleanOut) ? nullptr : &cleanOut;
    for (const auto& signal : signals())
    {
        const auto in = makeStimulus(signal, route, music, rate);
        const auto out = r.run(setting, side, in, rate, blocks);
        const Rules rules { r.product.bound(setting, in.peak), r.product.recoverWithin };
        table.add(rowName(signal.name), column, judge(out, in, signal.burst() ? reference : nullptr, rules, rate));
    }
}

// The grid and the failing rows of a table with failures, for the failure message.
juce::String failuresOf(const Table& table, bool failingRowsOnly)
{
    return table.failures() == 0 ? juce::String() : table.grid(failingRowsOnly) + table.failureLines(kMaxFailureLines);
}

// A row of the block table whose every cell failed just as its rate did in changing
// blocks says nothing about block sizes: the rate table shows it already.
void hideWhatBlocksDoNotChange(Table& byBlocks, const Table& byRate)
{
    for (const auto& row : byBlocks.rowNames())
    {
        const auto base = row.upToLastOccurrenceOf(kAtRate, false, false);
        const auto rate = row.fromLastOccurrenceOf(kAtRate, false, false);
        const auto expected = byRate.codes(base, rate);
        bool same = expected.isNotEmpty();
        for (const auto& column : byBlocks.columnNames())
            same = same && byBlocks.codes(row, column) == expected;
        if (same)
            byBlocks.hide(row);
    }
}

constexpr const char* kLegend = "(N not finite, B beyond the bound, R not back near the clean render in time, "
                                "S silent after a burst, . passed)\n";
} // namespace

// The judge on renders whose faults are known: a product that silences the burst, one
// that passes it through, one stuck at NaN, one that takes its time to settle, one too
// loud, one that goes quiet for good.
TEST(HostileAudioJudge, TellsEachFaultFromASoundRender)
{
    const double rate = 48000.0;
    juce::AudioBuffer<float> carrier(2, (int) (kSeconds * rate));
    vantor::test::fillSine(carrier, rate, 220.0, 0.5f);
    const auto in = makeStimulus(signals().front(), Route::main, carrier, rate);
    const auto clean = withoutBurst(in).main;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const auto changed = [&](const std::function<float(int i, float x)>& f) {
        juce::AudioBuffer<float> b(clean);
        for (int c = 0; c < b.getNumChannels(); ++c)
            for (int i = 0; i < b.getNumSamples(); ++i)
                b.setSample(c, i, f(i, b.getSample(c, i)));
        return b;
    };
    const auto afterBurst = [&](int i) { return (double) (i - in.burstEnd) / rate; };
    const auto settling = [&](double tau) {
        return changed([&, tau](int i, float x) {
            return i < in.burstEnd ? x : x + 0.5f * (float) std::exp(-afterBurst(i) / tau);
        });
    };
    struct Case
    {
        const char* what;
        juce::AudioBuffer<float> out;
        double recoverWithin;
        const char* codes;
    };
    const Case cases[] = {
        { "the burst silenced", clean, 0.01, "" },
        { "the burst passed through, then clean",
          changed([&](int i, float x) { return i >= in.burstStart && i < in.burstEnd ? nan : x; }), 0.01, "N" },
        { "not a number from the burst on", changed([&](int i, float x) { return i >= in.burstStart ? nan : x; }), 0.01,
          "NR" },
        { "settling within 10 ms", settling(0.002), 0.01, "" },
        { "settling for 30 ms", settling(0.006), 0.01, "R" },
        { "a click beyond the bound before the burst", changed([](int i, float x) { return i == 100 ? -1.5f : x; }),
          0.01, "B" },
        { "silent after the burst", changed([&](int i, float x) { return i < in.burstStart ? x : 0.0f; }), 0.0, "S" },
        { "a long tail of its own after the burst", settling(0.5), 0.0, "" },
    };
    for (const auto& c : cases)
    {
        const auto v = judge(c.out, in, &clean, { 1.0f, c.recoverWithin }, rate);
        EXPECT_EQ(v.codes, juce::String(c.codes)) << c.what << ": " << v.details.joinIntoString("; ");
    }
    EXPECT_NEAR(judge(settling(0.002), in, &clean, { 1.0f, 0.01 }, rate).recoveryMs,
                1000.0 * 0.002 * std::log(0.5 / 0.005), 0.1);

    // The denormals are denormal once the music is over.
    const auto denormals = makeStimulus(signals()[3], Route::main, carrier, rate);
    for (int i = (int) (kBurstAt * rate); i < denormals.main.getNumSamples(); ++i)
        ASSERT_EQ(std::fpclassify(denormals.main.getSample(1, i)), FP_SUBNORMAL) << "sample " << i;
}

class HostileAudio : public testing::TestWithParam<const Product*>
{
};

TEST_P(HostileAudio, EverySignalRateAndBlockPatternStaysFiniteBoundedAndRecovers)
{
    const Product& product = *GetParam();
    Renderer renderer(product);
    Table everyRate(product.name + ", blocks of changing size 1..4096, by rate");
    Table everyPattern(product.name + ", by block size (1..4096+0: changing, zero-sample blocks between)");
    std::vector<std::pair<Route, Setting>> settings;
    for (const auto* s : { &product.defaults, &product.busy })
    {
        settings.emplace_back(Route::main, *s);
        if (! product.sidechainOn.empty())
            settings.emplace_back(Route::side, s->with(product.sidechainOn, s->name));
    }
    for (const double rate : kRates)
    {
        const auto carrier = music(rate, kSeconds, 2, 0.5f);
        const bool patterns =
            std::find(std::begin(kPatternRates), std::end(kPatternRates), rate) != std::end(kPatternRates);
        for (const auto& [route, setting] : settings)
        {
            runSignals(renderer, setting, route, rate, kChanging, carrier, everyRate, "", rateName(rate));
            if (patterns)
                for (const auto& [name, blocks] : kPatterns)
                    runSignals(renderer, setting, route, rate, blocks, carrier, everyPattern, kAtRate + rateName(rate),
                               name);
        }
    }
    hideWhatBlocksDoNotChange(everyPattern, everyRate);
    std::cout << everyRate.recoverySummary() << everyPattern.recoverySummary() << everyRate.headroomSummary();
    EXPECT_EQ(everyRate.failures() + everyPattern.failures(), 0)
        << kLegend << failuresOf(everyRate, false) << failuresOf(everyPattern, true) << "  ("
        << everyPattern.hiddenRows()
        << " rows of the block table fail in every block pattern just as in changing blocks: not shown)\n";
}

INSTANTIATE_TEST_SUITE_P(Products, HostileAudio, testing::ValuesIn(productPointers()), productName);

// ---------------------------------------------------------------------------------------
// Every parameter the host sees, at its ends and its default, from the defaults and from
// the busiest setting, at every rate, over music at full scale: finite and bounded.

namespace
{
// The plain value as the product table's settings write it: a number, or for a switch or
// list whose texts are words, the step index.
juce::String plainText(juce::AudioProcessorParameter& p, float normalised)
{
    const auto text = p.getText(normalised, 64).trim();
    if (p.isDiscrete() && ! juce::CharacterFunctions::isDigit(text[0]) && text[0] != '-' && text[0] != '+')
        return juce::String(juce::roundToInt(normalised * (float) (p.getNumSteps() - 1)));
    return text;
}

struct ParameterCase
{
    juce::String row, base;
    Setting setting; // what it is, for the bound (and the session, where the gain lives)
    int index = -1;  // the parameter moved after the setting was applied, if any
    float value = 0.0f;
};

std::vector<ParameterCase> parameterCases(const Product& product, juce::AudioPluginInstance& probe)
{
    std::vector<ParameterCase> cases;
    const auto ids = host::recoverStringIds(probe);
    for (const auto* base : { &product.defaults, &product.busy })
    {
        cases.push_back({ base->name, {}, *base });
        for (auto* p : probe.getParameters())
        {
            if (p == probe.getBypassParameter())
                continue;
            const auto it = ids.find(p->getParameterIndex());
            const auto id = it != ids.end() ? it->second : p->getName(64);
            const std::pair<const char*, float> values[] = { { "min", 0.0f },
                                                             { "default", p->getDefaultValue() },
                                                             { "max", 1.0f } };
            for (const auto& [what, v] : values)
            {
                if (base == &product.defaults && juce::String(what) == "default")
                    continue; // the defaults themselves
                const auto text = plainText(*p, v);
                cases.push_back({ base->name + ": " + p->getName(64) + " " + what + " (" + text + ")", base->name,
                                  base->with({ { id, text } }, base->name), p->getParameterIndex(), v });
            }
        }
        if (product.gainInSession)
            for (const double db : { product.sessionGainMinDb, product.sessionGainMaxDb })
                cases.push_back({ base->name + ": session " + product.gainId + " " + juce::String(db, 1) + " dB",
                                  base->name, withGain(product, *base, db) });
    }
    return cases;
}
} // namespace

class ParameterExtremes : public testing::TestWithParam<const Product*>
{
};

TEST_P(ParameterExtremes, EveryParameterAtItsEndsAndDefaultStaysFiniteAndBoundedAtEveryRate)
{
    constexpr double kParameterSeconds = 0.1;
    const Product& product = *GetParam();
    Renderer renderer(product);
    const auto cases = parameterCases(product, *load(product));
    const bool sideBus = ! product.sidechainOn.empty();
    const Blocks blocks { 512, 512 };
    Table table(product.name + ", every parameter at its ends and default, blocks of 512, by rate");
    for (const double rate : kRates)
    {
        Stimulus in;
        in.main = music(rate, kParameterSeconds, 2, 1.0f);
        in.side = in.main;
        in.peak = 1.0f;
        for (const auto& c : cases)
        {
            const auto out = renderer.run(c.setting, sideBus, in, rate, blocks, [&](juce::AudioPluginInstance& p) {
                if (c.index >= 0)
                    p.getParameters()[c.index]->setValueNotifyingHost(c.value);
            });
            table.add(c.row, rateName(rate), judge(out, in, nullptr, { product.bound(c.setting, in.peak), 0.0 }, rate));
        }
    }
    std::cout << table.headroomSummary();
    // A parameter that changes nothing about where its base setting fails is left out.
    for (const auto& c : cases)
        if (c.base.isNotEmpty() && table.sameMarks(c.row, c.base))
            table.hide(c.row);
    EXPECT_EQ(table.failures(), 0) << kLegend << failuresOf(table, true) << "  (" << table.hiddenRows()
                                   << " rows fail or pass exactly where their base setting does: not shown)\n";
}

INSTANTIATE_TEST_SUITE_P(Products, ParameterExtremes, testing::ValuesIn(productPointers()), productName);
} // namespace vantor::conformance
