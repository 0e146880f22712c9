#pragma once
// Which trees read from a state blob (vantor/StateReader.h) may replace the current session
// (the sound, the conversation, the colour scheme and the snake high score).
//
// A tree may replace the session only when it is ours: a parameter tree whose every entry
// names one of our parameters with a finite number, and whose scheme and high score, when
// present, are numbers. A state from an older build, with fewer entries, loads; another
// product's state (even one with the same root tag), or one whose value, such as "nan",
// would reach the engine, leaves the session as it was.
#include "vantor/Parameters.h"
#include "vantor/StateReader.h"

namespace halcyra
{
using vantor::isFiniteNumber;
using vantor::readStateTree;

// A parameter tree of ours whose window numbers, when present, are numbers. Other
// properties on the root are left alone.
inline bool isOwnState(const juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& params)
{
    for (const auto* key : { "scheme", "snakeHi" })
        if (tree.hasProperty(key) && ! isFiniteNumber(tree[key]))
            return false;
    return vantor::isParameterTreeOf(tree, params);
}
} // namespace halcyra
