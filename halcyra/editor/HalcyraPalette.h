/*
 * Holds the chat window's fixed colours and two lookup tables, one of colour schemes and one of
 * sound settings for the mood faces. A scheme is fetched by number through schemeAt, which clamps
 * the index. Rows of kVibes and entries of kMoodNames share the face number as their index, so the
 * two must be reordered together. Everything is constant and inline, so many source files can
 * include it and share one copy.
 */
#pragma once
// Colours, colour schemes and mood rows of the chat window.
#include <juce_graphics/juce_graphics.h>

#include <array>

namespace aim
{
inline const juce::Colour titleHi { 0xff4f8ff0 };
inline const juce::Colour titleLo { 0xff1f5ec4 };
inline const juce::Colour chrome { 0xffece9d8 };
inline const juce::Colour chromeHi { 0xfff7f5ec };
inline const juce::Colour chromeLo { 0xffbdb9a6 };
inline const juce::Colour pane { 0xffffffff };
inline const juce::Colour ink { 0xff1a2036 };
inline const juce::Colour inkSoft { 0xff6a7290 };
inline const juce::Colour link { 0xff2352c8 };
inline const juce::Colour runner { 0xfff5c518 };
inline const juce::Colour smiley { 0xfff6cf3e };
inline const juce::Colour sendGrn { 0xff3aa657 };
inline const juce::Colour buddyRed { 0xffb0392f };
inline const juce::Colour snakeGrn { 0xff2f8f3a };
inline const juce::Colour vwTop { 0xfff4d7ef };
inline const juce::Colour vwMid { 0xffdcd1f3 };
inline const juce::Colour vwBot { 0xffc5d4f4 };
// The leading byte is the opacity, here 0x66, or 102 of 255, which is 40%.
inline const juce::Colour glass { 0x66ffffff };
inline const juce::Colour tPink { 0xffe870b4 };
inline const juce::Colour tPurp { 0xff9068d8 };
inline const juce::Colour tBlue { 0xff5b8ee2 };
} // namespace aim

namespace halcyra
{
// Colours are plain 0xAARRGGBB numbers, which lets the table be constexpr; code that draws wraps
// them in juce::Colour. The rows are filled by position, so a new or moved field has to be matched
// in every row.
struct Scheme
{
    const char* name;
    juce::uint32 bgTop, bgMid, bgBot;
    juce::uint32 titleA, titleB, titleC;
    juce::uint32 text, pane, glass;
    // The user's name and the bot's name, promotions and typing indicator: at least 4.5:1
    // against the pane, as the body text is.
    juce::uint32 userName, link;
};

// An index into kSchemes, so it means "Classic 95" only while that row stays second.
inline constexpr int kDefaultScheme = 1;

inline constexpr std::array<Scheme, 6> kSchemes { {
    { "Vaporwave", 0xfff4d7ef, 0xffdcd1f3, 0xffc5d4f4, 0xffe870b4, 0xff9068d8, 0xff5b8ee2, 0xff1a2036, 0xffffffff,
      0x66ffffff, 0xffb0392f, 0xff2352c8 },
    { "Classic 95", 0xffd6d6ce, 0xffcecec6, 0xffc6c6be, 0xff1a86d4, 0xff0f5fb0, 0xff083f82, 0xff1a2036, 0xffffffff,
      0x66ffffff, 0xffb0392f, 0xff2352c8 },
    { "Cotton Candy", 0xfff9d9ec, 0xfff3c9e2, 0xffeeb9dc, 0xffe86fb4, 0xffd85fa8, 0xffc850a4, 0xff2a1836,
      0xffffffff, 0x66ffffff, 0xffb0392f, 0xff2352c8 },
    { "Sunset", 0xfff7ddc9, 0xfff3c9bb, 0xffefbac9, 0xffe98f5f, 0xffe16f92, 0xffd960b2, 0xff3a1a2a, 0xffffffff,
      0x66ffffff, 0xffb0392f, 0xff2352c8 },
    { "Cyber Mint", 0xffc9f1e6, 0xffc2e9ef, 0xffc2ddf2, 0xff2fb0a2, 0xff2f92c2, 0xff3f82d2, 0xff10303a, 0xffffffff,
      0x66ffffff, 0xffb0392f, 0xff2352c8 },
    // The light schemes' red and blue are lost on its dark pane (2.4:1 and 2.1:1).
    { "Dark", 0xff2a2640, 0xff211d34, 0xff181626, 0xffe870b4, 0xff9068d8, 0xff5b8ee2, 0xffe8e4f4, 0xff2a2838,
      0x33ffffff, 0xffff8a7a, 0xff8fb4ff },
} };

// An index of -1 gives the first scheme and 9 gives the last. The reference points into the static
// table and stays valid for the life of the program.
inline const Scheme& schemeAt(int index)
{
    return kSchemes[(size_t) juce::jlimit(0, (int) kSchemes.size() - 1, index)];
}

// One face of the mood strip: the mood choice and the settings it dials in.
struct Vibe
{
    // The mood choice, 0 to 3. It is not the face number, since six faces share four moods.
    int mood;
    // Percentages in plain units, 0 to 100; applyVibe scales them to 0 to 1.
    float floatPct, hazePct, staticPct, mixPct, staticTonePct;
    bool crt;
    float slowPct, chorusPct;
    int noise;
};

// Faces 0 and 4 both use mood 0, and faces 1 and 5 both use mood 1, so the mood alone cannot tell
// which face was chosen.
inline constexpr std::array<Vibe, 6> kVibes { {
    { 0, 82, 45, 15, 90, 40, false, 35, 60, 0 },
    { 1, 55, 55, 12, 86, 50, false, 20, 45, 1 },
    { 2, 34, 30, 6, 62, 40, false, 0, 15, 0 },
    { 3, 84, 72, 30, 92, 55, false, 55, 40, 2 },
    { 0, 92, 80, 22, 92, 45, false, 60, 72, 3 },
    { 1, 60, 66, 40, 86, 60, true, 25, 30, 1 },
} };

inline constexpr std::array<const char*, 6> kMoodNames { ":-D  euphoric", ":-)  warm", ":-|  dry",
                                                          ":-(  sad",      ":-o  dream", ";-)  lofi" };
} // namespace halcyra
