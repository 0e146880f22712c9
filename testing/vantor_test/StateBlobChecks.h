#pragma once
// Checks of what a processor's setStateInformation takes and what it leaves alone, for the
// products' state blob tests. `text` gives the state being guarded as text, so that a failed
// comparison shows what changed.
#include "HostileBlobs.h"
#include "ProcessorState.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace vantor::test
{
// Each blob in turn leaves text() as it was before the first.
template <typename Text>
void expectEachLeavesStateAsItWas(juce::AudioProcessor& p, const std::vector<NamedBlob>& blobs, Text text)
{
    const auto before = text();
    for (const auto& b : blobs)
    {
        loadState(p, b.blob);
        ASSERT_EQ(text(), before) << b.what;
    }
}

// Every beginning of a saved blob short of the whole leaves text() as it was. The last byte
// is the text's terminating zero: without it the text is still whole.
template <typename Text>
void expectEveryTruncationIgnored(juce::AudioProcessor& p, const juce::MemoryBlock& blob, Text text)
{
    const auto before = text();
    for (size_t n = 0; n + 1 < blob.getSize(); ++n)
    {
        p.setStateInformation(blob.getData(), (int) n);
        ASSERT_EQ(text(), before) << "first " << n << " of " << blob.getSize() << " bytes";
    }
}

// A product's reader, given a blob the framework wrote from `written`, gives the tree the
// framework reads from it, and that is the tree written.
template <typename Reader>
void expectReaderGivesFrameworksTree(Reader read, const juce::MemoryBlock& blob, const juce::ValueTree& written)
{
    const auto mine = read(blob.getData(), (int) blob.getSize());
    const auto xml = juce::AudioProcessor::getXmlFromBinary(blob.getData(), (int) blob.getSize());
    ASSERT_NE(xml, nullptr);
    EXPECT_TRUE(mine.isEquivalentTo(juce::ValueTree::fromXml(*xml))) << mine.toXmlString();
    EXPECT_TRUE(mine.isEquivalentTo(written));
}

// After a parameter tree loaded: the parameters it sets at their values, every other one back
// at its default, as the framework does for any state.
inline void expectParametersAre(juce::AudioProcessor& p, juce::AudioProcessorValueTreeState& params,
                                const std::vector<std::pair<const char*, float>>& set, const std::string& what)
{
    for (auto* param : p.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(param);
        ASSERT_NE(ranged, nullptr) << what;
        float expected = ranged->convertFrom0to1(ranged->getDefaultValue());
        for (const auto& [id, v] : set)
            if (ranged->paramID == id)
                expected = v;
        EXPECT_NEAR(params.getRawParameterValue(ranged->paramID)->load(), expected, 1.0e-4f)
            << what << ": " << ranged->paramID;
    }
}
} // namespace vantor::test
