#pragma once
// One audio callback under the realtime guard, as a test assertion: it holds when
// processBlock neither allocated, freed nor locked, and otherwise says how often it did.
// Link the test with REALTIME_GUARD, and skip it when vantor::rt::guardAvailable() is false.
#include "RealtimeGuard.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

namespace vantor::test
{
inline ::testing::AssertionResult processesInRealtime(juce::AudioProcessor& p, juce::AudioBuffer<float>& buffer,
                                                      juce::MidiBuffer& midi)
{
    rt::Counts c;
    {
        rt::ScopedRealtimeCheck check;
        p.processBlock(buffer, midi);
        c = check.counts();
    }
    if (c.clean())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << c.allocations << " allocations, " << c.frees << " frees, " << c.locks
                                         << " locks";
}
} // namespace vantor::test
