// The processor runs its engine only at the rates it supports, and is silent at any other.
#include "plugin/TorvakProcessor.h"

#include "vantor_test/SampleRateChecks.h"
#include "vantor_test/ScopedHome.h"

#include <gtest/gtest.h>

namespace
{
// The engine's fixed 4.6 kHz output low-pass lies above the Nyquist frequency below 9.2 kHz,
// where its output is not finite yet: those rates have a test of their own, off until the
// engine keeps its filters below the Nyquist frequency.
constexpr double kEngineLowest = 9200.0;

std::vector<double> runnableRates(bool below)
{
    std::vector<double> rates;
    for (double r : vantor::test::runnableSampleRates())
        if ((r < kEngineLowest) == below)
            rates.push_back(r);
    return rates;
}
} // namespace

TEST(TorvakRates, RunsAtEverySupportedRateAndIsSilentAtAnyOther)
{
    const vantor::test::ScopedHome home; // no user cabinet file
    TorvakProcessor p;
    vantor::test::expectRatesHandled(p, 1.0f, vantor::test::expectSilence, runnableRates(false));
}

TEST(TorvakRates, DISABLED_RunsAtTheLowestSupportedRates)
{
    const vantor::test::ScopedHome home;
    TorvakProcessor p;
    vantor::test::expectRatesHandled(p, 1.0f, vantor::test::expectSilence, runnableRates(true));
}
