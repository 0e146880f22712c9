// The window fuzz target over every committed seed (the state target's and the window's own)
// and the hostile blobs every product must refuse: each opens in a window, both views and
// every page, within the target's time limit.
#include <gtest/gtest.h>

#include "vantor_test/FuzzChecks.h"
#include "vantor_test/HostileBlobs.h"

#include <juce_core/juce_core.h>

TEST(TazzoloWindowFuzz, TheWindowOpensOnEverySeedAndHostileState)
{
    int inputs = 0;
    for (const auto* folder : { TAZZOLO_STATE_SEEDS, TAZZOLO_WINDOW_SEEDS })
    {
        auto files = juce::File(folder).findChildFiles(juce::File::findFiles, false);
        files.sort();
        for (const auto& f : files)
        {
            SCOPED_TRACE(f.getFileName());
            juce::MemoryBlock bytes;
            ASSERT_TRUE(f.loadFileAsData(bytes));
            LLVMFuzzerTestOneInput(static_cast<const std::uint8_t*>(bytes.getData()), bytes.getSize());
            ++inputs;
        }
    }
    for (const auto& b : vantor::test::unreadableBlobs("TAZZOLO"))
    {
        SCOPED_TRACE(b.what);
        LLVMFuzzerTestOneInput(static_cast<const std::uint8_t*>(b.blob.getData()), b.blob.getSize());
        ++inputs;
    }
    EXPECT_GE(inputs, 20);
}
