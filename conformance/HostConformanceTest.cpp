// Every product's built VST3 bundle under the ways hosts call it: any rate, any block
// size (zero included), every layout it takes, preparing again, state loads at any time.
#include "ConformanceSupport.h"
#include "PluginInfo.h"
#include "ProductParams.h"
#include "StateIO.h"

#include "vantor_test/Measure.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <iostream>
#include <tuple>

namespace vantor::conformance
{
namespace
{
using vantor::test::peak;

// Renders that must be the same sound may still differ by rounding: a product may run a
// block whose length is not a multiple of its vector width through a sample-by-sample
// path that rounds differently, and high drive amplifies the difference (to some -50 dB
// at full drive). The difference must stay 40 dB below the sound, and no sample may stray
// by more than a tenth of the peak; a block handled wrongly (state lost, samples skipped
// or repeated) is far beyond both.
constexpr double kSameSoundRms = 1.0e-2;
constexpr float kSameSoundPeak = 0.1f;

struct Rendered
{
    juce::AudioBuffer<float> out;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

Rendered renderFresh(const Product& product, const Setting& setting, double rate, const juce::AudioBuffer<float>& music,
                     const Blocks& blocks)
{
    Rendered r;
    r.plugin = load(product);
    apply(*r.plugin, setting);
    prepare(*r.plugin, rate, blocks.maxBlock);
    r.out = render(*r.plugin, busInput(*r.plugin, music), blocks);
    return r;
}

// Finite everywhere and within the product's bound.
void expectSafe(const Product& product, const Setting& setting, const juce::AudioBuffer<float>& out, float inputPeak,
                const std::string& what)
{
    const auto bad = firstNonFinite(out);
    EXPECT_FALSE(bad.has_value()) << what << ": not finite at channel " << (bad ? bad->first : 0) << " sample "
                                  << (bad ? bad->second : 0);
    EXPECT_LE(peak(out), product.bound(setting, inputPeak)) << what;
}

// The same sound as the reference over [start, start + num) (to the end when num < 0).
void expectSameSound(const juce::AudioBuffer<float>& out, const juce::AudioBuffer<float>& ref, const std::string& what,
                     int start = 0, int num = -1)
{
    ASSERT_EQ(out.getNumChannels(), ref.getNumChannels());
    ASSERT_EQ(out.getNumSamples(), ref.getNumSamples());
    if (num < 0)
        num = ref.getNumSamples() - start;
    double err = 0.0, energy = 0.0;
    float refPeak = 0.0f;
    for (int c = 0; c < ref.getNumChannels(); ++c)
    {
        refPeak = std::max(refPeak, ref.getMagnitude(c, start, num));
        for (int i = start; i < start + num; ++i)
        {
            const double d = (double) out.getSample(c, i) - ref.getSample(c, i);
            err += d * d;
            energy += (double) ref.getSample(c, i) * ref.getSample(c, i);
        }
    }
    const auto d = compare(out, ref, start, num);
    EXPECT_LE(std::sqrt(err / std::max(energy, 1.0e-30)), kSameSoundRms) << "the sound differs from " << what;
    EXPECT_LE(d.largest, kSameSoundPeak * refPeak)
        << "differs from " << what << " by " << d.largest << " at sample " << d.sample << " channel " << d.channel;
}

// Level per band (below 300 Hz, 300 Hz to 3 kHz, above 3 kHz) of channel 0, in dB:
// enough to tell a product's sound at a rate from one built for another rate.
std::array<double, 3> bandLevels(const juce::AudioBuffer<float>& b, double rate, int start)
{
    const int n = b.getNumSamples() - start;
    std::array<double, 3> e {};
    // Two one-pole splits are plenty for a broad comparison.
    const float a1 = 1.0f - std::exp(-6.2831853f * 300.0f / (float) rate);
    const float a2 = 1.0f - std::exp(-6.2831853f * 3000.0f / (float) rate);
    float l1 = 0.0f, l2 = 0.0f;
    for (int i = 0; i < b.getNumSamples(); ++i)
    {
        const float x = b.getSample(0, i);
        l1 += (x - l1) * a1;
        l2 += (x - l2) * a2;
        if (i < start)
            continue;
        e[0] += (double) l1 * l1;
        e[1] += (double) (l2 - l1) * (l2 - l1);
        e[2] += (double) (x - l2) * (x - l2);
    }
    for (auto& v : e)
        v = 10.0 * std::log10(std::max(v / std::max(1, n), 1.0e-20));
    return e;
}
} // namespace

// ---------------------------------------------------------------------------------------
// Sample rates and block patterns: the same input gives the same sound whatever the host
// cuts it into, and it stays finite and within the product's bound.

class RatesAndBlocks : public testing::TestWithParam<std::tuple<const Product*, double>>
{
};

TEST_P(RatesAndBlocks, EveryBlockPatternGivesTheSameBoundedSound)
{
    const auto& [productPtr, rate] = GetParam();
    const Product& product = *productPtr;
    const auto input = music(rate, 0.3);
    const float inPeak = peak(input);

    const Blocks reference { 512, 512 };
    const auto ref = renderFresh(product, product.busy, rate, input, reference).out;
    expectSafe(product, product.busy, ref, inPeak, "blocks of 512");
    const float refPeak = peak(ref);
    ASSERT_GT(refPeak, 0.01f) << "the reference render must carry sound";

    const Blocks patterns[] = {
        { 1, 1 },
        { 7, 7 },
        { 64, 64 },
        { 4096, 4096 },
        { 0, 4096, false, 7 },
        { 512, 512, true },
        { 0, 4096, true, 11 },
    };
    for (const auto& blocks : patterns)
    {
        const auto what = blocks.describe().toStdString();
        SCOPED_TRACE(what);
        const auto out = renderFresh(product, product.busy, rate, input, blocks).out;
        expectSafe(product, product.busy, out, inPeak, what);
        expectSameSound(out, ref, "blocks of 512");
    }
}

std::vector<std::tuple<const Product*, double>> productsAndRates()
{
    std::vector<std::tuple<const Product*, double>> v;
    for (const auto* p : productPointers())
        for (const double rate : { 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 })
            v.emplace_back(p, rate);
    return v;
}

std::string productAndRateName(const testing::TestParamInfo<std::tuple<const Product*, double>>& param)
{
    return std::get<0>(param.param)->name.toStdString() + "_" + std::to_string((int) std::get<1>(param.param)) + "Hz";
}

INSTANTIATE_TEST_SUITE_P(Products, RatesAndBlocks, testing::ValuesIn(productsAndRates()), productAndRateName);

// ---------------------------------------------------------------------------------------

class HostConformance : public testing::TestWithParam<const Product*>
{
protected:
    const Product& product() const { return *GetParam(); }
};

TEST_P(HostConformance, TakesEveryLayoutItAcceptsAndRefusesTheRest)
{
    const auto input = music(48000.0, 0.3);
    for (const auto& c : product().layouts)
    {
        SCOPED_TRACE(c.what.toStdString());
        auto p = load(product());
        const auto before = p->getBusesLayout();
        const auto layout = host::acceptedLayout(*p, c.request);
        ASSERT_EQ(layout.has_value(), c.accepted);
        if (! c.accepted)
        {
            if (auto asked = host::buildLayout(*p, c.request))
            {
                EXPECT_FALSE(p->setBusesLayout(*asked));
            }
            EXPECT_TRUE(p->getBusesLayout() == before) << "a refused layout must leave the buses as they were";
            continue;
        }
        ASSERT_TRUE(p->setBusesLayout(*layout));
        EXPECT_EQ(p->getMainBusNumOutputChannels(), c.request.mainOut.size());
        apply(*p, product().busy);
        prepare(*p, 48000.0, 512);
        const auto out = render(*p, busInput(*p, input, &input), { 512, 512 });
        EXPECT_EQ(out.getNumChannels(), p->getTotalNumOutputChannels());
        expectSafe(product(), product().busy, out, peak(input), c.what.toStdString());
        EXPECT_GT(out.getMagnitude(0, 0, out.getNumSamples()), 0.01f) << "the first output carries the sound";
    }
}

TEST_P(HostConformance, PreparingTwiceOrAfterReleaseGivesTheSameSound)
{
    const auto& setting = product().busy;
    const auto input = music(48000.0, 1.0);
    const Blocks blocks { 512, 512 };
    const auto ref = renderFresh(product(), setting, 48000.0, input, blocks).out;
    const float refPeak = peak(ref);
    ASSERT_GT(refPeak, 0.01f);

    {
        SCOPED_TRACE("prepared twice in a row");
        auto p = load(product());
        apply(*p, setting);
        prepare(*p, 48000.0, 512);
        prepare(*p, 48000.0, 512);
        const auto out = render(*p, busInput(*p, input), blocks);
        expectSameSound(out, ref, "a fresh instance prepared once");
    }

    // Released after a render and prepared again, at the same rate, at another rate and
    // back: the sound at each rate is that of a fresh instance at that rate once the
    // previous run has left the product's memory.
    auto p = load(product());
    apply(*p, setting);
    prepare(*p, 48000.0, 512);
    render(*p, busInput(*p, input), blocks);
    for (const double rate : { 48000.0, 96000.0, 44100.0 })
    {
        SCOPED_TRACE("released and prepared at " + std::to_string((int) rate) + " Hz");
        p->releaseResources();
        prepare(*p, rate, 1024);
        const auto in = music(rate, 1.0);
        const auto out = render(*p, busInput(*p, in), { 1024, 1024 });
        expectSafe(product(), setting, out, peak(in), "after release");
        const auto fresh = renderFresh(product(), setting, rate, in, { 1024, 1024 }).out;
        const int settled = (int) (0.5 * rate);
        const auto a = bandLevels(out, rate, settled), b = bandLevels(fresh, rate, settled);
        for (size_t k = 0; k < a.size(); ++k)
            EXPECT_NEAR(a[k], b[k], 1.5) << "band " << k;
    }
}

TEST_P(HostConformance, StateLoadedWhileStoppedOrBetweenBlocksTakesEffect)
{
    const double rate = 48000.0;
    const auto input = music(rate, 1.0);
    const Blocks blocks { 256, 256 };
    const auto loud = withGain(product(), product().busy, product().loudDb);
    const auto quiet = withGain(product(), product().busy, product().quietDb);

    const auto refLoud = renderFresh(product(), loud, rate, input, blocks).out;
    const auto refQuiet = renderFresh(product(), quiet, rate, input, blocks).out;
    ASSERT_GT(peak(refQuiet), 1.0e-3f);
    ASSERT_GT(compare(refLoud, refQuiet).largest, 0.1f) << "the two settings must sound different";

    {
        SCOPED_TRACE("loaded while stopped");
        auto p = load(product());
        host::restoreState(*p, stateOf(product(), quiet));
        prepare(*p, rate, 256);
        const auto out = render(*p, busInput(*p, input), blocks);
        expectSameSound(out, refQuiet, "the setting applied by its parameters");
    }
    {
        SCOPED_TRACE("loaded between two blocks");
        const auto quietBlob = stateOf(product(), quiet);
        auto p = load(product());
        apply(*p, loud);
        prepare(*p, rate, 256);
        const int at = 256 * 90; // about half-way
        const auto out = render(*p, busInput(*p, input), blocks, [&](int pos) {
            if (pos == at)
                p->setStateInformation(quietBlob.getData(), (int) quietBlob.getSize());
        });
        expectSafe(product(), loud, out, peak(input), "across the load");
        expectSameSound(out, refLoud, "the first setting, before the load", 0, at);
        // The load lands with the next block; the gain then ramps to its new value.
        const int settled = at + (int) std::ceil(product().rampSeconds * rate) + 1;
        expectSameSound(out, refQuiet, "the loaded setting, once its gain ramp is over", settled);
    }
}

TEST_P(HostConformance, SilenceInGivesSilenceOutOnceTheTailHasRung)
{
    // Filters and short delays ring a little past the tail a processor reports (plug-ins
    // report none for that): the product table says how much is allowed on top.
    const double rate = 48000.0;
    const double lead = 1.0;
    const auto withoutOwnSound = [&](const Setting& s) { return s.with(product().ownSoundOff, s.name); };
    const Setting settings[] = { product().defaults, withoutOwnSound(product().busy), product().longTail };
    for (const auto& setting : settings)
    {
        SCOPED_TRACE(setting.name.toStdString());
        // From the start: nothing comes out of nothing.
        {
            juce::AudioBuffer<float> silence(2, (int) (0.5 * rate));
            silence.clear();
            const auto out = renderFresh(product(), setting, rate, silence, { 512, 512 }).out;
            EXPECT_LE(peak(out), product().silenceLevel);
        }
        // After music, once the tail it reports has rung out.
        auto p = load(product());
        apply(*p, setting);
        prepare(*p, rate, 512);
        const double reported = p->getTailLengthSeconds();
        const double ring = reported + product().ringAllowance;
        const auto phrase = music(rate, lead);
        juce::AudioBuffer<float> in(2, (int) ((lead + ring + 0.5) * rate));
        in.clear();
        for (int c = 0; c < 2; ++c)
            in.copyFrom(c, 0, phrase, c, 0, phrase.getNumSamples());
        const auto out = render(*p, busInput(*p, in), { 512, 512 });
        ASSERT_GT(peak(out, 0, phrase.getNumSamples()), 0.01f);
        if (product().levelAtReportedTail > 0.0f)
        {
            const float atReported = peak(out, (int) ((lead + reported) * rate));
            EXPECT_LE(atReported, product().levelAtReportedTail)
                << juce::Decibels::gainToDecibels(atReported) << " dBFS when its reported " << reported << " s end";
        }
        const int quietFrom = (int) ((lead + ring) * rate);
        const float tail = peak(out, quietFrom);
        EXPECT_LE(tail, product().silenceLevel)
            << "still " << juce::Decibels::gainToDecibels(tail) << " dBFS " << ring << " s after the input stopped";
    }
}

INSTANTIATE_TEST_SUITE_P(Products, HostConformance, testing::ValuesIn(productPointers()), productName);

// ---------------------------------------------------------------------------------------
// A stage switched off keeps what it held; switched on again after a silence it must not
// play that back: silence in, silence out.

TEST(StageSwitching, OnAgainAfterSilenceItReplaysNoOldAudio)
{
    struct Case
    {
        const char* product;
        const char* stage;
        std::vector<std::pair<juce::String, juce::String>> setting;
        const char* id;
        const char* on;
        const char* off;
    };
    const Case cases[] = {
        { "Torvak", "chorus", { { "chormix", "100" }, { "chordep", "100" } }, "choron", "1", "0" },
        { "Torvak", "phaser", { { "phasmix", "100" }, { "phasdep", "100" } }, "phason", "1", "0" },
        { "Torvak", "envelope filter", { { "freso", "100" }, { "fmode", "BP" } }, "filton", "1", "0" },
        { "Torvak", "octave generator", { { "octsub", "100" }, { "octup", "100" } }, "octon", "1", "0" },
        // Amounts at zero stop their generators too.
        { "Torvak", "sub octave", {}, "sub", "60", "0" },
        { "Torvak", "guitar octave", {}, "gtroct", "50", "0" },
        { "Torvak", "bass growl", {}, "bassgrowl", "60", "0" },
        // With "Mono Low" on, the second channel's own low band is not followed.
        { "Torvak", "second channel's own low band", {}, "monolow", "0", "1" },
        // The shortest reverb, so that the silence is silent.
        { "Halcyra", "chorus", { { "float", "0" }, { "decay", "0" }, { "size", "0" } }, "chorus", "100", "0" },
        // At its lowest rate the CRT stage holds each sample for eight.
        { "Halcyra", "CRT stage", { { "float", "0" }, { "decay", "0" }, { "size", "0" }, { "crtrate", "6000" } }, "crt", "1",
          "0" },
    };
    const double rate = 48000.0;
    int ran = 0;
    for (const auto& c : cases)
    {
        const auto* product = findProduct(c.product);
        if (product == nullptr)
            continue;
        ++ran;
        SCOPED_TRACE(std::string(c.product) + " " + c.stage);
        const Setting setting { c.stage, c.setting, {} };
        auto p = load(*product);
        apply(*p, setting.with({ { c.id, c.on } }, c.stage));
        prepare(*p, rate, 509);

        // A phrase with the stage on, then it goes off, some three seconds of silence, and on again.
        // Blocks of 509 samples: a stage that holds samples for a power of two is left
        // half-way through a hold.
        constexpr int block = 509;
        const int offAt = block * 81, onAt = block * 377, end = onAt + (int) (0.2 * rate);
        const auto phrase = music(rate, 1.0);
        juce::AudioBuffer<float> in(2, end);
        in.clear();
        for (int ch = 0; ch < 2; ++ch)
            in.copyFrom(ch, 0, phrase, ch, 0, phrase.getNumSamples());
        const ParameterMap params(*p);
        auto& param = params[c.id];
        const auto out = render(*p, busInput(*p, in), { block, block }, [&](int pos) {
            if (pos == offAt || pos == onAt)
                param.setValueNotifyingHost(host::normalisedFromText(param, pos == onAt ? c.on : c.off));
        });
        ASSERT_GT(peak(out, 0, offAt), 0.05f);
        ASSERT_LE(peak(out, onAt - (int) (0.2 * rate), (int) (0.2 * rate)), product->silenceLevel)
            << "the silence before must be silent";
        const float after = peak(out, onAt);
        EXPECT_LE(after, product->silenceLevel) << "switched on in silence, it played " << juce::Decibels::gainToDecibels(after)
                                               << " dBFS of what it held";
    }
    if (ran == 0)
        GTEST_SKIP() << "none of these products is built";
}

// The chime is a bounded voice added to the trimmed input.
TEST(TazzoloChime, OverAFullScaleInputAtFullTrimStaysWithinTheBound)
{
    const auto* product = findProduct("Tazzolo");
    if (product == nullptr)
        GTEST_SKIP() << "Tazzolo is not built";
    auto session = product->soakStart;
    for (auto& [key, value] : session.session)
        if (key == "enChime")
            value = true;
    session.session.emplace_back("trim", 24.0);

    const double rate = 48000.0;
    auto p = load(*product);
    apply(*p, session);
    prepare(*p, rate, 512);
    // The session clock ends the two-second round on the message loop and asks for the chime.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(2600);

    const auto in = music(rate, 4.0, 2, 1.0f);
    const auto out = render(*p, busInput(*p, in), { 512, 512 });
    expectSafe(*product, session, out, 1.0f, "chime over the trimmed input");

    // What is not the trimmed input is the chime: it sounds, and no louder than its strike.
    const float gain = dbToGain(24.0);
    float chime = 0.0f;
    for (int c = 0; c < out.getNumChannels(); ++c)
        for (int i = 0; i < out.getNumSamples(); ++i)
            chime = std::max(chime, std::abs(out.getSample(c, i) - gain * in.getSample(c, i)));
    EXPECT_GT(chime, 0.1f) << "the chime did not sound";
    EXPECT_LE(chime, 0.28f * 0.92f + 1.0e-4f);
}
} // namespace vantor::conformance
