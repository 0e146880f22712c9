/*
 * Turns a tap on a circle of fifths into a spoke and a note, and builds the texts shown for a
 * spoke or a quote index. The wheel table drives the key side: wheelTap makes a table index from
 * the tap's angle and picks the ring from its distance, and the title and panel lines look up the
 * same index. The data is constant, so results depend on the arguments alone.
 */
#include "editor/Theory.h"

#include <cmath>

namespace taz
{
// Order matters: the index is the clockwise position in 30 degree steps, and each pc is the
// previous one plus 7, modulo 12.
const std::array<Spoke, 12> kWheel { {
    { "C", "Am", "B", "no sharps/flats", 0 },
    { "G", "Em", "F#", "1 sharp", 7 },
    { "D", "Bm", "C#", "2 sharps", 2 },
    { "A", "F#m", "G#", "3 sharps", 9 },
    { "E", "C#m", "D#", "4 sharps", 4 },
    { "B", "G#m", "A#", "5 sharps", 11 },
    { "F#", "Ebm", "F", "6 sharps", 6 },
    { "Db", "Bbm", "C", "5 flats", 1 },
    { "Ab", "Fm", "G", "4 flats", 8 },
    { "Eb", "Cm", "D", "3 flats", 3 },
    { "Bb", "Gm", "A", "2 flats", 10 },
    { "F", "Dm", "E", "1 flat", 5 },
} };

const char* const kTheoryText =
    "Each spoke is one key: major (outer), its relative minor, then the vii diminished. Neighbours share almost "
    "every note; clockwise adds a sharp, anti-clockwise a flat. Tap a key to hear it.";

// The accented name is split into adjacent literals so that the hex escape does not take the
// following d as another digit.
const std::array<const char*, 14> quotes { {
    "If it sounds good, it is good.|Duke Ellington",
    "There are no wrong notes.|Thelonious Monk",
    "Don't play what's there, play what's not there.|Miles Davis",
    "Do not fear mistakes. There are none.|Miles Davis",
    "Music is the space between the notes.|Claude Debussy",
    "To play a wrong note is insignificant; to play without passion is inexcusable.|Ludwig van Beethoven",
    "The blues are the roots; the rest is the fruits.|Willie Dixon",
    "Simplicity is the final achievement.|Fr\xc3\xa9" "d\xc3\xa9ric Chopin",
    "You've got to find a way of saying it without saying it.|Duke Ellington",
    "Learn the changes, then forget them.|Charlie Parker",
    "Never lose the groove in order to find a note.|Victor Wooten",
    "Music is a language - speak it before you spell it.|Unknown",
    "Groove is more important than the notes you play.|Unknown",
    "The most important thing is to listen.|Unknown",
} };

namespace
{
const Spoke& spokeAt(int s)
{
    // A negative remainder keeps its sign, hence the second modulo: -1 stays -1, then becomes 11.
    return kWheel[(size_t) (((s % 12) + 12) % 12)];
}

juce::String quoteAt(int index)
{
    return juce::String::fromUTF8(quotes[(size_t) (((index % 14) + 14) % 14)]);
}
} // namespace

WheelTap wheelTap(float dx, float dy) noexcept
{
    const float d = std::hypot(dx, dy);
    if (d < kTapDead || d > kTapReach)
        return {};

    // Angles grow clockwise from the top because y points down.
    const double degrees = std::atan2((double) dy, (double) dx) * 180.0 / juce::MathConstants<double>::pi;
    // An offset of (-50, -87) is about -120 degrees, so step -1, which wraps to 11, the F spoke.
    const int k = (((int) std::round((degrees + 90.0) / 30.0) % 12) + 12) % 12;

    const int pc = kWheel[(size_t) k].pc;
    int note = pc; // outer ring, and the rim of the hub
    // At distance 60 on the G spoke, pc 7 gives (7 + 9) % 12 = 4, the E at MIDI 64.
    if (d <= kRingMajor && d > kRingMinor)
        note = (pc + 9) % 12; // relative minor
    else if (d <= kRingMinor && d > kRingHub)
        note = (pc + 11) % 12; // diminished
    return { k, 60 + note };
}

juce::String theoryTitle(int spoke)
{
    return juce::String(spokeAt(spoke).major) + " major";
}

std::array<TheoryLine, 4> theoryLines(int spoke)
{
    const auto& s = spokeAt(spoke);
    // Eleven steps on is one step back: C gets F as its IV and G as its V.
    const juce::String four = spokeAt(spoke + 11).major, five = spokeAt(spoke + 1).major;
    return { {
        { "RELATIVE MINOR", s.minor },
        { "KEY SIGNATURE", s.signature },
        { "IV  /  V", four + "  /  " + five },
        { "POP LOOP", juce::String(s.major) + " - " + s.minor + " - " + four + " - " + five + "  (I-vi-IV-V)" },
    } };
}

juce::String quoteText(int index)
{
    return quoteAt(index).upToFirstOccurrenceOf("|", false, false);
}

juce::String quoteAuthor(int index)
{
    return quoteAt(index).fromFirstOccurrenceOf("|", false, false);
}
} // namespace taz
