// Fuzz target: any bytes as a state blob, and the same bytes as the XML text inside one.
// Whatever loads, every parameter stays finite and in its range, the sound that follows is
// finite, and a refused blob leaves the state exactly as it was.
#include "plugin/TorvakProcessor.h"
#include "plugin/TorvakStateCheck.h"

#include "vantor_test/StateFuzzRig.h"

namespace
{
struct Torvak : vantor::fuzz::ParameterProduct<TorvakProcessor>
{
    static juce::ValueTree read(const void* data, int size) { return torvak::readStateTree(data, size); }
    static bool isOwn(TorvakProcessor& p, const juce::ValueTree& tree) { return torvak::isOwnState(tree, p.apvts); }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return vantor::fuzz::feedStateBlob<Torvak>(data, size);
}
