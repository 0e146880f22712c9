// The processor runs its engine only at the rates it supports, and is silent at any other.
#include "plugin/TorvakProcessor.h"

#include "vantor_test/SampleRateChecks.h"
#include "vantor_test/ScopedHome.h"

#include <gtest/gtest.h>

TEST(TorvakRates, RunsAtEverySupportedRateAndIsSilentAtAnyOther)
{
    const vantor::test::ScopedHome home; // no user cabinet file
    TorvakProcessor p;
    vantor::test::expectRatesHandled(p, 1.0f, vantor::test::expectSilence, vantor::test::runnableSampleRates());
}
