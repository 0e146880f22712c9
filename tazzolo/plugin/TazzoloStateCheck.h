#pragma once
// Which trees read from a state blob (vantor/StateReader.h) may replace the session.
//
// A tree may replace the session only when it is a session tree whose numbers are numbers:
// a "nan" or "1e999" where the session keeps a count, a length or a level would mute the
// audio (trim) or keep the window's controls chasing a value that never equals itself.
// Values out of their ranges, unknown properties and older trees are the session's own
// and load; their readers cope.
#include "plugin/TazzoloIds.h"
#include "vantor/StateReader.h"

#include <juce_data_structures/juce_data_structures.h>

namespace taz
{
using vantor::isFiniteNumber;
using vantor::readStateTree;

// A session tree whose numeric properties, where present, are finite numbers.
inline bool isOwnState(const juce::ValueTree& tree)
{
    if (! tree.hasType(kState))
        return false;
    for (const auto* id : { &pWorked, &pMode, &pLeft, &pWorkLen, &pBreakLen, &pPomos, &pCoffee, &pTea, &pTheme,
                            &pTrim, &pNotesSize })
    {
        if (tree.hasProperty(*id) && ! isFiniteNumber(tree[*id]))
            return false;
    }
    return true;
}
} // namespace taz
