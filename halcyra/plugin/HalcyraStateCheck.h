#pragma once
// Which trees read from a state blob (vantor/StateReader.h) may replace the current session
// (the sound, the conversation, the colour scheme and the snake high score).
//
// A tree may replace the session only when it is ours (vantor::whyNotParameterTreeOf): our
// root tag, parameter entries of ours with finite numbers, and, when it also holds entries
// this build does not know, at least half of our parameters, as a newer build's state does;
// its scheme and high score, when present, must be numbers. A state from an older build,
// with fewer entries, loads; a newer build's loads what this build knows, and the entries
// and root properties it does not know stay in the tree and are saved again, so the newer
// build gets them back. Another product's state (even one with the same root tag), or one
// whose value, such as "nan", would reach the engine, leaves the session as it was.
#include "vantor/Parameters.h"
#include "vantor/StateReader.h"

namespace halcyra
{
using vantor::isFiniteNumber;
using vantor::readStateTree;

// Why the tree may not replace the session, as one line for a user; empty when it may.
// Root properties other than the window numbers are left alone.
inline juce::String whyNotOwnState(const juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& params)
{
    for (const auto* key : { "scheme", "snakeHi" })
        if (tree.hasProperty(key) && ! isFiniteNumber(tree[key]))
            return juce::String("its ") + key + " is not a number";
    return vantor::whyNotParameterTreeOf(tree, params);
}

inline bool isOwnState(const juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& params)
{
    return whyNotOwnState(tree, params).isEmpty();
}
} // namespace halcyra
