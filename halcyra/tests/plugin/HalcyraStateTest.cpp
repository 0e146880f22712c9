// Which stored states replace Halcyra's session: ours from any build, newer ones included,
// and nothing else.
#include "plugin/HalcyraProcessor.h"

#include "vantor_test/StateTrees.h"

#include <gtest/gtest.h>

using namespace vantor::test;

namespace
{
// Each call returns a new processor owned by the caller. The shared helpers take this function, so
// they need not know the type.
std::unique_ptr<juce::AudioProcessor> makeHalcyra() { return std::make_unique<HalcyraProcessor>(); }

// Torvak's parameters: the same root tag as ours, and "mix" and "out" in common.
const std::vector<const char*> kTorvakIds {
    "bassdrv", "bassgrowl", "bcomp",   "bite",    "blend",    "body",    "cab",     "chordep", "chormix",
    "choron",  "chorrate",  "comp",    "cross",   "dirt",     "div",     "drive",   "fcutoff", "fenv",
    "filton",  "fmode",     "freso",   "gritchar", "gritdrv", "gritmix", "griton",  "gtrfuzz", "gtroct",
    "mix",     "monolow",   "octon",   "octsub",  "octup",    "out",     "phasdep", "phasmix", "phason",
    "phasrate", "pres",     "pump",    "scatk",   "scext",    "screl",   "sub"
};
} // namespace

// Each row gives a description, the state as text and whether it must load. The line being drawn:
// our full set of parameters may come with unknown entries, even one at nan, and still loads. An
// unknown entry beside only a few of ours does not, so haze and slow with newknob are refused. A
// bad value in a parameter we do know refuses the state as well.
TEST(HalcyraState, LoadsWhatIsOursAndKnownAndRefusesWhatIsNotOurs)
{
    HalcyraProcessor source;
    randomiseParameters(source, 5);
    source.setNotes("U|hello");
    const auto ours = savedXml(source);
    // Stops the test here, since the rows below dereference the pointer.
    ASSERT_NE(ours, nullptr);
    // The rows are variations on source's saved state, so an altered one differs from the accepted
    // first row only by the change its description names.
    expectStateCases(source, makeHalcyra, {
        { "this build's own state", text(*ours), true },
        { "a newer build's: one parameter this build lacks",
          withChildren(*ours, R"(<PARAM id="newknob" value="3"/>)"), true },
        { "a newer build's: new parameters and an entry of a new kind",
          withChildren(*ours, R"(<PARAM id="a1" value="1"/><PARAM id="a2" value="0"/><EDITOR zoom="2"/>)"), true },
        { "a newer build's parameter at a value this build could not use",
          withChildren(*ours, R"(<PARAM id="newknob" value="nan"/>)"), true },
        { "Torvak's whole state: our root tag, two of our IDs", parameterTree(kTorvakIds), false },
        { "a few of ours beside one we do not know", parameterTree({ "haze", "slow", "newknob" }), false },
        { "no parameter of ours", parameterTree({ "newknob", "other" }), false },
        { "our entries under Tazzolo's root", withRoot(*ours, "TAZZOLO"), false },
        { "not XML", "<<PARAMS", false },
        { "one of ours at nan", withValue(*ours, "haze", "nan"), false },
        { "one of ours with no number", withValue(*ours, "decay", "long"), false },
        { "another kind of entry carrying one of our IDs", withChildren(*ours, R"(<PRESET id="haze" value="5"/>)"),
          false },
    });
}

// The test above settles whether such states load; this one is about what becomes of the unknown
// entries afterwards.
TEST(HalcyraState, EntriesItDoesNotKnowAreCarriedAlongAndDoNoHarm)
{
    expectUnknownEntriesCarriedAlong(makeHalcyra);
}
