#pragma once
// Which trees read from a state blob (vantor/StateReader.h) may replace the current sound.
//
// A tree may replace the sound only when it is ours (vantor::whyNotParameterTreeOf): our
// root tag, parameter entries of ours with finite numbers, and, when it also holds entries
// this build does not know, at least half of our parameters, as a newer build's state does.
// A state from an older build, with fewer entries, loads; a newer build's loads what this
// build knows, and the entries it does not know stay in the tree and are saved again, so the
// newer build gets them back from a session that passed through this one. Another
// product's state (even one with the same root tag), or one whose value, such as "nan",
// would reach the engine, leaves the current sound as it was.
#include "vantor/Parameters.h"
#include "vantor/StateReader.h"

namespace torvak
{
using vantor::isFiniteNumber;
using vantor::readStateTree;

// Why the tree may not replace the sound, as one line for a user; empty when it may.
// Properties on the root are left alone.
inline juce::String whyNotOwnState(const juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& params)
{
    return vantor::whyNotParameterTreeOf(tree, params);
}

inline bool isOwnState(const juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& params)
{
    return whyNotOwnState(tree, params).isEmpty();
}
} // namespace torvak
