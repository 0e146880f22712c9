// The processor runs its engine only at the rates it supports, and is silent at any other.
#include "plugin/HalcyraProcessor.h"

#include "vantor_test/SampleRateChecks.h"

#include <gtest/gtest.h>

TEST(HalcyraRates, RunsAtEverySupportedRateAndIsSilentAtAnyOther)
{
    HalcyraProcessor p;
    vantor::test::expectRatesHandled(p, 0.86f + 1.0e-6f, vantor::test::expectSilence);
}
