// Fuzz target: any bytes as a state blob, and the same bytes as the XML text inside one.
// Whatever loads, every parameter stays finite and in its range, the sound that follows is
// finite, and a refused blob leaves the state exactly as it was.
#include "plugin/HalcyraProcessor.h"
#include "plugin/HalcyraStateCheck.h"

#include "vantor_test/StateFuzzRig.h"

namespace
{
struct Halcyra : vantor::fuzz::ParameterProduct<HalcyraProcessor>
{
    static juce::ValueTree read(const void* data, int size) { return halcyra::readStateTree(data, size); }
    static bool isOwn(HalcyraProcessor& p, const juce::ValueTree& tree) { return halcyra::isOwnState(tree, p.apvts); }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return vantor::fuzz::feedStateBlob<Halcyra>(data, size);
}
