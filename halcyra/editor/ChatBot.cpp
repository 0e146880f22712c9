/*
 * Holds the bot's wording and decides which shown lines act as links to the store. The replies are
 * plain literals, while the store address and the promotions are strings joined from the maker's
 * web address when the program starts. The controller draws from both lists by index, using their
 * sizes as the range. The log passes a clicked line to lineOpensStore() and, on a match, opens
 * kStoreAddress.
 */
#include "ChatBot.h"

#include "VantorBrand.h"

namespace halcyra
{
// Built during static initialisation, like kPromos, so static initialisers in other source files
// must not read either of them: the order between files is not fixed.
const juce::String kStoreAddress = juce::String(vantor::kMakerWebsite) + "/store";

// The size is part of the type and is repeated in the header, so adding or removing a line means
// changing both counts. Too many entries do not compile; too few leave null pointers at the end,
// which randomReply() could draw. Keep the text to plain ASCII, which juce::String expects of a
// char pointer.
const std::array<const char*, 93> kReplies {
    "omg this is gonna sound sooo dreamy",
    "lol ok i luv this already",
    "brb makin it all washed out 4 u",
    "this is so nostalgic no cap",
    "u r gonna luv this 1 <3",
    "haze it up plz, ty ty",
    "this beat = <3 <3 <3",
    "brt, addin reverb rn",
    "omg jk this is FIRE",
    "l8r we can add more float",
    "this sounds soo good imo",
    "a/s/l? jk lol just feed me sound",
    "wtg thats the vibe fr",
    "lylas this preset omg",
    "g2g float it 2 the moon",
    "np i gotchu, makin it dreamy",
    "this hits diff irl ngl",
    "brb cryin its so pretty T_T",
    "rofl the reverb tail is 4ever",
    "ur a lil freak 4 that 1 <3",
    "omg sooo faded rn",
    "ttyl gonna go dissolve this",
    "bet, turnin it all the way down",
    "kewl this = main character music",
    "thx 4 the sound, makin it soft",
    "this is da bomb dot com",
    "wicked haze on this 1",
    "brb this is 2 gud",
    "cul8r im lost in the reverb",
    "omw 2 make this a whole mood",
    "9... jk no parents here, keep goin",
    "this sound = pure serotonin ty",
    "lmao ok this slaps softly",
    "u kno i had 2 wash it out",
    "gr8 choice, so lofi so lovely",
    "brb savin this 2 a floppy disk lol",
    "this belongs on a mixtape fr",
    "imo turn mix up n let it take over",
    "omg the shimmer is sooo pretty",
    "yw, dreamified <3",
    "this feels like a fadin memory",
    "brt gettin sleepy in the best way",
    "no cap this is THE 1",
    "cya on the other side of the wash",
    "phat reverb my dude",
    "lol keep it fuzzy keep it warm",
    "this is a hug but its audio",
    "brb archivin this 2 tape",
    "ur onto sumthin magical here",
    "omg wrap it in fuzz like a blankie",
    "sooo dreamy its basically a lullaby",
    "ty 4 makin me feel things",
    "l8r we go full dreamcore ok",
    "this = the sound of missin sum1",
    "brb floatin away, hold on",
    "kewl kewl kewl i luv it",
    "run it back, wanna hear it again",
    "omg 10/10 would fade in2 this",
    "u made a feelin not a sound bestie",
    "bit crushed n beautiful ngl",
    "no thoughts just wash rn",
    "instant serotonin ty ty ty",
    "thats the gud kind of blurry",
    "so warm i could nap on it lol",
    "give the mood a :-D 4 sparkle",
    "this 1s a slow dance fr fr",
    "haze + float = my whole personality",
    "ok save that as a preset lol",
    "u a memory machine now <3",
    "soft sad n perfect, classic us",
    "brb tellin all my buddies bout this",
    "omg add a lil static it wants texture",
    "this is givin faded polaroid",
    "we makin bedroom pop 2day huh",
    "brt this reverb is unreal",
    "smells like 2003 in here lol",
    "we dont do harsh only soft ok",
    "this is ur ambient era bestie",
    "flip crt on 4 that tv nostalgia",
    "omg this belongs on a rainy window playlist",
    "let it bloom dont rush it plz",
    "the void is callin, use :-( mood",
    "brb this so gud it hurts a lil",
    "gtg but keep goin ur in the zone",
    "sooo soft the neighbors wont even mind",
    "this = weighted blanket in audio form",
    "dreamcore certified chefs kiss",
    "let it drift dont touch it k",
    "reverse swells r so ethereal omg",
    "ttyl gonna loop this 4ever",
    "vibe check = passed immaculately",
    "brb makin it sound like a dream u 4got",
    "so hazy i can barely remember it lol",
};

namespace
{
// Two spaces set the address apart from the sentence before it.
juce::String withAddress(const char* text) { return juce::String(text) + "  " + vantor::kMakerWebsite; }
} // namespace

// As with the replies, the count here and in the header must match the entries; a missing one
// would be an empty string that the bot could still say. Entries that need the address inside the
// sentence, or straight after an "@", are joined by hand instead of through withAddress().
const std::array<juce::String, 11> kPromos {
    withAddress("yo this is nice but u'd LOVE Veloura, its the shoegaze fuzz 1 <3"),
    withAddress("psst Veloura + Sunkara r a matched pair, same sea. wanna see?"),
    withAddress("Sunkara is the DOOM 1, so heavy it hurts fr"),
    juce::String("btw this is the FREE 1 ;) the fam lives @ ") + vantor::kMakerWebsite,
    juce::String("wanna kno when the next 1 drops? subscribe @ ") + vantor::kMakerWebsite,
    withAddress("Veloura turns any guitar into a memory, no cap"),
    withAddress("the Vantor bundle = Veloura + Sunkara 4 way less $$, ur wallet will thank u"),
    withAddress("tell ur producer friends bout us k?"),
    withAddress("Sunkara makes ur riffs sound like the ocean swallowed em"),
    withAddress("Lunovel is comin + it changes w the real moon phase"),
    juce::String("click me -> ") + vantor::kMakerWebsite + "  (its the whole store)",
};

// Matches by content alone, whoever wrote the line. Case is ignored: "Wanna SEE?" becomes "wanna
// see?" and matches the last key. A new reply that happens to contain one of these keys would
// become clickable too.
bool lineOpensStore(const juce::String& line)
{
    const auto lower = line.toLowerCase();
    // The keys are lowered as well, so the domain may be spelled with capitals in its own header.
    for (const char* key : { vantor::kMakerDomain, "subscribe", "bundle", "wanna see" })
        if (lower.contains(juce::String(key).toLowerCase()))
            return true;
    return false;
}
} // namespace halcyra
