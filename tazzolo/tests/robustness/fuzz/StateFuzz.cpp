// Fuzz target: any bytes as a state blob, and the same bytes as the XML text inside one.
// Whatever loads, the session is a complete session tree, the clock ticks through it and
// the audio path stays finite; a refused blob leaves the session exactly as it was.
#include "plugin/TazzoloProcessor.h"
#include "plugin/TazzoloStateCheck.h"

#include "vantor_test/StateFuzzRig.h"

namespace
{
struct Tazzolo
{
    using Processor = TazzoloProcessor;

    static void setUp(TazzoloProcessor& p)
    {
        p.addCoffee(2);
        p.state.setProperty(taz::pNotes, "take 3 & 4\nbridge", nullptr);
        p.getOrMake(taz::tTodos).appendChild(juce::ValueTree(taz::tItem).setProperty(taz::pText, "tune", nullptr),
                                             nullptr);
    }

    static juce::String text(TazzoloProcessor& p) { return p.state.toXmlString(); }
    static juce::ValueTree read(const void* data, int size) { return taz::readStateTree(data, size); }
    static bool isOwn(TazzoloProcessor&, const juce::ValueTree& tree) { return taz::isOwnState(tree); }

    static void checkState(TazzoloProcessor& p)
    {
        VANTOR_FUZZ_CHECK(p.state.hasType(taz::kState));
        for (const auto* list : { &taz::tTodos, &taz::tLinks, &taz::tKanban })
            VANTOR_FUZZ_CHECK(p.state.getChildWithName(*list).isValid());
        const float gain = p.trimGain.load();
        VANTOR_FUZZ_CHECK(std::isfinite(gain) && gain >= 0.0f);
    }

    // A running clock through whatever the session holds, then one block of audio.
    static void play(TazzoloProcessor& p, juce::AudioBuffer<float>& block, juce::MidiBuffer& midi)
    {
        const double now = p.lastTickMs;
        p.tick(now + 1000.0);
        p.state.setProperty(taz::pRunning, true, nullptr);
        p.tick(now + 2000.0);
        p.tick(now + 3000.0);
        block.clear();
        block.setSample(0, 0, 0.5f);
        p.processBlock(block, midi);
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return vantor::fuzz::feedStateBlob<Tazzolo>(data, size);
}
