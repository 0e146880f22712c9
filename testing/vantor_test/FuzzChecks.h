#pragma once
// Checks shared by the fuzz targets. A failed check aborts, which libFuzzer (and the corpus
// replay under ctest) reports as a crash with the input that caused it.
#include <juce_audio_processors/juce_audio_processors.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// The entry point every fuzz target defines (libFuzzer's, and the corpus replay's).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

#define VANTOR_FUZZ_CHECK(cond)                                                                                \
    do                                                                                                         \
    {                                                                                                          \
        if (! (cond))                                                                                          \
        {                                                                                                      \
            std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__);                \
            std::abort();                                                                                      \
        }                                                                                                      \
    } while (false)

namespace vantor::fuzz
{
// A product's own state reader against the framework's: whatever it accepts, the framework
// reads as the same tree, and writing that tree back and reading it again gives it
// unchanged.
template <typename Reader>
void checkStateReader(Reader read, const void* blob, int size)
{
    const auto mine = read(blob, size);
    if (! mine.isValid())
        return;
    const auto xml = juce::AudioProcessor::getXmlFromBinary(blob, size);
    VANTOR_FUZZ_CHECK(xml != nullptr);
    VANTOR_FUZZ_CHECK(mine.isEquivalentTo(juce::ValueTree::fromXml(*xml)));
    juce::MemoryBlock again;
    if (auto written = mine.createXml())
        juce::AudioProcessor::copyXmlToBinary(*written, again);
    VANTOR_FUZZ_CHECK(read(again.getData(), (int) again.getSize()).isEquivalentTo(mine));
}

// The framework's wrapper around raw fuzz bytes taken as XML text, so that the fuzzer works
// on the text itself rather than on the wrapper's length field.
inline juce::MemoryBlock wrapAsXmlText(const void* data, size_t size)
{
    juce::MemoryOutputStream out;
    out.writeInt(0x21324356);
    out.writeInt((int) size);
    out.write(data, size);
    out.writeByte(0);
    return out.getMemoryBlock();
}
} // namespace vantor::fuzz
