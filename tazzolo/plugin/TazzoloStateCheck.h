#pragma once
// Which trees read from a state blob (vantor/StateReader.h) may replace the session.
//
// Tazzolo's tree has a root tag of its own, so the tag tells a session tree from another
// product's state. A session tree replaces the session when its numbers are numbers: a
// "nan" or "1e999" where the session keeps a count, a length or a level would mute the
// audio (trim) or keep the window's controls chasing a value that never equals itself, and
// says the rest of the tree cannot be trusted either, so the whole tree is refused. Values
// out of their ranges, older trees and whatever this build does not know (properties,
// children: a newer build's) are the session's own and load; their readers cope, and what
// is unknown is saved again.
#include "plugin/TazzoloIds.h"
#include "vantor/StateReader.h"

#include <juce_data_structures/juce_data_structures.h>

namespace taz
{
using vantor::isFiniteNumber;
using vantor::readStateTree;

// Why the tree may not replace the session, as one line for a user; empty when it may.
inline juce::String whyNotOwnState(const juce::ValueTree& tree)
{
    if (! tree.isValid())
        return "it holds no readable state";
    if (! tree.hasType(kState))
        return "it holds a " + tree.getType().toString() + " tree, not " + kState.toString();
    for (const auto* id : { &pWorked, &pMode, &pLeft, &pWorkLen, &pBreakLen, &pPomos, &pCoffee, &pTea, &pTheme,
                            &pTrim, &pNotesSize })
    {
        if (tree.hasProperty(*id) && ! isFiniteNumber(tree[*id]))
            return "its " + id->toString() + " is not a number";
    }
    return {};
}

inline bool isOwnState(const juce::ValueTree& tree)
{
    return whyNotOwnState(tree).isEmpty();
}
} // namespace taz
