#pragma once
// Which trees read from a state blob (vantor/StateReader.h) may replace the current sound.
//
// A tree may replace the sound only when it is ours: a parameter tree whose every entry
// names one of our parameters with a finite number. A state from an older build, with
// fewer entries, loads; another product's state (even one with the same root tag), or one
// whose value, such as "nan", would reach the engine, leaves the current sound as it was.
#include "vantor/Parameters.h"
#include "vantor/StateReader.h"

namespace torvak
{
using vantor::isFiniteNumber;
using vantor::readStateTree;

// A parameter tree of ours; properties on the root are left alone.
inline bool isOwnState(const juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& params)
{
    return vantor::isParameterTreeOf(tree, params);
}
} // namespace torvak
