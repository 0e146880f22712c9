// Which stored states replace Torvak's sound: ours from any build, newer ones included, and
// nothing else.
#include "plugin/TorvakProcessor.h"

#include "vantor_test/StateTrees.h"

#include <gtest/gtest.h>

using namespace vantor::test;

namespace
{
// Builds a new processor on each call, typed as the base class so that the shared state checks
// need not know Torvak's type.
std::unique_ptr<juce::AudioProcessor> makeTorvak() { return std::make_unique<TorvakProcessor>(); }

// Halcyra's parameters: the same root tag as ours, and "mix" and "out" in common.
const std::vector<const char*> kHalcyraIds { "chorus", "crt",     "crtbits",  "crtrate", "decay",   "float",
                                             "haze",   "hazedrive", "hicut",  "mix",     "mono",    "mood",
                                             "noise",  "out",     "predelay", "reverse", "shimmer", "size",
                                             "slow",   "smear",   "squash",   "static",  "statictone" };
} // namespace

// The flag in each case says whether the state must replace the sound. A full set of our
// parameters is accepted with unknown entries beside it, even one at nan, but two of ours beside
// an unknown one are not enough. A bad value in one of our own entries refuses the whole state;
// 1e999 is such a value because it overflows to infinity. An unknown kind of entry passes unless
// it carries one of our IDs, as the PRESET entry does.
TEST(TorvakState, LoadsWhatIsOursAndKnownAndRefusesWhatIsNotOurs)
{
    TorvakProcessor source;
    randomiseParameters(source, 5);
    const auto ours = savedXml(source);
    // The case list dereferences this pointer while it is being built, so a null has to end the
    // test here.
    ASSERT_NE(ours, nullptr);
    expectStateCases(source, makeTorvak, {
        { "this build's own state", text(*ours), true },
        { "a newer build's: one parameter this build lacks",
          withChildren(*ours, R"(<PARAM id="newknob" value="3"/>)"), true },
        { "a newer build's: new parameters and an entry of a new kind",
          withChildren(*ours, R"(<PARAM id="a1" value="1"/><PARAM id="a2" value="0"/><EDITOR zoom="2"/>)"), true },
        { "a newer build's parameter at a value this build could not use",
          withChildren(*ours, R"(<PARAM id="newknob" value="nan"/>)"), true },
        { "Halcyra's whole state: our root tag, two of our IDs", parameterTree(kHalcyraIds), false },
        { "a few of ours beside one we do not know", parameterTree({ "dirt", "bite", "newknob" }), false },
        { "no parameter of ours", parameterTree({ "newknob", "other" }), false },
        { "our entries under Tazzolo's root", withRoot(*ours, "TAZZOLO"), false },
        { "our entries under another root", withRoot(*ours, "Parameters"), false },
        { "not XML", "<<PARAMS", false },
        { "one of ours at nan", withValue(*ours, "dirt", "nan"), false },
        { "one of ours at infinity", withValue(*ours, "cross", "1e999"), false },
        { "one of ours with no number", withValue(*ours, "out", "loud"), false },
        { "another kind of entry carrying one of our IDs", withChildren(*ours, R"(<PRESET id="dirt" value="5"/>)"),
          false },
    });
}

TEST(TorvakState, EntriesItDoesNotKnowAreCarriedAlongAndDoNoHarm)
{
    // The check gets the factory rather than a processor, so it can create the instances it needs
    // itself.
    expectUnknownEntriesCarriedAlong(makeTorvak);
}
